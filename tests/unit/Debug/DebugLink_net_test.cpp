// The remote-debugger protocol, driven by a test peer over loopback against
// a debugger server started here (nothing in the program starts one): the
// status, pause and run, steps, breakpoints checked against the code, watch
// expressions, the game-info sections, and the end of a connection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../World/WorldFixture.h"
#include "Code/VM.h"
#include "Code/VMBuffer.h"
#include "Code/VM_Bytecode.h"
#include "Debug/Debug_Link.h"
#include "Debug/Debug_Services.h"
#include "NetworkTestPeer.h"
#include "Networking/Network_Server.h"
#include "Run/Run_Global.h"
#include "TestSupport.h"

namespace {

// Counts every event passed through g_NetworkDispatchEvent; SetUp resets it and installs
// CountEvent so a test can check that debugger traffic raised none.
int g_NetworkEvents = 0;
void CountEvent(int32_t) { ++g_NetworkEvents; }

// Builds a fixed 44-byte command: the debug word, 44, the command number, then the argument words.
// The result is zero-padded to 44 bytes, and anything past byte 44 is cut, so at most eight
// arguments fit. For example, Command(8, {start, 1}) is five words (20 bytes) followed by 24 zero
// bytes.
std::vector<uint8_t> Command(uint32_t command, std::initializer_list<uint32_t> arguments = {}) {
  std::vector<uint8_t> out;
  AppendWords(&out, {kNetworkDebugWord, 44, command});
  for (uint32_t a : arguments) AppendWords(&out, {a});
  out.resize(44, 0);
  return out;
}

// A watch command: five words, then each watch's id, length and text.
std::vector<uint8_t> Watches(const std::vector<std::pair<uint32_t, std::string>>& watches) {
  // The fourth word starts as 0 and is patched below with the whole command's size. With
  // {1,"3*4"},{2,"5"} the size is 20 + (8+3) + (8+1) = 40 bytes.
  std::vector<uint8_t> out;
  AppendWords(&out, {kNetworkDebugWord, 44, 9, 0, static_cast<uint32_t>(watches.size())});
  for (const auto& [id, text] : watches) {
    AppendWords(&out, {id, static_cast<uint32_t>(text.size())});
    out.insert(out.end(), text.begin(), text.end());
  }
  const uint32_t total = static_cast<uint32_t>(out.size());
  // Writes the total into bytes 12 to 15, low byte first, which is where the replies' total is
  // read back with WordOf(…, 12).
  for (int i = 0; i < 4; ++i) out[12 + i] = static_cast<uint8_t>(total >> (8 * i));
  return out;
}

// Reads a reply as the debugger would: words, bytes and texts in order.
class ReplyReader {
 public:
  // Word and Real always advance, even past the end, while Byte stops at the end and returns 0.
  // Real copies eight bytes in host order only when they all fit, and otherwise gives 0.
  explicit ReplyReader(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  uint32_t Word() {
    const uint32_t w = WordOf(bytes_, at_);
    at_ += 4;
    return w;
  }
  uint8_t Byte() { return at_ < bytes_.size() ? bytes_[at_++] : 0; }
  double Real() {
    double d = 0;
    if (at_ + 8 <= bytes_.size()) std::memcpy(&d, bytes_.data() + at_, 8);
    at_ += 8;
    return d;
  }
  std::string ZeroText() {
    std::string s;
    while (at_ < bytes_.size() && bytes_[at_] != 0) s += static_cast<char>(bytes_[at_++]);
    // Skips the terminating zero. If the bytes ran out first, this moves one past the end, which
    // Left reports as 0.
    ++at_;
    return s;
  }
  // Length plus one, the text and its zero.
  std::string Text() {
    const uint32_t n = Word();
    std::string s = ZeroText();
    // A length that does not count the text plus its zero fails the test, but reading goes on.
    EXPECT_EQ(n, s.size() + 1);
    return s;
  }
  // Guards against at_ having overrun the buffer, so a reply read too far shows 0 left rather than
  // wrapping.
  size_t Left() const { return at_ <= bytes_.size() ? bytes_.size() - at_ : 0; }

 private:
  std::vector<uint8_t> bytes_;
  size_t at_ = 0;
};

// Packs the first four characters with the first in the top byte, so "VER_" becomes 'V'<<24 |
// 'E'<<16 | 'R'<<8 | '_'. The name must have at least four characters.
uint32_t Tag(const char* name) {
  return static_cast<uint32_t>(name[0]) << 24 | static_cast<uint32_t>(name[1]) << 16 |
         static_cast<uint32_t>(name[2]) << 8 | static_cast<uint32_t>(name[3]);
}

class DebugLink : public world_test::WorldTest {
 protected:
  // The order matters. The network layer is shut down and the test state reset, then the server
  // starts on port 0, so its real port is read back from the listening socket. The peer then
  // connects and waits until the server counts it. It receives the 18-byte greeting and sends its
  // four-word 16-byte answer, and only after the 12-byte reply is every test's connection ready
  // for commands.
  void SetUp() override {
    WorldTest::SetUp();
    Network_Shutdown();
    g_NetworkEvents = 0;
    g_NetworkDispatchEvent = CountEvent;
    g_DebugPaused = 0;
    VM_ClearBreakpoints();
    ASSERT_TRUE(Debug_StartServer(0));
    const int port = TestPeer::PortOf(g_DebugServer->listenSocket->mainHandle);
    ASSERT_TRUE(peer_.Connect(port));
    ServeUntil([&] { return g_DebugServer->clientCount == 1; });
    ASSERT_EQ(peer_.Receive(18).size(), 18u);
    std::vector<uint8_t> answer;
    AppendWords(&answer, {kNetworkAnswerA, kNetworkAnswerB, 16, 0});
    ASSERT_TRUE(peer_.Send(answer));
    Serve();
    ASSERT_EQ(peer_.Receive(12).size(), 12u);
  }
  void TearDown() override {
    // The peer is closed before the server stops. The globals that tests pause, step or break with
    // are then reset, so no test leaks into the next.
    peer_.Close();
    Debug_StopServer();
    g_NetworkDispatchEvent = nullptr;
    g_DebugPaused = 0;
    g_VMBreakPending = 0;
    g_VMStepLine = 0;
    WorldTest::TearDown();
  }

