// The HTTP client and the HTTP built-ins against a real local server
// (tests/support/http_test_server.py on a free port of 127.0.0.1,
// started here and stopped by its process id).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "../Function/BuiltinTest.h"
#include "Function/Function_Http.h"
#include "Function/Function_Services.h"
#include "LocalHttpServer.h"
#include "Networking/Http_Client.h"
#include "Networking/Networking_Services.h"
#include "Support/LoadSaveFOpen_Async.h"
#include "Support/Support_Data_Structures.h"

namespace {

// One delivered HTTP event: the keys of its async_load map.
struct Delivered {
  // The map's values as read back: the result as text, the id and both statuses as reals, copied
  // out while the event runs.
  double id = -1;
  std::string url, result;
  double httpStatus = -2, status = -2;
};

// Points at the running test's vector between SetUp and TearDown; RecordEvent must be a plain
// function for the hooks, so it reaches the vector through this global.
std::vector<Delivered>* g_Delivered = nullptr;
// RunUntil passes this variable's address as hooks.asyncLoad, and RecordEvent reads the event map
// at the index found here.
int32_t g_AsyncIndex = -1;

// The fireEvent hook: asserts event number 62 and exactly five keys, then copies id, url, result,
// http_status and status into one Delivered.
void RecordEvent(int32_t number) {
  ASSERT_EQ(number, 62);
  CDS_Map* map = g_DsMaps.Get(g_AsyncIndex);
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->Size(), 5);
  // A missing key leaves v as a default CValue, so an absent field reads as that default rather
  // than failing the lookup.
  auto get = [map](const char* key) {
    CValue k(key), v;
    // The kind is set after construction so the key is looked up as a string.
    k.kind = VALUE_STRING;
    const CDS_MapElement* e = map->Find(&k);
    if (e != nullptr) e->GetValue(&v);
    return v;
  };
  Delivered d;
  d.id = get("id").val;
  d.url = get("url").Text();
  d.result = get("result").Text();
  d.httpStatus = get("http_status").val;
  d.status = get("status").val;
  g_Delivered->push_back(d);
}

// The destroyMap hook; ResponsesArriveAsEventMaps relies on it to find no map left after the
// events.
void DestroyMap(int32_t index) { g_DsMaps.Destroy(index); }

// A port of 127.0.0.1 on which nothing listens.
int ClosedPort() {
  // Binding to port 0 makes the system pick a free loopback port; the socket is closed without
  // listen, so connects to that port are refused. Answers 0 if bind or getsockname fails.
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  int port = 0;
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&a), &length) == 0)
    port = ntohs(a.sin_port);
  close(s);
  return port;
}

