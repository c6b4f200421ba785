// The HTTP client over the transfer library's multi interface: one easy
// handle under one multi handle, made for the first request after an idle
// time and cleaned up when the queue runs empty.
#include <curl/curl.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Networking/Http_Client.h"
#include "Networking/Networking_Services.h"
#include "Platform/Console.h"

HttpSettings g_HttpSettings;

namespace {

bool g_CurlReady = false;
CURLM* g_Multi = nullptr;
CURL* g_Easy = nullptr;
// The header list of POST requests: "Expect:" with no value keeps libcurl
// from asking for "100-continue" before a large body and then waiting up
// to a second for a server that never answers that.
curl_slist* g_PostHeaders = nullptr;
HTTP_REQ_CONTEXT_LINUX* g_Active = nullptr;

void CleanupHandles() {
  if (g_Multi != nullptr && g_Easy != nullptr && g_Active != nullptr) curl_multi_remove_handle(g_Multi, g_Easy);
  if (g_Easy != nullptr) curl_easy_cleanup(g_Easy);
  if (g_Multi != nullptr) curl_multi_cleanup(g_Multi);
  curl_slist_free_all(g_PostHeaders);
  g_Easy = nullptr;
  g_Multi = nullptr;
  g_PostHeaders = nullptr;
}

// The oldest request still waiting: the last queued one on the list, which
// runs newest first.
HTTP_REQ_CONTEXT_LINUX* OldestQueued() {
  HTTP_REQ_CONTEXT_LINUX* found = nullptr;
  for (HTTP_REQ_CONTEXT* r = g_HttpRequests; r != nullptr; r = r->next) {
    if (!r->active || (r->state != HTTP_REQ_STATE_QUEUED_POST && r->state != HTTP_REQ_STATE_QUEUED_GET)) continue;
    if (auto* http = dynamic_cast<HTTP_REQ_CONTEXT_LINUX*>(r)) found = http;
  }
  return found;
}

int32_t Queue(HTTP_REQ_CONTEXT_LINUX* request) {
  if (g_Active == nullptr)
    HttpStartRequest(request);
  else
    request->state = request->post ? HTTP_REQ_STATE_QUEUED_POST : HTTP_REQ_STATE_QUEUED_GET;
  return request->id;
}

// Starts the oldest waiting request; one that cannot start is complete at
// once and the next one is tried.  With none left the handles go.
void StartNext() {
  while (HTTP_REQ_CONTEXT_LINUX* next = OldestQueued()) {
    HttpStartRequest(next);
    if (g_Active != nullptr) return;
  }
  CleanupHandles();
}

long ClampedMs(int32_t ms) { return ms > 0 ? ms : 1; }

}  // namespace

HTTP_REQ_CONTEXT_LINUX::HTTP_REQ_CONTEXT_LINUX(const char* url_, const char* body, bool post_,
                                               HttpProcessCallback process_, HttpCleanupCallback cleanup_,
                                               void* userData_)
    : HTTP_REQ_CONTEXT(url_, kHttpReceiveBufferSize, process_, cleanup_, userData_), post(post_) {
  if (!post) return;
  // The whole body goes out, however long it is.
  size_t length = body != nullptr ? std::strlen(body) : 0;
  if (length > static_cast<size_t>(INT32_MAX)) length = 0;
  postBody = static_cast<char*>(std::malloc(length + 1));
  if (postBody == nullptr) return;
  if (length > 0) std::memcpy(postBody, body, length);
  postBody[length] = '\0';
  postLength = static_cast<int32_t>(length);
}

HTTP_REQ_CONTEXT_LINUX::~HTTP_REQ_CONTEXT_LINUX() {
  if (g_Active == this) {
    // Deleted while its transfer runs (tests, exit): the handle lets go of it.
    if (g_Multi != nullptr && g_Easy != nullptr) curl_multi_remove_handle(g_Multi, g_Easy);
    g_Active = nullptr;
  }
  std::free(postBody);
}

int32_t HttpGet(const char* url, HttpProcessCallback process, HttpCleanupCallback cleanup, void* userData) {
  return Queue(new HTTP_REQ_CONTEXT_LINUX(url, nullptr, false, process, cleanup, userData));
}

int32_t HttpPost(const char* url, const char* body, HttpProcessCallback process, HttpCleanupCallback cleanup,
                 void* userData) {
  return Queue(new HTTP_REQ_CONTEXT_LINUX(url, body, true, process, cleanup, userData));
}

HTTP_REQ_CONTEXT_LINUX* Http_ActiveRequest() { return g_Active; }

