// The HTTP client.  http_get, http_post_string and downloads of images by
// address queue a request here and get its id at once; the transfers run one
// at a time through the transfer library's polling interface, advanced by
// HttpPoll once per step in the asynchronous phase, so no frame ever waits
// for the network.  A finished request is marked complete (state 7) with its
// HTTP status and the bytes received; the step's completion pass then calls
// its callbacks and deletes it.
//
// Only http and https are spoken; certificates are verified; a response may
// not grow past the size limit, and a connection or transfer that takes too
// long is given up, so that one silent server cannot hold back every later
// request.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Support/LoadSaveFOpen_Async.h"

// States of a request waiting behind the active one.
constexpr int32_t HTTP_REQ_STATE_QUEUED_POST = 8;
constexpr int32_t HTTP_REQ_STATE_QUEUED_GET = 9;

// Every request starts with a receive buffer of this many bytes.
constexpr int32_t kHttpReceiveBufferSize = 131072;

class HTTP_REQ_CONTEXT_LINUX : public HTTP_REQ_CONTEXT {
 public:
  // A GET without body, or a POST of body (null: an empty body).
  HTTP_REQ_CONTEXT_LINUX(const char* url, const char* body, bool post, HttpProcessCallback process,
                         HttpCleanupCallback cleanup, void* userData);
  ~HTTP_REQ_CONTEXT_LINUX() override;

  bool post = false;
  char* postBody = nullptr;  // C heap copy of the whole body (POST only)
  int32_t postLength = 0;
  bool tooLarge = false;     // the response passed the size limit
};

// Limits of every transfer; options.ini may change them before the game runs.
struct HttpSettings {
  int64_t maxResponseBytes = 16 * 1024 * 1024;  // bytes a response may hold
  int32_t connectTimeoutMs = 10000;             // to reach the server
  int32_t timeoutMs = 60000;                    // for the whole transfer
};
extern HttpSettings g_HttpSettings;

// Queue a GET or a POST (body copied whole; null sends an empty body).  The
// transfer starts at once when no other is active, else it waits in order.
// Answers the request's id, which the completion sees as request->id; the
// user data stays the caller's, for the cleanup callback to free.
int32_t HttpGet(const char* url, HttpProcessCallback process, HttpCleanupCallback cleanup, void* userData);
int32_t HttpPost(const char* url, const char* body, HttpProcessCallback process, HttpCleanupCallback cleanup,
                 void* userData);

// Hands a request to the transfer library and makes it the active one.
void HttpStartRequest(HTTP_REQ_CONTEXT_LINUX* request);
// The transfer library's sink for received bytes (data is the request).
size_t HttpWriteCallback(char* bytes, size_t size, size_t count, void* data);

// The request whose transfer runs now, or null.
HTTP_REQ_CONTEXT_LINUX* Http_ActiveRequest();

// HttpPoll and HttpShutdown are declared in Networking/Networking_Services.h.
