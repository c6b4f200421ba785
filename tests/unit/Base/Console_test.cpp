/*
 * Checks that the process console prints formatted text unchanged, with the debug and message
 * consoles being one object. Also checks that the error-stream console accumulates text, grows
 * past its starting capacity and cuts a single long piece short.
 */
#include "Platform/Console.h"

#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"

namespace {

TEST(Console, ProcessConsolePrintsExactlyWhatItIsGiven) {
  ConsoleCapture capture;
  g_DebugConsole->Output("a%d", 1);
  g_MessageConsole->Output("b\n");
  EXPECT_EQ(capture.Text(), "a1b\n");
  EXPECT_EQ(g_DebugConsole, g_MessageConsole);
  EXPECT_EQ(g_Console.Query(), 1);
}

TEST(Console, ErrStreamAccumulatesAndGrows) {
  TErrStreamConsole c;
  EXPECT_STREQ(c.Text(), "");
  EXPECT_EQ(c.Capacity(), 102400);
  c.Output("a");
  c.Output("b\n");
  EXPECT_STREQ(c.Text(), "ab\n");

  TErrStreamConsole big;
  std::string piece(1000, 'x');
  std::string want;
  // 103 pieces of 1000 bytes come to 103000, more than the starting 102400, so the buffer must
  // grow.
  for (int i = 0; i < 103; ++i) {
    big.Output("%s", piece.c_str());
    want += piece;
  }
  EXPECT_EQ(std::string(big.Text()), want);
  EXPECT_GT(big.Capacity(), 103000);
}

TEST(Console, ErrStreamCutsLongPiecesTo1023) {
  TErrStreamConsole c;
  std::string piece(5000, 'y');
  c.Output("%s", piece.c_str());
  // Only 1023 of the 5000 bytes are kept from this one call.
  EXPECT_EQ(std::string(c.Text()), std::string(1023, 'y'));
}

}  // namespace