void HttpStartRequest(HTTP_REQ_CONTEXT_LINUX* request) {
  if (!g_CurlReady) {
    curl_global_init(CURL_GLOBAL_ALL);
    g_CurlReady = true;
  }
  if (g_Multi == nullptr) {
    g_Multi = curl_multi_init();
    g_Easy = curl_easy_init();
  }
  if (g_Multi == nullptr || g_Easy == nullptr || request->url == nullptr ||
      (request->post && request->postBody == nullptr)) {
    g_Console.Output("Error starting http request\n");
    request->status = 0;
    request->state = HTTP_REQ_STATE_COMPLETE;
    CleanupHandles();
    return;
  }

  // Each request sets every option it needs on a fresh handle state (the
  // connection cache stays), so nothing of an earlier request carries over.
  curl_easy_reset(g_Easy);
  curl_easy_setopt(g_Easy, CURLOPT_URL, request->url);
  curl_easy_setopt(g_Easy, CURLOPT_WRITEFUNCTION, HttpWriteCallback);
  curl_easy_setopt(g_Easy, CURLOPT_WRITEDATA, static_cast<void*>(request));
  curl_easy_setopt(g_Easy, CURLOPT_USERAGENT, "libcurl-agent/1.0");
  curl_easy_setopt(g_Easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(g_Easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(g_Easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(g_Easy, CURLOPT_CONNECTTIMEOUT_MS, ClampedMs(g_HttpSettings.connectTimeoutMs));
  curl_easy_setopt(g_Easy, CURLOPT_TIMEOUT_MS, ClampedMs(g_HttpSettings.timeoutMs));
  if (request->post) {
    curl_easy_setopt(g_Easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request->postLength));
    curl_easy_setopt(g_Easy, CURLOPT_COPYPOSTFIELDS, request->postBody);
    if (g_PostHeaders == nullptr) g_PostHeaders = curl_slist_append(nullptr, "Expect:");
    curl_easy_setopt(g_Easy, CURLOPT_HTTPHEADER, g_PostHeaders);
  } else {
    curl_easy_setopt(g_Easy, CURLOPT_HTTPGET, 1L);
  }
  curl_multi_add_handle(g_Multi, g_Easy);
  request->state = HTTP_REQ_STATE_STARTED;
  g_Active = request;
}

size_t HttpWriteCallback(char* bytes, size_t size, size_t count, void* data) {
  auto* request = static_cast<HTTP_REQ_CONTEXT_LINUX*>(data);
  if (size != 0 && count > SIZE_MAX / size) return 0;
  const size_t n = size * count;
  const int64_t total = static_cast<int64_t>(request->dataLength) + static_cast<int64_t>(n);
  int64_t limit = g_HttpSettings.maxResponseBytes;
  // The buffer grows past the data by one receive buffer; it stays int32.
  const int64_t most = INT32_MAX - 2 * int64_t(kHttpReceiveBufferSize);
  if (limit > most) limit = most;
  if (request->tooLarge || total > limit) {
    // Answering fewer bytes than given ends the transfer.
    request->tooLarge = true;
    return 0;
  }
  if (total >= request->bufferSize) {
    const int64_t grown = total + kHttpReceiveBufferSize;
    auto* bigger = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(grown)));
    if (bigger == nullptr) return 0;
    if (request->data != nullptr && request->dataLength > 0)
      std::memcpy(bigger, request->data, static_cast<size_t>(request->dataLength));
    std::free(request->data);
    request->data = bigger;
    request->bufferSize = static_cast<int32_t>(grown);
    g_Console.Output("Growing http buffer to %d bytes\n", request->bufferSize);
  }
  if (n > 0) std::memcpy(request->data + request->dataLength, bytes, n);
  request->dataLength = static_cast<int32_t>(total);
  return n;
}

void HttpPoll() {
  if (g_Active == nullptr || g_Multi == nullptr) return;
  int running = 0;
  curl_multi_perform(g_Multi, &running);
  if (running > 0) return;

  CURLcode outcome = CURLE_OK;
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(g_Multi, &left))
    if (message->msg == CURLMSG_DONE) outcome = message->data.result;
  long code = 0;
  curl_easy_getinfo(g_Easy, CURLINFO_RESPONSE_CODE, &code);
  curl_multi_remove_handle(g_Multi, g_Easy);

  HTTP_REQ_CONTEXT_LINUX* done = g_Active;
  g_Active = nullptr;
  done->status = static_cast<int32_t>(code);
  if (done->tooLarge) {
    // A cut-off response is no response: nothing of it reaches the game.
    g_Console.Output("HTTP request %d failed: the response is larger than %lld bytes\n", done->id,
                     static_cast<long long>(g_HttpSettings.maxResponseBytes));
    done->dataLength = 0;
  } else if (outcome == CURLE_OPERATION_TIMEDOUT) {
    g_Console.Output("HTTP request %d failed: no answer in time\n", done->id);
  }
  done->state = HTTP_REQ_STATE_COMPLETE;

  StartNext();
}

void HttpShutdown() {
  if (!g_CurlReady) return;
  CleanupHandles();
  g_Active = nullptr;
  curl_global_cleanup();
  g_CurlReady = false;
}
