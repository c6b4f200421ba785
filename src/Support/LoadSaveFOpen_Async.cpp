// The asynchronous request queue.
#include "Support/LoadSaveFOpen_Async.h"

#include <cstdlib>
#include <cstring>

#include "Platform/MemoryManager.h"

// Head of the singly linked list of records. The constructor pushes each new record here, so the
// list runs from newest to oldest.
HTTP_REQ_CONTEXT* g_HttpRequests = nullptr;
int32_t g_HttpRequestNextId = 0;

HTTP_REQ_CONTEXT::HTTP_REQ_CONTEXT(const char* url_, int32_t bufferSize_, HttpProcessCallback process_,
                                   HttpCleanupCallback cleanup_, void* userData_)
    : process(process_), cleanup(cleanup_), userData(userData_) {
  // A null URL leaves url null. A failed allocation of the copy also leaves it null, and the
  // record is still created and linked.
  if (url_ != nullptr) {
    size_t len = std::strlen(url_);
    url = static_cast<char*>(MEM_ALLOC(static_cast<int>(len + 1), false));
    if (url != nullptr) std::memcpy(url, url_, len + 1);
  }
  // The id is taken before the buffer is allocated, so a record whose buffer fails still uses up
  // an id. Three records in a row get 0, 1 and 2.
  id = g_HttpRequestNextId++;
  if (bufferSize_ > 0) {
    data = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(bufferSize_)));
    if (data != nullptr) {
      // bufferSize is set only after malloc succeeds, so a record never claims bytes it does not
      // hold.
      std::memset(data, 0xFF, static_cast<size_t>(bufferSize_));
      bufferSize = bufferSize_;
    }
  }
  // Linking is the last step, so a record reaches the list only after all its fields are set.
  next = g_HttpRequests;
  g_HttpRequests = this;
}

HTTP_REQ_CONTEXT::~HTTP_REQ_CONTEXT() {
  std::free(data);
  data = nullptr;
  MemoryManager::Free(url);
  url = nullptr;
}

HTTP_REQ_CONTEXT* HttpRequest_Find(int32_t id) {
  for (HTTP_REQ_CONTEXT* r = g_HttpRequests; r != nullptr; r = r->next)
    if (r->id == id) return r;
  return nullptr;
}

bool HttpRequest_Complete(int32_t id, int32_t status, uint8_t* data, int32_t dataLength) {
  HTTP_REQ_CONTEXT* r = HttpRequest_Find(id);
  if (r == nullptr) return false;
  r->state = HTTP_REQ_STATE_COMPLETE;
  r->status = status;
  // Without data, the buffer and both lengths stay as they were. When the result block is the
  // record's own buffer, it is kept rather than freed. A negative dataLength is stored as 0.
  if (data != nullptr) {
    if (data != r->data) std::free(r->data);
    r->data = data;
    r->bufferSize = dataLength > 0 ? dataLength : 0;
    r->dataLength = dataLength > 0 ? dataLength : 0;
  }
  return true;
}

bool HttpRequest_Unlink(HTTP_REQ_CONTEXT* request) {
  // Walks the addresses of the next fields, so removing the head and removing an inner record take
  // the same single step.
  for (HTTP_REQ_CONTEXT** link = &g_HttpRequests; *link != nullptr; link = &(*link)->next) {
    if (*link == request) {
      *link = request->next;
      request->next = nullptr;
      return true;
    }
  }
  return false;
}

int32_t HttpRequest_RunCompletions(const HttpCompletionHooks& hooks) {
  int32_t localIndex = -1;
  int32_t* mapIndex = hooks.asyncLoad != nullptr ? hooks.asyncLoad : &localIndex;
  int32_t done = 0;
  for (;;) {
    // Walk from the head every time: the event code may have started or
    // completed other requests.
    HTTP_REQ_CONTEXT* request = g_HttpRequests;
    // A complete record whose active flag is false stays on the list and is passed over on every
    // pass.
    while (request != nullptr && !(request->active && request->state == HTTP_REQ_STATE_COMPLETE))
      request = request->next;
    if (request == nullptr) break;
    // The record is taken off the list before its callbacks run, so the next walk from the head
    // cannot find it again, whatever the callbacks do to the list.
    HttpRequest_Unlink(request);

    *mapIndex = -1;
    if (request->process != nullptr) {
      int32_t eventNumber = request->process(request, request->userData, mapIndex);
      // An answer of 60 fires event 60, while an answer of 59 or less fires nothing. A map index
      // the callback set is destroyed in either case.
      if (eventNumber > 59 && hooks.fireEvent != nullptr) hooks.fireEvent(eventNumber);
      if (*mapIndex >= 0 && hooks.destroyMap != nullptr) hooks.destroyMap(*mapIndex);
    }
    *mapIndex = -1;
    // cleanup runs even when process is null, and the record is still whole when it runs.
    if (request->cleanup != nullptr) request->cleanup(request);
    delete request;
    ++done;
  }
  return done;
}

// No cleanup callback is called here. Each record's destructor frees only its data and URL.
void HttpRequest_FreeAll() {
  while (g_HttpRequests != nullptr) {
    HTTP_REQ_CONTEXT* r = g_HttpRequests;
    g_HttpRequests = r->next;
    delete r;
  }
}