  // Frames of the run loop (each one polls the debugger link) until the
  // server has taken in and read everything the peer sent.
  void Serve() {
    // Runs Debug_Poll repeatedly, for at most 500 tries, until the peer has nothing left to send
    // and no socket the server watches has unread bytes. It does not wait for replies; Receive
    // does that.
    ASSERT_TRUE(WaitUntil(
        [&] {
          if (peer_.Unsent() > 0) return false;
          for (const CSocket* s : g_DebugServer->watched)
            if (TestPeer::Unread(s->mainHandle) > 0) return false;
          return true;
        },
        Debug_Poll, 500));
  }
  static void ServeUntil(const std::function<bool()>& done) { ASSERT_TRUE(WaitUntil(done, Debug_Poll)); }
  // Sends bytes and serves frames until `replyBytes` arrived.
  std::vector<uint8_t> Ask(const std::vector<uint8_t>& bytes, size_t replyBytes) {
    // With replyBytes 0 the tests expect an empty result, meaning the command is answered with
    // nothing.
    EXPECT_TRUE(peer_.Send(bytes));
    Serve();
    return peer_.Receive(replyBytes);
  }
  // Nothing more waits for the peer.
  bool NothingMore() {
    // Waits 50 ms for anything readable on the peer. Pending data or a closed connection makes it
    // false.
    pollfd p{peer_.Fd(), POLLIN, 0};
    return poll(&p, 1, 50) == 0;
  }

