// The asynchronous request queue.  Every asynchronous operation a game
// starts (an HTTP request, an asynchronous dialog, a cloud or online request)
// is one HTTP_REQ_CONTEXT on the list g_HttpRequests.  The built-in that
// starts it answers the record's id at once; the service doing the work marks
// it complete later (state 7); once per step the run loop hands each
// completed record to its process callback (which builds the async_load map
// and names the event), then to its cleanup callback, and deletes it.
#pragma once

#include <cstdint>

class HTTP_REQ_CONTEXT;

// Called once on completion: fills *mapIndex with the result map's index
// and answers an event number (above 59: that asynchronous event fires).
typedef int32_t (*HttpProcessCallback)(HTTP_REQ_CONTEXT* request, void* userData, int32_t* mapIndex);
// Called once on completion, after the process callback.
typedef void (*HttpCleanupCallback)(HTTP_REQ_CONTEXT* request);

constexpr int32_t HTTP_REQ_STATE_STARTED = 1;
constexpr int32_t HTTP_REQ_STATE_COMPLETE = 7;

class HTTP_REQ_CONTEXT {
 public:
  // Takes the next id and goes to the front of g_HttpRequests.  The receive
  // buffer is bufferSize bytes of 0xFF from the C heap (none for 0 or less).
  HTTP_REQ_CONTEXT(const char* url, int32_t bufferSize, HttpProcessCallback process, HttpCleanupCallback cleanup,
                   void* userData);
  // Frees the data and the URL; whoever deletes a record unlinks it first.
  virtual ~HTTP_REQ_CONTEXT();
  HTTP_REQ_CONTEXT(const HTTP_REQ_CONTEXT&) = delete;
  HTTP_REQ_CONTEXT& operator=(const HTTP_REQ_CONTEXT&) = delete;

  HTTP_REQ_CONTEXT* next = nullptr;
  bool active = true;
  int32_t state = HTTP_REQ_STATE_STARTED;
  HttpProcessCallback process = nullptr;
  HttpCleanupCallback cleanup = nullptr;
  void* userData = nullptr;
  char* url = nullptr;  // memory-manager copy, or null
  int32_t id = 0;
  int32_t status = 200;
  uint8_t* data = nullptr;  // C heap
  int32_t bufferSize = 0;
  int32_t dataLength = 0;
};

extern HTTP_REQ_CONTEXT* g_HttpRequests;
// The next id; shared by every kind of request and never reset.
extern int32_t g_HttpRequestNextId;

// The record with that id on the list, or null.
HTTP_REQ_CONTEXT* HttpRequest_Find(int32_t id);
// Marks a record complete with its status and, when data is not null, its
// result (a C-heap block that the record takes over, replacing its buffer).
// False when no record has that id.
bool HttpRequest_Complete(int32_t id, int32_t status, uint8_t* data, int32_t dataLength);
// Takes a record off the list (without deleting it); false when absent.
bool HttpRequest_Unlink(HTTP_REQ_CONTEXT* request);

// What the completion pass needs of the run loop: the async_load index it
// sets, the dispatch of an asynchronous event, and the destruction of an
// event's map.
struct HttpCompletionHooks {
  int32_t* asyncLoad = nullptr;
  void (*fireEvent)(int32_t eventNumber) = nullptr;
  void (*destroyMap)(int32_t mapIndex) = nullptr;
};

// One completion pass: every active record in state 7, nearest the front of
// the list (the newest) first, until none is left.  Answers how many were
// completed.
int32_t HttpRequest_RunCompletions(const HttpCompletionHooks& hooks);

// Deletes every record (tests, process end).
void HttpRequest_FreeAll();