class HttpClient : public BuiltinTest {
 protected:
  // One server for all the tests of the suite.
  static void SetUpTestSuite() { server_ = new LocalServer(); }
  // Deleting the LocalServer is what stops the server process.
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }

  // The port check fails every test at once if the server never came up. The maps, the file
  // functions and the settings are reset so no test sees what an earlier one left.
  void SetUp() override {
    BuiltinTest::SetUp();
    ASSERT_GT(server_->Port(), 0) << "the local server did not start";
    DS_Free();
    InitFileFunctions();
    g_HttpSettings = HttpSettings{};
    g_Delivered = &delivered_;
  }
  // The client is shut down and its requests freed before DS_Free, and the settings go back to
  // their defaults for the next test.
  void TearDown() override {
    HttpShutdown();
    HttpRequest_FreeAll();
    g_HttpSettings = HttpSettings{};
    g_Delivered = nullptr;
    DS_Free();
    BuiltinTest::TearDown();
  }

  // Polls as the steps would until `count` events were delivered; answers
  // the longest single poll in milliseconds of its own (time it ran or
  // waited, not time it stood ready while the machine was busy).
  double RunUntil(size_t count) {
    // Only asyncLoad, fireEvent and destroyMap are set; HttpRequest_RunCompletions uses them to
    // hand each finished request to RecordEvent.
    HttpCompletionHooks hooks;
    hooks.asyncLoad = &g_AsyncIndex;
    hooks.fireEvent = RecordEvent;
    hooks.destroyMap = DestroyMap;
    double longest = 0;
    // The first lambda is the stop condition and the second one poll step; the EXPECT after the
    // loop catches a wait that ended with too few events.
    WaitUntil([&] { return delivered_.size() >= count; },
              [&] {
                // Only HttpPoll is timed, so the answer shows whether polling itself blocked, not
                // how long the completions took.
                const OwnTime took;
                HttpPoll();
                longest = std::max(longest, took.Milliseconds());
                HttpRequest_RunCompletions(hooks);
              });
    EXPECT_EQ(delivered_.size(), count);
    return longest;
  }

  // Answers the request id the built-in returns, or -1 when it refuses the call.
  double Get(const std::string& url) { return Real("http_get", {S(url.c_str())}); }
  double Post(const std::string& url, const std::string& body) {
    return Real("http_post_string", {S(url.c_str()), S(body.c_str())});
  }
  // Fetches /log, whose answer is the server's record of the requests it served, and checks that
  // the last event is that request's own.
  std::string ServedLog() {
    const double id = Get(server_->Url("/log"));
    const size_t before = delivered_.size();
    RunUntil(before + 1);
    EXPECT_EQ(delivered_.back().id, id);
    return delivered_.back().result;
  }

  static LocalServer* server_;
  std::vector<Delivered> delivered_;
};

LocalServer* HttpClient::server_ = nullptr;

TEST_F(HttpClient, OnlyWebAddressesAreFetched) {
  const int32_t next = g_HttpRequestNextId;
  for (const char* url : {"ftp://x", "HTTP://x", "file:///etc/passwd", "httpx://a", ""})
    EXPECT_EQ(Get(url), -1) << url;
  EXPECT_EQ(Real("http_get", {R(1)}), -1);
  EXPECT_EQ(Real("http_post_string", {S("gopher://x"), S("b")}), -1);
  // Refused calls consume no id and queue nothing.
  EXPECT_EQ(g_HttpRequestNextId, next);
  EXPECT_EQ(g_HttpRequests, nullptr);
  HttpPoll();  // nothing to do
  EXPECT_EQ(Http_ActiveRequest(), nullptr);
}

TEST_F(HttpClient, ResponsesArriveAsEventMaps) {
  struct Case {
    std::string path;
    double httpStatus, status;
    std::string result;
  };
  // An empty 200 body completes with status -1, and a body with a zero byte in it is cut there as
  // text.
  const std::vector<Case> cases = {
      {"/hello", 200, 0, "hello world"},
      {"/missing", 404, 0, "nope"},
      {"/empty", 200, -1, ""},
      {"/zero", 200, 0, "ab"},  // the text ends at the zero byte
  };
  const double first = Get(server_->Url(cases[0].path));
  // Ids are handed out one after another: the i-th request answers first + i.
  for (size_t i = 1; i < cases.size(); ++i) EXPECT_EQ(Get(server_->Url(cases[i].path)), first + double(i));
  RunUntil(cases.size());
  for (size_t i = 0; i < cases.size() && i < delivered_.size(); ++i) {
    EXPECT_EQ(delivered_[i].id, first + double(i)) << cases[i].path;
    EXPECT_EQ(delivered_[i].url, server_->Url(cases[i].path));
    EXPECT_EQ(delivered_[i].httpStatus, cases[i].httpStatus) << cases[i].path;
    EXPECT_EQ(delivered_[i].status, cases[i].status) << cases[i].path;
    EXPECT_EQ(delivered_[i].result, cases[i].result) << cases[i].path;
  }
  // Index 0 is empty, so the map of each event was destroyed after it fired.
  EXPECT_EQ(g_DsMaps.Get(0), nullptr);  // each map went with its event
  EXPECT_EQ(g_HttpRequests, nullptr);
}

