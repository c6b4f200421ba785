/*
 * Tests the list of pending HTTP request records. Each new HTTP_REQ_CONTEXT takes the next id from
 * g_HttpRequestNextId and is pushed at the front of g_HttpRequests. HttpRequest_Complete finds a
 * record by id and stores its status and result. HttpRequest_RunCompletions handles every
 * completed active record and unlinks it. The stub hooks below append to g_Log, so each test
 * compares the exact order of process, event, map and cleanup calls, and SetUp frees all records
 * and resets the counter so ids start at 0 in every test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Support/LoadSaveFOpen_Async.h"

namespace {

std::vector<std::string> g_Log;
// Given to the pass as asyncLoad; the log shows it holds the record's map index while the event
// fires ("event 62 map 3") and is -1 again by cleanup.
int32_t g_AsyncIndex = -1;

// Each record's user data names the map index and event number it answers.
struct Answer {
  int32_t map;
  int32_t event;
};

// Stands in for a record's process hook: it writes the map index from its Answer through mapIndex
// and returns the event number for the pass to fire.
int32_t Process(HTTP_REQ_CONTEXT* r, void* user, int32_t* mapIndex) {
  auto* a = static_cast<Answer*>(user);
  g_Log.push_back("process " + std::to_string(r->id) + " status " + std::to_string(r->status));
  *mapIndex = a->map;
  return a->event;
}
void Cleanup(HTTP_REQ_CONTEXT* r) {
  g_Log.push_back("cleanup " + std::to_string(r->id) + " index " + std::to_string(g_AsyncIndex));
}
void Fire(int32_t event) {
  g_Log.push_back("event " + std::to_string(event) + " map " + std::to_string(g_AsyncIndex));
}
void Destroy(int32_t map) { g_Log.push_back("destroy " + std::to_string(map)); }

class AsyncRequests : public ::testing::Test {
 protected:
  void SetUp() override {
    HttpRequest_FreeAll();
    g_HttpRequestNextId = 0;
    g_Log.clear();
    g_AsyncIndex = -1;
  }
  void TearDown() override { HttpRequest_FreeAll(); }
  // fireEvent and destroyMap only log, and asyncLoad points at g_AsyncIndex so the log can show
  // that value at each step.
  HttpCompletionHooks Hooks() {
    HttpCompletionHooks h;
    h.asyncLoad = &g_AsyncIndex;
    h.fireEvent = Fire;
    h.destroyMap = Destroy;
    return h;
  }
};

TEST_F(AsyncRequests, CreationIdsBuffersAndListOrder) {
  auto* first = new HTTP_REQ_CONTEXT("http://a", 0, nullptr, nullptr, nullptr);
  auto* second = new HTTP_REQ_CONTEXT(nullptr, 16, nullptr, nullptr, nullptr);
  EXPECT_EQ(first->id, 0);
  EXPECT_EQ(second->id, 1);
  EXPECT_EQ(g_HttpRequestNextId, 2);
  EXPECT_EQ(first->data, nullptr);
  ASSERT_NE(second->data, nullptr);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(second->data[i], 0xFF);
  EXPECT_EQ(second->bufferSize, 16);
  EXPECT_STREQ(first->url, "http://a");
  EXPECT_EQ(second->url, nullptr);
  EXPECT_EQ(first->state, HTTP_REQ_STATE_STARTED);
  EXPECT_EQ(first->status, 200);
  EXPECT_TRUE(first->active);
  EXPECT_EQ(g_HttpRequests, second);  // newest at the front
  EXPECT_EQ(second->next, first);
  EXPECT_EQ(HttpRequest_Find(0), first);
  EXPECT_EQ(HttpRequest_Find(5), nullptr);
  EXPECT_FALSE(HttpRequest_Complete(5, 404, nullptr, 0));
}

// Records are handled newest first (ids 2, 1, 0). A map index of -1 gets no destroy call, while
// maps 3 and 4 are destroyed after any event. Id 3, never completed, stays in the list.
TEST_F(AsyncRequests, CompletionPassOrderEventsMapsAndCleanup) {
  Answer http{3, 62}, quiet{4, 59}, noMap{-1, 63};
  new HTTP_REQ_CONTEXT(nullptr, 0, Process, Cleanup, &http);     // id 0
  new HTTP_REQ_CONTEXT(nullptr, 0, Process, Cleanup, &quiet);    // id 1
  new HTTP_REQ_CONTEXT(nullptr, 0, Process, Cleanup, &noMap);    // id 2
  new HTTP_REQ_CONTEXT(nullptr, 0, Process, nullptr, &http);     // id 3, never completed

  auto* result = static_cast<uint8_t*>(std::malloc(3));
  ASSERT_TRUE(HttpRequest_Complete(0, 201, result, 3));
  ASSERT_TRUE(HttpRequest_Complete(1, 500, nullptr, 0));
  ASSERT_TRUE(HttpRequest_Complete(2, 200, nullptr, 0));
  EXPECT_EQ(HttpRequest_Find(0)->data, result);
  EXPECT_EQ(HttpRequest_Find(0)->dataLength, 3);

  // A record that is not active is passed over.
  HTTP_REQ_CONTEXT* inactive = new HTTP_REQ_CONTEXT(nullptr, 0, Process, Cleanup, &http);  // id 4
  // A COMPLETE state alone is not enough: with active false the pass skips this record and it
  // stays linked.
  inactive->state = HTTP_REQ_STATE_COMPLETE;
  inactive->active = false;

  EXPECT_EQ(HttpRequest_RunCompletions(Hooks()), 3);
  EXPECT_EQ(g_Log, (std::vector<std::string>{
                       "process 2 status 200", "event 63 map -1", "cleanup 2 index -1",
                       "process 1 status 500", "destroy 4", "cleanup 1 index -1",  // 59: no event, map destroyed
                       "process 0 status 201", "event 62 map 3", "destroy 3", "cleanup 0 index -1",
                   }));
  EXPECT_EQ(g_AsyncIndex, -1);
  EXPECT_EQ(g_HttpRequests, inactive);
  EXPECT_EQ(inactive->next, HttpRequest_Find(3));
  EXPECT_EQ(HttpRequest_Find(3)->next, nullptr);

  // Nothing left to complete.
  g_Log.clear();
  EXPECT_EQ(HttpRequest_RunCompletions(Hooks()), 0);
  EXPECT_TRUE(g_Log.empty());
}

// Event code may start and complete requests while the pass runs.
Answer g_Inner{-1, 70};
// Creates and completes a new record from inside a process hook; it returns 0 and never writes
// mapIndex, and the log shows no event for the outer record.
int32_t ProcessStartingAnother(HTTP_REQ_CONTEXT* r, void*, int32_t*) {
  g_Log.push_back("outer " + std::to_string(r->id));
  auto* inner = new HTTP_REQ_CONTEXT(nullptr, 0, Process, nullptr, &g_Inner);
  HttpRequest_Complete(inner->id, 200, nullptr, 0);
  return 0;
}

// The inner record (id 1) is completed mid-pass yet is counted and fired in the same pass, and
// both records are gone afterwards.
TEST_F(AsyncRequests, RecordsCompletedDuringThePassAreHandledInIt) {
  new HTTP_REQ_CONTEXT(nullptr, 0, ProcessStartingAnother, nullptr, nullptr);
  HttpRequest_Complete(0, 200, nullptr, 0);
  EXPECT_EQ(HttpRequest_RunCompletions(Hooks()), 2);
  EXPECT_EQ(g_Log, (std::vector<std::string>{"outer 0", "process 1 status 200", "event 70 map -1"}));
  EXPECT_EQ(g_HttpRequests, nullptr);
}

}  // namespace