  TestPeer peer_;
  ConsoleCapture console_;
};

TEST_F(DebugLink, TheServerListensOnLoopbackOnlyAndRaisesNoNetworkEvents) {
  sockaddr_in a{};
  socklen_t length = sizeof a;
  getsockname(g_DebugServer->listenSocket->mainHandle, reinterpret_cast<sockaddr*>(&a), &length);
  EXPECT_EQ(a.sin_addr.s_addr, htonl(INADDR_LOOPBACK));
  // The last watched socket is the peer's connection. Its slot id of -1 keeps it out of the game's
  // network slots.
  EXPECT_EQ(g_DebugServer->watched.back()->slotId, -1);
  for (const NetworkSlot& slot : g_NetworkSlots) EXPECT_FALSE(slot.inUse) << "debugger connections take no slot";
  // A hundred bytes that do not start with the debug word must raise no network event and get no
  // reply.
  ASSERT_TRUE(peer_.Send(std::vector<uint8_t>(100, 'x')));
  Serve();
  EXPECT_EQ(g_NetworkEvents, 0);
  EXPECT_TRUE(NothingMore());
}

TEST_F(DebugLink, StatusTellsWhetherTheGameIsPausedAndPauseAndRunChangeIt) {
  // A status reply while running is three words, the third 0.
  ReplyReader running(Ask(Command(1), 12));
  EXPECT_EQ(running.Word(), kNetworkDebugWord);
  EXPECT_EQ(running.Word(), 44u);
  EXPECT_EQ(running.Word(), 0u);
  EXPECT_TRUE(NothingMore());

  // Command 3 pauses and is answered with nothing.
  EXPECT_TRUE(Ask(Command(3), 0).empty());
  EXPECT_EQ(g_DebugPaused, 1);
  // Paused between frames no code runs: the machine's state is one word.
  ReplyReader paused(Ask(Command(1), 16));
  paused.Word();
  paused.Word();
  EXPECT_EQ(paused.Word(), 1u);
  // The fourth word appears only while paused.
  EXPECT_EQ(paused.Word(), 0xFFFFFFFFu);

  // Command 4 resumes the game.
  Ask(Command(4), 0);
  EXPECT_EQ(g_DebugPaused, 0);
}

TEST_F(DebugLink, CommandsSplitOrMergedAreEachAnsweredOnce) {
  std::vector<uint8_t> two = Command(1);
  const std::vector<uint8_t> second = Command(1);
  two.insert(two.end(), second.begin(), second.end());
  // Two commands in one send give two 12-byte replies, the second starting at byte 12.
  const std::vector<uint8_t> replies = Ask(two, 24);
  ASSERT_EQ(replies.size(), 24u);
  EXPECT_EQ(WordOf(replies, 12), kNetworkDebugWord);
  EXPECT_TRUE(NothingMore()) << "the first reply is not sent again";

  // A command in three pieces, one inside its header.
  const std::vector<uint8_t> status = Command(1);
  // The pieces are 6 bytes, then 20 more (26 in all), then the last 18. No reply may come before
  // the 44th byte arrives.
  ASSERT_TRUE(peer_.Send(status.data(), 6));
  Serve();
  ASSERT_TRUE(peer_.Send(status.data() + 6, 20));
  Serve();
  EXPECT_TRUE(NothingMore());
  EXPECT_EQ(Ask(std::vector<uint8_t>(status.begin() + 26, status.end()), 12).size(), 12u);
  // An unknown command is skipped.
  EXPECT_TRUE(Ask(Command(77), 0).empty());
  EXPECT_TRUE(NothingMore());
}

TEST_F(DebugLink, WatchesAreEvaluatedSilentlyOnTheWatchInstance) {
  // A built-in that reports an error, and an array read past its end.
  Code_Function_Add("report_trouble", [](CValue& result, CInstance*, CInstance*, int, CValue*) {
    result.SetReal(1);
    Error_ReportRunTime("trouble", false);
  }, 0);
  CInstance holder(0.0f, 0.0f, 100001, 0, false);
  // Writing index 2 gives global.short_list three elements, so index 40 reads past its end.
  Run("global.short_list[2] = 1;", &holder);
  g_ErrorOccurred = 0;
  const uint8_t showErrors = g_ShowErrors;
  const std::vector<uint8_t> command = Watches({{7, "1+1"},
                                                {8, "\"ab\" + \"cd\""},
                                                {9, "1+"},
                                                {10, "id"},
                                                {11, "report_trouble()"},
                                                {12, "global.short_list[40]"}});
  ASSERT_TRUE(peer_.Send(command));
  Serve();
  // The total size is the fourth word, so the first 20 bytes are read before the rest can be asked
  // for.
  std::vector<uint8_t> head = peer_.Receive(20);
  ASSERT_EQ(head.size(), 20u);
  const uint32_t total = WordOf(head, 12);
  ASSERT_GT(total, 20u);
  std::vector<uint8_t> rest = peer_.Receive(total - 20);
  head.insert(head.end(), rest.begin(), rest.end());
  EXPECT_TRUE(NothingMore());

  ReplyReader r(head);
  // Each watch's answer is its id, a kind byte and then either an eight-byte real (kind 0) or a
  // zero-ended text (kind 1). The header holds the debug word, 44, 9, the total and the watch
  // count.
  EXPECT_EQ(r.Word(), kNetworkDebugWord);
  EXPECT_EQ(r.Word(), 44u);
  EXPECT_EQ(r.Word(), 9u);
  EXPECT_EQ(r.Word(), total);
  EXPECT_EQ(r.Word(), 6u);
  EXPECT_EQ(r.Word(), 7u);
  EXPECT_EQ(r.Byte(), 0);
  EXPECT_EQ(r.Real(), 2.0);
  EXPECT_EQ(r.Word(), 8u);
  EXPECT_EQ(r.Byte(), 1);
  EXPECT_EQ(r.ZeroText(), "abcd");
  EXPECT_EQ(r.Word(), 9u);
  EXPECT_EQ(r.Byte(), 1);
  // "1+" does not compile, and it gets the same failure text as a run-time error.
  EXPECT_EQ(r.ZeroText(), "Unable to evaluate");
  EXPECT_EQ(r.Word(), 10u);
  EXPECT_EQ(r.Byte(), 0);
  EXPECT_EQ(r.Real(), 0.0) << "the watch instance has id 0";
  for (uint32_t id : {11u, 12u}) {
    EXPECT_EQ(r.Word(), id);
    EXPECT_EQ(r.Byte(), 1);
    EXPECT_EQ(r.ZeroText(), "Unable to evaluate");
  }
  EXPECT_EQ(r.Left(), 0u);

  // Evaluation must leave the error flags and the error display as they were before.
  EXPECT_EQ(console_.Text().find("ERROR!!!"), std::string::npos) << "evaluations are silent";
  EXPECT_EQ(g_ErrorOccurred, 0);
  EXPECT_EQ(g_VMSilentErrors, 0);
  EXPECT_EQ(g_ShowErrors, showErrors);
  ASSERT_NE(g_DebugWatchInstance, nullptr);
}

TEST_F(DebugLink, AWatchListCutShortAnswersTheWatchesBeforeTheCut) {
  std::vector<uint8_t> command = Watches({{1, "3*4"}, {2, "5"}});
  // The second watch's length runs past the command's end.
  command[command.size() - 5] = 100;
  ReplyReader r(Ask(command, 20 + 4 + 1 + 8));
  r.Word();
  r.Word();
  r.Word();
  // Only the first watch is answered, so the reply is 20 + 4 + 1 + 8 = 33 bytes.
  EXPECT_EQ(r.Word(), 33u);
  EXPECT_EQ(r.Word(), 1u);
  EXPECT_EQ(r.Word(), 1u);
  EXPECT_EQ(r.Byte(), 0);
  EXPECT_EQ(r.Real(), 12.0);
  EXPECT_TRUE(NothingMore());
}

TEST_F(DebugLink, AWatchCommandWithAnImpossibleLengthEndsTheConnection) {
  // The game is paused first so that the resume on disconnect can be seen.
  g_DebugPaused = 1;
  std::vector<uint8_t> bad;
  // The total word says 8 bytes, fewer than the 20-byte header that holds it. The server ends the
  // connection instead of answering.
  AppendWords(&bad, {kNetworkDebugWord, 44, 9, 8, 0});
  bad.resize(44, 0);
  ASSERT_TRUE(peer_.Send(bad));
  ServeUntil([] { return g_DebugServer->clientCount == 0; });
  EXPECT_TRUE(peer_.SeesEnd());
  EXPECT_EQ(g_DebugPaused, 0) << "the end of a debugger connection resumes the game";
}

TEST_F(DebugLink, StepsSetTheMachinesSteppingState) {
  Ask(Command(3), 0);
  // Command 5 is a single step. It sets g_VMBreakPending and leaves the game paused.
  Ask(Command(5), 0);
  EXPECT_EQ(g_VMBreakPending, 1);
  EXPECT_EQ(g_DebugPaused, 1) << "a single step does not resume";
  // Step over with no code running: line -1, and the game resumes.
  Ask(Command(6), 0);
  EXPECT_EQ(g_VMStepLine, 1);
  EXPECT_EQ(g_VMStepLineNumber, -1);
  EXPECT_EQ(g_VMStepSourceText, nullptr);
  EXPECT_EQ(g_DebugPaused, 0);
  // Pausing clears the step state.
  Ask(Command(3), 0);
  EXPECT_EQ(g_VMStepLine, 0);
}

TEST_F(DebugLink, BreakpointsAreCheckedAgainstTheCodeAndGoWithTheConnection) {
  const int32_t object = AddObject("obj_target");
  SetEvent(object, 3, 0, "x = 5.5;\ny = x + 1;");
  const VMBuffer* code = Object_Get(object)->GetOwnEvent(3, 0)->code->code;
  ASSERT_NE(code, nullptr);
  const uint32_t start = code->address;
  ASSERT_NE(start, 0u);
  // The first operand word of the code (x = 5.5 pushes a double).
  uint32_t operand = 0;
  // Walks the code word by word. A word with bit 0x40000000 set is followed by an operand of
  // VM_OperandSize bytes for its type. The first such word gives the operand's address, start + at
  // + 4. For example, if the word at 0 carries an 8-byte double, the operand is at start + 4. The
  // walk stops there.
  for (int32_t at = 0; at < code->size && operand == 0;) {
    const uint32_t word = code->data[at / 4];
    const int size = (word & 0x40000000u) != 0 ? VM_OperandSize(static_cast<int>(VM_Type1(word))) : 0;
    if (size > 0) operand = start + static_cast<uint32_t>(at) + 4;
    at += 4 + size;
  }
  ASSERT_NE(operand, 0u);
  // An instruction address must be a word boundary that starts an instruction inside some code.
  // Operand words, unaligned addresses, the code's end and unrelated addresses are all refused.
  EXPECT_TRUE(Debug_IsInstructionAddress(start));
  EXPECT_FALSE(Debug_IsInstructionAddress(operand));
  EXPECT_FALSE(Debug_IsInstructionAddress(start + 2));
  EXPECT_FALSE(Debug_IsInstructionAddress(start + static_cast<uint32_t>(code->size)));
  EXPECT_FALSE(Debug_IsInstructionAddress(0x1234));

  // Counts how many entries of g_Breakpoints hold the given address.
  auto slotsHolding = [](uint32_t address) {
    int n = 0;
    for (const VMBreakpoint& b : g_Breakpoints) n += b.address == address;
    return n;
  };
  // Command 8 takes an address and a flag, 1 to set and 0 to clear.
  Ask(Command(8, {operand, 1}), 0);
  EXPECT_EQ(slotsHolding(operand), 0) << "an operand word is not an instruction";
  Ask(Command(8, {start, 1}), 0);
  EXPECT_EQ(slotsHolding(start), 1);
  // Armed between frames: the code word holds the break word.
  EXPECT_EQ(code->data[0], 0xFFFF0000u);
  Ask(Command(8, {start, 0}), 0);
  EXPECT_EQ(slotsHolding(start), 0);
  // Clearing puts the original code word back.
  EXPECT_NE(code->data[0], 0xFFFF0000u);

  // Set again, paused, then the debugger goes away.
  Ask(Command(8, {start, 1}), 0);
  Ask(Command(3), 0);
  peer_.Close();
  // The disconnect resumes the game, clears the connection's breakpoints, restores the code word
  // and reports the client on the console.
  ServeUntil([] { return g_DebugServer->clientCount == 0; });
  EXPECT_EQ(g_DebugPaused, 0);
  EXPECT_EQ(slotsHolding(start), 0);
  EXPECT_NE(code->data[0], 0xFFFF0000u);
  EXPECT_NE(console_.Text().find("Client(-1) Disconnected: 127.0.0.1\n"), std::string::npos);
}

TEST_F(DebugLink, GameInfoListsTheSectionsInOrder) {
  const int32_t parent = AddObject("obj_parent");
  const int32_t child = AddObject("obj_child", parent, 7);
  SetEvent(child, 0, 0, "a = 1;");
  SetEvent(child, 3, 2, "b = 2;");
  Code_Variable_Add("debug_watch_me");

  ASSERT_TRUE(peer_.Send(Command(2)));
  Serve();
  std::vector<uint8_t> all;
  // Reads without blocking until nothing more arrives within NothingMore's wait. A failed read
  // with data or an end still pending is simply retried.
  for (;;) {
    std::vector<uint8_t> piece(65536);
    const ssize_t n = recv(peer_.Fd(), piece.data(), piece.size(), MSG_DONTWAIT);
    if (n <= 0) {
      if (!NothingMore()) continue;
      break;
    }
    all.insert(all.end(), piece.begin(), piece.begin() + n);
  }
  ReplyReader r(all);
  EXPECT_EQ(r.Word(), kNetworkDebugWord);
  EXPECT_EQ(r.Word(), 44u);
  EXPECT_EQ(r.Word(), 2u);
  // The reply has sections in a fixed order: VER_, CODE, OBJ_, SCRT and FUNC, each tagged with
  // Tag. Each is followed by its count and entries.
  EXPECT_EQ(r.Word(), Tag("VER_"));
  EXPECT_EQ(r.Word(), 1u);
  EXPECT_EQ(r.Word(), Tag("CODE"));
  EXPECT_EQ(r.Word(), 0u) << "no code came from a game file";

  EXPECT_EQ(r.Word(), Tag("OBJ_"));
  ASSERT_EQ(r.Word(), 2u);
  for (int32_t index : {parent, child}) {
    const CObject* object = Object_Get(index);
    EXPECT_EQ(r.Word(), static_cast<uint32_t>(index));
    EXPECT_EQ(r.Word(), static_cast<uint32_t>(object->flags));
    EXPECT_EQ(r.Word(), static_cast<uint32_t>(object->spriteIndex));
    EXPECT_EQ(r.Word(), static_cast<uint32_t>(object->maskIndex));
    EXPECT_EQ(r.Word(), static_cast<uint32_t>(object->depth));
    EXPECT_EQ(r.Word(), static_cast<uint32_t>(object->parentIndex));
    EXPECT_EQ(r.Text(), object->name);
    // Every object lists 11 event types, each with a count and then, per event, its subtype, code
    // index, code address and name. Only the child's types 0 and 3 hold an event here.
    for (int32_t type = 0; type < 11; ++type) {
      const uint32_t events = r.Word();
      const bool expected = index == child && (type == 0 || type == 3);
      ASSERT_EQ(events, expected ? 1u : 0u) << "type " << type;
      if (events == 0) continue;
      EXPECT_EQ(r.Word(), type == 0 ? 0u : 2u);
      const CCode* code = object->GetOwnEvent(type, type == 0 ? 0 : 2)->code;
      EXPECT_EQ(r.Word(), static_cast<uint32_t>(code->codeIndex));
      EXPECT_EQ(r.Word(), code->code->address);
      EXPECT_EQ(r.Text(), code->name);
    }
  }
  EXPECT_EQ(r.Word(), Tag("SCRT"));
  EXPECT_EQ(r.Word(), 0u);

  EXPECT_EQ(r.Word(), Tag("FUNC"));
  // FUNC holds three lists: the function names, the built-in variable names, and then the user
  // variables. Each user variable is given as the id kUserVariableBase + i with its name.
  ASSERT_EQ(r.Word(), static_cast<uint32_t>(g_FunctionCount));
  for (int32_t i = 0; i < g_FunctionCount; ++i) EXPECT_EQ(r.Text(), g_FunctionTable[i].name);
  const uint32_t variables = r.Word();
  EXPECT_GT(variables, 100u);
  for (uint32_t i = 0; i < variables; ++i) r.Text();
  const uint32_t names = r.Word();
  ASSERT_EQ(names, static_cast<uint32_t>(Code_Variable_Count()));
  bool found = false;
  for (uint32_t i = 0; i < names; ++i) {
    EXPECT_EQ(r.Word(), kUserVariableBase + i);
    found |= r.Text() == "debug_watch_me";
  }
  EXPECT_TRUE(found);
  EXPECT_EQ(r.Word(), 0u);  // the string table's address
  const uint32_t strings = r.Word();
  // The strings' count is not fixed, but each entry is a word and a text. All of them must be
  // consumed for Left to reach 0.
  for (uint32_t i = 0; i < strings; ++i) {
    r.Word();
    r.Text();
  }
  EXPECT_EQ(r.Left(), 0u);
}

// No fixture is used here, so no server exists. Initialising the remote interface must not create
// one, and polling without a server does nothing.
TEST(DebugLinkDormant, NothingStartsTheServerAndItsPollDoesNothing) {
  ASSERT_EQ(g_DebugServer, nullptr);
  Debug_InitRemoteInterface();
  Debug_Poll();
  EXPECT_EQ(g_DebugServer, nullptr);
}

}  // namespace