TEST_F(HttpClient, RequestsRunOneAtATimeInOrder) {
  // The echo answer carries the method, the body length and the first 16 bytes of the body, so
  // "POST:200000:" followed by 16 b's shows that all 200000 bytes went out.
  const std::string body(200000, 'b');  // longer than one receive buffer: sent whole
  Post(server_->Url("/echo"), body);
  Get(server_->Url("/echo"));  // a GET behind a POST is a GET
  Post(server_->Url("/echo"), "");
  // Three requests are queued and the active one is the first of them, NextId - 3.
  EXPECT_EQ(Http_ActiveRequest()->id, g_HttpRequestNextId - 3);
  RunUntil(3);
  ASSERT_EQ(delivered_.size(), 3u);
  EXPECT_EQ(delivered_[0].result, "POST:200000:bbbbbbbbbbbbbbbb");
  EXPECT_EQ(delivered_[1].result, "GET:0:");
  EXPECT_EQ(delivered_[2].result, "POST:0:");
  // The leading newline lets the first line of the log match "\nPOST" like the rest.
  const std::string log = "\n" + ServedLog();  // the server's whole log: this test's part ends it
  const std::string mine = "\nPOST /echo\nGET /echo\nPOST /echo";
  ASSERT_GE(log.size(), mine.size());
  EXPECT_EQ(log.substr(log.size() - mine.size()), mine) << log;
  EXPECT_EQ(Http_ActiveRequest(), nullptr);
}

// A large POST body goes out without "Expect: 100-continue" (libcurl adds
// it to bodies over 1 MB and then waits for the server's go-ahead), and
// arrives whole.
TEST_F(HttpClient, LargePostsAskForNoGoAheadAndArriveWhole) {
  std::string body(2 * 1024 * 1024 + 17, ' ');
  // The letter depends on both the offset and the 4096-byte block, so a lost, doubled or reordered
  // chunk changes the CRC.
  for (size_t i = 0; i < body.size(); ++i) body[i] = char('a' + (i * 7 + i / 4096) % 26);
  char expected[80];
  // Builds the text /inspect answers: no Expect header, the body length, and the CRC-32 of the
  // body as eight hex digits.
  std::snprintf(expected, sizeof expected, "expect=none length=%zu crc=%08lx", body.size(),
                crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size())));
  Post(server_->Url("/inspect"), body);
  Post(server_->Url("/inspect"), "small");
  RunUntil(2);
  ASSERT_EQ(delivered_.size(), 2u);
  EXPECT_EQ(delivered_[0].result, expected);
  // Only the prefix is compared, since the CRC of "small" is not computed here.
  EXPECT_EQ(delivered_[1].result.substr(0, 23), "expect=none length=5 cr");
}

// A refused connection and a TLS handshake with a plain-HTTP port both complete with http_status 0
// and status -1, and the third request still runs after them.
TEST_F(HttpClient, FailuresCompleteWithoutAResponse) {
  const int port = ClosedPort();
  Get("http://127.0.0.1:" + std::to_string(port) + "/hello");  // refused
  Get("https://127.0.0.1:" + std::to_string(server_->Port()) + "/hello");  // no TLS there
  Get(server_->Url("/hello"));  // later requests still run
  RunUntil(3);
  ASSERT_EQ(delivered_.size(), 3u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(delivered_[i].httpStatus, 0) << i;
    EXPECT_EQ(delivered_[i].status, -1) << i;
  }
  EXPECT_EQ(delivered_[2].result, "hello world");
}

