// Asynchronous event maps and the completion pass: the map of an event
// lives exactly as long as its event, and only the map the completion made
// is destroyed.
#include "Function/Function_Data_Structures.h"
#include "RunFixture.h"

namespace run_test {
namespace {

// Builds the event's map with the request id and status 0, and returns 62, the number Listen
// registers its ev_other event under.
int32_t MakeMap(HTTP_REQ_CONTEXT* request, void*, int32_t* map) {
  *map = CreateDsMap({{"id", static_cast<double>(request->id), nullptr}, {"status", 0, nullptr}});
  return 62;
}

// Counts the cleanup calls, so a test can check that each completed request is cleaned up once.
int s_Cleanups = 0;
void CountCleanup(HTTP_REQ_CONTEXT*) { ++s_Cleanups; }

class AsyncTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    object = AddObject("listener");
    s_Cleanups = 0;
  }
  void Listen(const std::string& code) {
    SetEvent(object, ev_other, 62, code);
    Object_BuildEventLists();
    Add(object, 0, 0);
  }
  int32_t Request() {
    // The request is never deleted here; HttpRequest_Complete marks it finished with status 200,
    // and the completion pass takes it off g_HttpRequests.
    HTTP_REQ_CONTEXT* request = new HTTP_REQ_CONTEXT("u", 0, MakeMap, CountCleanup, nullptr);
    HttpRequest_Complete(request->id, 200, nullptr, 0);
    return request->id;
  }
  int32_t object = -1;
};

TEST_F(AsyncTest, CreateDsMapAddsEntriesInOrderAtTheLowestFreeIndex) {
  // The repeated key keeps its first value: the log shows id 7 and a size of 2.
  const int32_t first = CreateDsMap({{"id", 7, nullptr}, {"result", 0, "text"}, {"id", 8, nullptr}});
  EXPECT_EQ(first, 0);
  CInstance self(0, 0, 0, 0, false);
  Run("log(ds_map_find_value(0, 'id'), ds_map_find_value(0, 'result'), ds_map_size(0))", &self);
  EXPECT_EQ(log, "7,text,2;");
  // Adding returns 0 for a key already there and 1 for a new one; map 5 does not exist, so that
  // call returns 0 and logs the error.
  EXPECT_EQ(DsMapAddReal(first, "id", 9), 0);
  EXPECT_EQ(DsMapAddString(first, "more", "x"), 1);
  EXPECT_EQ(DsMapAddReal(5, "id", 1), 0);
  EXPECT_NE(console.Text().find("Data structure with index does not exist."), std::string::npos);
}

TEST_F(AsyncTest, QueueEntryPoints) {
  EXPECT_EQ(DsQueueSize(-1), -1);
  const int32_t queue = DsQueueCreate();
  const DsQueueEntry entries[] = {{1.5, nullptr}, {0, "two"}};
  DsQueueEnqueue(queue, 2, entries);
  EXPECT_EQ(DsQueueSize(queue), 2);
  CValue out;
  DsQueueDequeue(queue, &out);
  EXPECT_EQ(out.val, 1.5);
  DsQueueDequeue(queue, &out);
  EXPECT_STREQ(out.Text(), "two");
  // Dequeuing from an empty queue gives the real 0.
  DsQueueDequeue(queue, &out);
  EXPECT_TRUE(out.IsReal());
  EXPECT_EQ(out.val, 0.0);
  DsQueueEnqueue(queue, 1, entries);
  DsQueueClear(queue);
  EXPECT_EQ(DsQueueSize(queue), 0);
}

TEST_F(AsyncTest, TheEventSeesItsMapWhichIsDestroyedAfterwards) {
  Listen("log(async_load, ds_map_find_value(async_load, 'id'))");
  const int32_t id = Request();
  // async_load is -1 outside the event, 0 inside it, and -1 again once the pass is over.
  EXPECT_EQ(g_AsyncLoad, -1);
  Run_AsyncCompletions();
  EXPECT_EQ(log, "0," + std::to_string(id) + ";");
  EXPECT_EQ(g_AsyncLoad, -1);
  EXPECT_EQ(g_DsMaps.Get(0), nullptr);
  EXPECT_EQ(s_Cleanups, 1);
  EXPECT_EQ(g_HttpRequests, nullptr);
}

TEST_F(AsyncTest, AMapTheGameMadeInPlaceOfTheEventsOneSurvives) {
  // The game destroys the event's map and its new map takes the freed index 0; the pass must leave
  // that map alone.
  Listen("ds_map_destroy(async_load); global.kept = ds_map_create(); ds_map_add(global.kept, 'k', 1)");
  Request();
  Run_AsyncCompletions();
  ASSERT_NE(g_DsMaps.Get(0), nullptr);  // the game's map, at the same index
  CInstance self(0, 0, 0, 0, false);
  Run("log(global.kept, ds_map_find_value(global.kept, 'k'))", &self);
  EXPECT_EQ(log, "0,1;");
}

TEST_F(AsyncTest, EveryFinishedRequestCompletesInOnePass) {
  Listen("log('done')");
  Request();
  Request();
  // A request that was never completed stays as the only entry on the list.
  new HTTP_REQ_CONTEXT("still running", 0, MakeMap, CountCleanup, nullptr);
  Run_AsyncCompletions();
  EXPECT_EQ(log, "done;done;");
  EXPECT_EQ(s_Cleanups, 2);
  ASSERT_NE(g_HttpRequests, nullptr);
  EXPECT_EQ(g_HttpRequests->next, nullptr);
}

}  // namespace
}  // namespace run_test
