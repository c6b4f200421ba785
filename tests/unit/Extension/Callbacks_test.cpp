// The queue of script callbacks: what is queued runs in the asynchronous
// phase, oldest first, with its arguments; whatever else lies in the queue
// is taken as it comes.
#include "ExtensionFixture.h"
#include "Function/Function_Callbacks.h"
#include "Function/Function_Data_Structures.h"
#include "Function/Function_Services.h"
#include "Run/Run_Async.h"
#include "Support/Support_Data_Structures.h"

namespace {

// Uses the fixture so g_CallbackQueue has no queue at the start of each test.
class CallbackTest : public ExtensionTest {
 protected:
  void SetUp() override {
    ExtensionTest::SetUp();
    g_CallbackQueue = -1;
    // The scripts take indexes in order: scr_a 0, scr_b 1, scr_fail 2, scr_queue 3, scr_self 4 and
    // scr_broken 5, which is how the tests queue them.
    ASSERT_TRUE(BothPasses(ExtensionGame({}, {{"scr_a", "probe(\"a\");"},
                                              {"scr_b", "probe(\"b\");"},
                                              {"scr_fail", "myvar = 1; probe(\"fail\");"},
                                              {"scr_queue", "probe(\"queue\"); queue_again();"},
                                              {"scr_self", "myvar = 3; probe(\"self \" + string(id) + \" x \" + string(myvar));"},
                                              {"scr_broken", "var s; s = \"text\"; probe(\"broken\", 1 / s);"}})));
    // A count of -1 lets probe take any number of arguments.
    Code_Function_Add("probe", Probe, -1);
    Code_Function_Add("queue_again", QueueAgain, 0);
    ASSERT_TRUE(Script_Prepare()) << capture.Text();
    seen.clear();
  }
  void TearDown() override {
    // Every queue is freed, including any a test made itself, and the callback queue index is
    // forgotten.
    g_DsQueues.FreeAll();
    g_CallbackQueue = -1;
    ExtensionTest::TearDown();
  }
  // "probe(tag)" records the tag, argument_count and the slots the script
  // was given, a string as "s:" and its text.
  static void Probe(CValue& result, CInstance*, CInstance*, int, CValue* args) {
    // args[0] is probe's own tag, while g_Arguments holds the script's arguments. Numbers are cut
    // to int, so 5.0 shows as "5", as in "a 2 1 s:ab".
    std::string line = args[0].Text();
    line += " " + std::to_string(g_VMArgCount);
    for (int32_t i = 0; i < g_VMArgCount; i++) {
      const CValue& slot = g_Arguments[i];
      line += slot.kind == VALUE_STRING ? std::string(" s:") + slot.Text() : " " + std::to_string(static_cast<int>(slot.val));
    }
    seen.push_back(line);
    result.SetReal(0);
  }
  // A script that queues a call while the queue is drained.
  static void QueueAgain(CValue& result, CInstance*, CInstance*, int, CValue*) {
    // Queues scr_b only while fewer than three lines are seen, which keeps a drain from queueing
    // without end.
    if (seen.size() < 3) TobuFunctions_QueueCallback(1, 0, nullptr);
    result.SetReal(0);
  }
  static void Enqueue(std::initializer_list<DsQueueEntry> entries) {
    // Puts raw entries straight into the callback queue, bypassing the checks
    // TobuFunctions_QueueCallback makes.
    DsQueueEnqueue(g_CallbackQueue, static_cast<int32_t>(entries.size()), entries.begin());
  }
  static std::vector<std::string> seen;
};
std::vector<std::string> CallbackTest::seen;

TEST_F(CallbackTest, NothingQueuedMakesNoQueue) {
  TobuFunctions_ProcessCallbacks();
  EXPECT_EQ(g_CallbackQueue, -1);
  EXPECT_EQ(g_DsQueues.count, 0);
  EXPECT_TRUE(seen.empty());
}

TEST_F(CallbackTest, QueuedCallsRunOldestFirstWithTheirArguments) {
  CValue first[2] = {CValue(1.0), CValue("ab")};
  TobuFunctions_QueueCallback(0, 2, first);
  TobuFunctions_QueueCallback(1, 0, nullptr);
  CValue last[1] = {CValue(5.0)};
  TobuFunctions_QueueCallback(0, 1, last);
  ASSERT_GE(g_CallbackQueue, 0);
  // Each call takes the script index, the argument count and then its arguments. That is 2+2, 2+0
  // and 2+1 entries here.
  EXPECT_EQ(DsQueueSize(g_CallbackQueue), 4 + 2 + 3);
  EXPECT_TRUE(seen.empty());
  TobuFunctions_ProcessCallbacks();
  EXPECT_EQ(seen, (std::vector<std::string>{"a 2 1 s:ab", "b 0", "a 1 5"}));
  EXPECT_EQ(DsQueueSize(g_CallbackQueue), 0);
  TobuFunctions_ProcessCallbacks();
  EXPECT_EQ(seen.size(), 3u);
}

TEST_F(CallbackTest, ACallQueuedWhileDrainingRunsInTheSameDrain) {
  TobuFunctions_QueueCallback(3, 0, nullptr);
  TobuFunctions_ProcessCallbacks();
  // scr_queue probes and then queues scr_b, which runs before the drain ends.
  EXPECT_EQ(seen, (std::vector<std::string>{"queue 0", "b 0"}));
}

TEST_F(CallbackTest, MalformedEntriesAreTakenAsTheyCome) {
  TobuFunctions_QueueCallback(1, 0, nullptr);
  Enqueue({{0, "not an index"}, {-1, nullptr},  // each dropped alone
           {1, nullptr}, {-2, nullptr},           // a negative count: no arguments
           {7, nullptr}, {0, nullptr},            // no script 7: nothing runs
           {0, nullptr}, {3, nullptr}, {9, nullptr}});  // three arguments, one queued
  TobuFunctions_ProcessCallbacks();
  // The first "b 0" is the queued call and the second has its negative count read as none. Script
  // 7 runs nothing, and the last call reads three arguments from a single queued 9, the missing
  // two as 0.
  EXPECT_EQ(seen, (std::vector<std::string>{"b 0", "b 0", "a 3 9 0 0"}));
  EXPECT_EQ(DsQueueSize(g_CallbackQueue), 0);
}

TEST_F(CallbackTest, ArgumentsBeyondTheSixteenSlotsAreDropped) {
  std::vector<CValue> args;
  for (int i = 1; i <= 20; i++) args.emplace_back(static_cast<double>(i));
  TobuFunctions_QueueCallback(0, 20, args.data());
  TobuFunctions_QueueCallback(1, -3, args.data());  // a negative count queues none
  TobuFunctions_ProcessCallbacks();
  // Only the first 16 arguments reach the script's slots.
  EXPECT_EQ(seen, (std::vector<std::string>{"a 16 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16", "b 0"}));
}

TEST_F(CallbackTest, ScriptsRunForATemporaryInstanceOnBothEngines) {
  for (uint8_t vm : {1, 0}) {
    seen.clear();
    const uint8_t saved = g_UseVM;
    g_UseVM = vm;
    TobuFunctions_QueueCallback(2, 0, nullptr);
    TobuFunctions_QueueCallback(4, 0, nullptr);
    TobuFunctions_ProcessCallbacks();
    g_UseVM = saved;
    // Both scripts run for an instance with id 0, and myvar is set and read within scr_self.
    EXPECT_EQ(seen, (std::vector<std::string>{"fail 0", "self 0 x 3 0"})) << int(vm);
  }
}

TEST_F(CallbackTest, AFailingScriptIsReportedAndTheDrainGoesOn) {
  const uint8_t saved = g_UseVM;
  // Dividing by a string fails before probe is reached. The tree interpreter logs the failure
  // under the script's name and goes on to scr_b without a fatal error.
  g_UseVM = 0;  // the tree interpreter reports the error and goes on
  TobuFunctions_QueueCallback(5, 0, nullptr);
  TobuFunctions_QueueCallback(1, 0, nullptr);
  TobuFunctions_ProcessCallbacks();
  g_UseVM = saved;
  EXPECT_EQ(seen, (std::vector<std::string>{"b 0"}));
  EXPECT_TRUE(Logged("In script scr_broken:\n")) << capture.Text();
  EXPECT_FALSE(g_FatalErrorPending);
}

TEST_F(CallbackTest, AQueueThatGameCodeDestroyedIsReplaced) {
  TobuFunctions_QueueCallback(0, 0, nullptr);
  const int32_t queue = g_CallbackQueue;
  // Destroying the queue frees its index for the next queue game code creates.
  g_DsQueues.Destroy(queue);
  // Game code makes a queue of its own, at the same index.
  const int32_t own = DsQueueCreate();
  ASSERT_EQ(own, queue);
  Enqueue({{1, nullptr}, {0, nullptr}});
  TobuFunctions_ProcessCallbacks();
  // The drain does not take entries from a queue that game code made, even at the old index, and
  // leaves them in place.
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(DsQueueSize(own), 2);
  TobuFunctions_QueueCallback(1, 0, nullptr);
  // Queueing after the loss makes a new callback queue at another index.
  EXPECT_NE(g_CallbackQueue, own);
  TobuFunctions_ProcessCallbacks();
  EXPECT_EQ(seen, (std::vector<std::string>{"b 0"}));
}

}  // namespace