TEST_F(HttpClient, ASilentServerIsGivenUpWithoutStallingAFrame) {
  // With a 1000 ms timeout the /silent request fails, yet no single poll may take 500 ms, so the
  // wait happens between polls and not inside one.
  g_HttpSettings.timeoutMs = 1000;
  const double silent = Get(server_->Url("/silent"));
  Get(server_->Url("/hello"));
  const double longest = RunUntil(2);
  ASSERT_EQ(delivered_.size(), 2u);
  EXPECT_EQ(delivered_[0].id, silent);
  EXPECT_EQ(delivered_[0].httpStatus, 0);
  EXPECT_EQ(delivered_[0].status, -1);
  EXPECT_EQ(delivered_[1].result, "hello world");
  EXPECT_LT(longest, 500) << "a poll waited for the network";
  EXPECT_NE(Console().find("HTTP request " + std::to_string(int(silent)) + " failed: no answer in time\n"),
            std::string::npos);
}

TEST_F(HttpClient, ResponsesGrowTheBufferUpToTheLimit) {
  // 131072 bytes fill the buffer exactly, and the console line shows it doubled to 262144. 300001
  // bytes exceed the 300000 limit and complete with http_status 200, status -1 and an empty
  // result, while exactly 300000 bytes pass.
  g_HttpSettings.maxResponseBytes = 300000;
  Get(server_->Url("/big?n=131072"));  // exactly the buffer: it grows
  const double tooBig = Get(server_->Url("/big?n=300001"));
  Get(server_->Url("/big?n=300000"));
  RunUntil(3);
  ASSERT_EQ(delivered_.size(), 3u);
  EXPECT_EQ(delivered_[0].result, std::string(131072, 'x'));
  EXPECT_EQ(delivered_[1].httpStatus, 200);
  EXPECT_EQ(delivered_[1].status, -1);
  EXPECT_EQ(delivered_[1].result, "");
  EXPECT_EQ(delivered_[2].result.size(), 300000u);
  const std::string console = Console();
  EXPECT_NE(console.find("Growing http buffer to 262144 bytes\n"), std::string::npos) << console;
  EXPECT_NE(console.find("HTTP request " + std::to_string(int(tooBig)) +
                         " failed: the response is larger than 300000 bytes\n"),
            std::string::npos)
      << console;
}

TEST_F(HttpClient, OtherCallersQueueRequestsWithTheirOwnCompletion) {
  // A request made through HttpGet with its own completion, cleanup and user pointer instead of
  // the built-in's event map.
  struct Seen {
    int32_t id = -1, status = 0;
    std::string body;
    bool cleaned = false;
  } seen;
  const int32_t id = HttpGet(
      server_->Url("/hello").c_str(),
      [](HTTP_REQ_CONTEXT* r, void* user, int32_t* map) -> int32_t {
        auto* s = static_cast<Seen*>(user);
        s->id = r->id;
        s->status = r->status;
        // The completion reads the response from the request context, and a map index of -1 means
        // no map goes with the event.
        s->body.assign(reinterpret_cast<const char*>(r->data), static_cast<size_t>(r->dataLength));
        *map = -1;
        // The number returned here is the event number fireEvent receives, as checked below.
        return 60;
      },
      [](HTTP_REQ_CONTEXT* r) { static_cast<Seen*>(r->userData)->cleaned = true; }, &seen);
  HttpCompletionHooks hooks;
  int fired = 0;
  // A lambda without captures converts to the hook's function pointer, so the counter is reached
  // through a static pointer.
  static int* firedCount;
  firedCount = &fired;
  hooks.fireEvent = [](int32_t number) {
    EXPECT_EQ(number, 60);
    ++*firedCount;
  };
  // The wait ends when the cleanup callback runs, which happens after the completion; fired == 1
  // shows the event went out exactly once.
  EXPECT_TRUE(WaitUntil([&] { return seen.cleaned; },
                        [&] {
                          HttpPoll();
                          HttpRequest_RunCompletions(hooks);
                        }));
  EXPECT_EQ(seen.id, id);
  EXPECT_EQ(seen.status, 200);
  EXPECT_EQ(seen.body, "hello world");
  EXPECT_EQ(fired, 1);
}

}  // namespace
