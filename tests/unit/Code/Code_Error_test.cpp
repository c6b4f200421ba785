/*
 * Checks how Code_Error builds, latches and shows error reports. The fixture resets the error
 * state and points every ErrorHooks callback at a fake that records into g_Seen, so texts, console
 * output, dialog calls and game-end requests can be compared. Error_ReportCodeError builds the
 * latched message for a bad program or expression. Error_ReportRunTime and Error_ReportLastError
 * wrap a message with the current event's context and call stack. Error_Show then picks dialog,
 * console and game end from g_ShowErrors, g_AllErrorsFatal, the silent hook and the dialog's
 * answer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Code/Code_Error.h"
#include "Platform/Console.h"
#include "Runner/Runner_FormWriter.h"
#include "Support/Runner_GameImage.h"
#include "TestSupport.h"
#include "TimeLine/TimeLine_Main.h"

namespace {

// Full reports are framed by lines of 92 '#', and the stack and variable sections are separated by
// lines of 92 '-'.
const std::string kHash(92, '#');
const std::string kDash(92, '-');

// What the fakes saw.
struct Seen {
  // boxes and ignorable record each dialog call in order, and answerAbort is what the fake dialog
  // answers for an ignorable error.
  std::vector<std::string> boxes;
  std::vector<bool> ignorable;
  bool answerAbort = false;
  int gameEndRequests = 0;
  int inputClears = 0;
  // Starts at a status no test passes, so a call to the exit hook is visible.
  int exitStatus = 12345;
  // These flags decide what the frame, call-depth and variable hooks report.
  bool frame = false;
  int depth = 0;
  bool locals = false, self = false, globals = false;
} g_Seen;

bool FakeForm(const char* box, bool ignorable) {
  g_Seen.boxes.push_back(box);
  g_Seen.ignorable.push_back(ignorable);
  // True means the error becomes fatal: always for a non-ignorable error, and for an ignorable one
  // only when answerAbort is set.
  return !ignorable || g_Seen.answerAbort;
}
// Only type 3 number 0 has a name, which matches the event set in SetUp.
const char* FakeEventName(int32_t type, int32_t number) { return type == 3 && number == 0 ? "Step Event" : "?"; }
// nullptr for any other index lets tests see how unknown names print, such as <undefined> for
// object 99.
const char* FakeObjectName(int32_t index) { return index == 4 ? "obj_player" : nullptr; }
const char* FakeTimelineName(int32_t index) { return index == 2 ? "tl_intro" : nullptr; }
// Gives a current position only when a test sets frame. Without it the report has no " at " line
// and no stack section.
bool FakeFrame(ErrorCodePosition* out) {
  if (!g_Seen.frame) return false;
  out->name = "Script.inner";
  out->line = 3;
  out->lineText = "x = y / 0;";
  return true;
}
int32_t FakeDepth() { return g_Seen.depth; }
bool FakeRecord(int32_t index, ErrorCodePosition* out) {
  if (index >= 2) return false;  // a record without code ends the walk
  out->name = index == 0 ? "Script.middle" : "Object.obj_player.Step.0";
  out->line = 10 + index;
  out->lineText = index == 0 ? "inner();" : "middle();";
  return true;
}
bool FakeHas(ErrorVariableList which) {
  return which == ERROR_VARS_LOCAL ? g_Seen.locals : which == ERROR_VARS_SELF ? g_Seen.self : g_Seen.globals;
}
// Prints a marker with the list number, so the console text shows which lists were dumped and in
// what order.
void FakeDump(ErrorVariableList which, tagIConsole* console) { console->Output("<dump %d>\n", static_cast<int>(which)); }

class ErrorReports : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clears the latch and the fatal state left by an earlier test. All hooks are set again
    // because TearDown blanks them.
    Error_Reset();
    g_Seen = Seen{};
    g_ShowErrors = 1;
    g_AllErrorsFatal = 0;
    g_ErrorHooks = ErrorHooks{};
    g_ErrorHooks.showErrorForm = FakeForm;
    g_ErrorHooks.eventName = FakeEventName;
    g_ErrorHooks.objectName = FakeObjectName;
    g_ErrorHooks.timelineName = FakeTimelineName;
    g_ErrorHooks.currentFrame = FakeFrame;
    g_ErrorHooks.callDepth = FakeDepth;
    g_ErrorHooks.callRecord = FakeRecord;
    g_ErrorHooks.hasVariables = FakeHas;
    g_ErrorHooks.dumpVariables = FakeDump;
    g_ErrorHooks.requestGameEnd = [] { ++g_Seen.gameEndRequests; };
    g_ErrorHooks.clearInput = [] { ++g_Seen.inputClears; };
    g_ErrorHooks.exitProcess = [](int status) { g_Seen.exitStatus = status; };
    // The default context is the Step Event of object 4, obj_player. Action index 1 prints as
    // "action number 2".
    g_EventType = 3;
    g_EventNumber = 0;
    g_EventObject = 4;
    g_EventAction = 1;
  }
  void TearDown() override {
    Error_Reset();
    g_ErrorHooks = ErrorHooks{};
  }
};

TEST_F(ErrorReports, ProgramErrorNamesLineAndColumnWithoutCarriageReturns) {
  const char* text = "a = 1;\r\nb = ;";
  Error_ClearLatch();
  Error_ReportCodeError(text, 1, 12, "Unexpected symbol in expression.");
  ASSERT_NE(g_LastError, nullptr);
  EXPECT_STREQ(g_LastError, "Error in code at line 2:\n   b = ;\n\nat position 5: Unexpected symbol in expression.");

  // Only the first error is kept until the latch is cleared.
  Error_ReportCodeError(text, 1, 0, "second");
  EXPECT_STREQ(g_LastError, "Error in code at line 2:\n   b = ;\n\nat position 5: Unexpected symbol in expression.");
  Error_ClearLatch();
  // Positions outside the text are clamped; the first line keeps its CR.
  Error_ReportCodeError(text, 1, -5, "third");
  EXPECT_STREQ(g_LastError, "Error in code at line 1:\n   a = 1;\r\n\nat position 1: third");
}

TEST_F(ErrorReports, ExpressionErrorNamesWholeText) {
  Error_ClearLatch();
  Error_ReportCodeError("1 + * 2", 2, 4, "Unexpected symbol in expression.");
  // Mode 2 echoes the whole text on one line, and offset 4 prints as position 5.
  EXPECT_STREQ(g_LastError, "Error in expression: 1 + * 2\n position 5: Unexpected symbol in expression.");
  Error_ClearLatch();
  // Offset 1000 clamps to the text length 3, which prints as position 4.
  Error_ReportCodeError("abc", 2, 1000, "End");
  EXPECT_STREQ(g_LastError, "Error in expression: abc\n position 4: End");
}

TEST_F(ErrorReports, ObjectEventReportWithPositionStackAndVariables) {
  g_Seen.frame = true;
  g_Seen.depth = 3;  // the third record has no code: the walk stops there
  g_Seen.locals = true;
  g_Seen.globals = true;
  ConsoleCapture console;
  // false makes the error ignorable: the box is marked ignorable, no game end is asked for and
  // nothing fatal is left pending.
  Error_ReportRunTime("Division by 0.", false);

  // The stack section starts with the current frame and adds one "called from" line per record,
  // until FakeRecord fails at index 2.
  std::string expected = kHash + "\n" +
                         "ERROR in\naction number 2\nof Step Event\nfor object obj_player:\n\n\nDivision by 0.\n" +
                         " at Script.inner (line 3) - x = y / 0;\n" + kHash + "\n" + kDash + "\n" +
                         "stack frame is\nScript.inner (line 3)\n" +
                         "called from - Script.middle (line 10) - inner();\n" +
                         "called from - Object.obj_player.Step.0 (line 11) - middle();\n";
  ASSERT_STREQ(g_ErrorLast, expected.c_str());
  // The console gets the report after "ERROR!!! :: ", then each variable list whose hook says it
  // has entries. self is unset, so only lists 0 and 2 appear.
  EXPECT_EQ(console.Text(), "ERROR!!! :: " + expected + "\n" + kDash + "\nLocal Variables : \n<dump 0>\n" + kDash +
                                "\nGlobal Variables : \n<dump 2>\n");
  EXPECT_EQ(g_ErrorOccurred, 1);
  EXPECT_EQ(g_Seen.inputClears, 1);
  ASSERT_EQ(g_Seen.boxes.size(), 1u);
  EXPECT_TRUE(g_Seen.ignorable[0]);
  EXPECT_EQ(g_Seen.gameEndRequests, 0);
  EXPECT_EQ(g_FatalErrorPending, 0);
}

TEST_F(ErrorReports, TimelineReportAndFatalPrefixWithoutFrame) {
  // Timeline context: the event number is the time step, the object index picks the timeline, and
  // action 0 prints as 1.
  g_EventType = EVENT_TYPE_TIMELINE;
  g_EventNumber = 30;
  g_EventObject = 2;
  g_EventAction = 0;
  g_Seen.locals = true;  // no frame runs: locals are not dumped
  ConsoleCapture console;
  Error_ReportRunTime("boom", true);
  // fatal adds the FATAL prefix. With no frame, the report has neither a position line nor a stack
  // section.
  std::string expected = kHash + "\nFATAL ERROR in\naction number 1\nat time step30\nof time line tl_intro:\n\n\nboom\n" +
                         kHash + "\n";
  EXPECT_STREQ(g_ErrorLast, expected.c_str());
  EXPECT_EQ(console.Text(), "ERROR!!! :: " + expected + "\n");
  ASSERT_EQ(g_Seen.ignorable.size(), 1u);
  EXPECT_FALSE(g_Seen.ignorable[0]);
  EXPECT_EQ(g_FatalErrorPending, 1);
  EXPECT_EQ(g_Seen.gameEndRequests, 1);

  // After a fatal error nothing more is shown.
  console.Clear();
  // With g_FatalErrorPending set, the later report is dropped: no console text, no new box and no
  // second game-end request.
  Error_ReportRunTime("later", true);
  EXPECT_EQ(console.Text(), "");
  EXPECT_EQ(g_Seen.boxes.size(), 1u);
  EXPECT_EQ(g_Seen.gameEndRequests, 1);
}

TEST_F(ErrorReports, TimelineNamedFromTheTimelineTable) {
  g_EventType = EVENT_TYPE_TIMELINE;
  g_EventNumber = 30;
  g_EventObject = 0;
  g_ErrorHooks.timelineName = nullptr;  // the table itself names it
  TimeLine_FreeAll();
  GameFileWriter w;
  // A minimal TMLN chunk: a count of 1, an offset to one record, and that record with the name
  // tl_boss followed by a 0.
  w.BeginChunk("TMLN");
  w.I32(1);
  int record = w.NewLabel();
  w.Offset(record);
  w.Place(record);
  w.Name("tl_boss");
  w.I32(0);
  w.EndChunk();
  GameImage image;
  image.Assign(w.Finish(false));
  std::vector<GameChunk> chunks;
  uint32_t bad = 0;
  ASSERT_TRUE(image.Chunks(&chunks, &bad));
  ASSERT_FALSE(chunks.empty());
  ASSERT_TRUE(TimeLine_Load(chunks[0].body, chunks[0].size, image));
  Error_ReportRunTime("boom", false);
  EXPECT_NE(std::string(g_ErrorLast).find("at time step30\nof time line tl_boss:\n"), std::string::npos) << g_ErrorLast;
  TimeLine_FreeAll();
}

TEST_F(ErrorReports, CompileErrorWrapperAndUnknownNames) {
  g_EventObject = 99;  // no such object
  Error_ClearLatch();
  Error_ReportCodeError("x = ", 1, 4, "Unexpected end of code reached.");
  ConsoleCapture console;
  // The %s takes the latched compile message, and the whole text is then reported like a run-time
  // error, with <undefined> for the unknown object.
  Error_ReportLastError("COMPILATION ERROR in string to be executed\n%s", false);
  std::string expected = kHash +
                         "\nERROR in\naction number 2\nof Step Event\nfor object <undefined>:\n\n\n"
                         "COMPILATION ERROR in string to be executed\n"
                         "Error in code at line 1:\n   x = \n\nat position 5: Unexpected end of code reached.\n" +
                         kHash + "\n";
  EXPECT_STREQ(g_ErrorLast, expected.c_str());
}

TEST_F(ErrorReports, DisplayOptions) {
  ConsoleCapture console;
  // -noerrors: no box, but the console line, error_occurred and the end of
  // the game for a fatal error.
  g_ShowErrors = 0;
  Error_Show("quiet", true);
  EXPECT_TRUE(g_Seen.boxes.empty());
  EXPECT_EQ(console.Text(), "ERROR!!! :: quiet\n");
  EXPECT_EQ(g_ErrorOccurred, 1);
  EXPECT_EQ(g_Seen.gameEndRequests, 1);

  // All errors fatal: the first non-fatal error ends the game.
  Error_Reset();
  g_ShowErrors = 1;
  g_AllErrorsFatal = 1;
  // The game-end count reaches 2 because the -noerrors case above already asked once.
  Error_Show("first", false);
  ASSERT_EQ(g_Seen.ignorable.size(), 1u);
  EXPECT_FALSE(g_Seen.ignorable[0]);
  EXPECT_EQ(g_Seen.gameEndRequests, 2);

  // Choosing Abort in the box makes an ignorable error fatal.
  Error_Reset();
  g_AllErrorsFatal = 0;
  g_Seen.answerAbort = true;
  Error_Show("abort me", false);
  EXPECT_EQ(g_FatalErrorPending, 1);
  EXPECT_EQ(g_Seen.gameEndRequests, 3);

  // The debugger's silent evaluation keeps the console quiet.
  Error_Reset();
  g_Seen.answerAbort = false;
  g_ErrorHooks.silentErrors = [] { return true; };
  console.Clear();
  Error_Show("hidden", false);
  EXPECT_EQ(console.Text(), "");
  EXPECT_STREQ(g_ErrorLast, "hidden");
}

TEST_F(ErrorReports, BoxTextLayout) {
  // The layout adds a rule of 43 underscores between CRLFs. A tab after one character becomes 7
  // spaces, a lone LF becomes CRLF, and an empty LF line is dropped while empty CRLF lines stay.
  std::string rule = "\r\n" + std::string(43, '_') + "\r\n";
  EXPECT_EQ(Error_BoxText("a\tb\nc\r\nd\n\ne"), rule + "a       b\r\nc\r\nd\r\ne");
  EXPECT_EQ(Error_BoxText("x\r\n\r\ny\n"), rule + "x\r\n\r\ny\r\n");
  // The dialog hook gets the text after the same layout.
  Error_ShowDialog("t\tx", true);
  ASSERT_EQ(g_Seen.boxes.size(), 1u);
  EXPECT_EQ(g_Seen.boxes[0], rule + "t       x");
}

TEST_F(ErrorReports, ExitGoesThroughTheHook) {
  // The exit goes through exitProcess, so the test process keeps running and sees the status.
  Error_ExitProcess(-1);
  EXPECT_EQ(g_Seen.exitStatus, -1);
}

}  // namespace
