// Asynchronous dialog requests: creation, the queue of dialogs waiting for
// the window, completion and the answer maps.
#include "Function/Function_DialogRequest.h"

#include <cstdlib>
#include <cstring>

#include "Function/Function_String.h"
#include "Function/Linux/InputQueryM.h"
#include "Graphics_API/Linux/WindowM.h"
#include "Run/Run_Async.h"

// Create pushes each new request onto this head, so the tail is the oldest request and the one
// whose dialog is on screen; ShowNext walks to the tail to find it.
DIALOG_REQ_CONTEXT* g_PendingDialogs = nullptr;
int32_t g_DialogRequestId = 0;

namespace {

// strdup makes a C-heap copy, which the destructor releases with std::free; a null text stays
// null.
char* CopyText(const char* text) { return text != nullptr ? strdup(text) : nullptr; }

// With no data the answer reads as the empty text, so callers can test answer[0] and parse it
// without a null check.
const char* Answer(const HTTP_REQ_CONTEXT* request) {
  return request->data != nullptr ? reinterpret_cast<const char*>(request->data) : "";
}

// Each kind other than input, question and message, an unknown value included, opens the login
// dialog.
void Show(const DIALOG_REQ_CONTEXT* r) {
  switch (r->kind) {
    case DIALOG_KIND_INPUT: InputQuery_StringAsync(r->caption, r->text, r->defaultText, r->id); break;
    case DIALOG_KIND_QUESTION: InputQuery_QuestionAsync(r->caption, r->text, r->id); break;
    case DIALOG_KIND_MESSAGE: InputQuery_MessageAsync(r->caption, r->text, r->id); break;
    default: InputQuery_LoginAsync(r->caption, r->text, r->id); break;
  }
}

// After a request has been answered: it leaves the queue and the oldest
// request still waiting is shown.
void ShowNext(int32_t processedId) {
  // Walking by the address of each link unlinks the head and inner nodes alike; the request leaves
  // the queue here but is not deleted.
  for (DIALOG_REQ_CONTEXT** link = &g_PendingDialogs; *link != nullptr; link = &(*link)->pendingNext) {
    if ((*link)->id == processedId) {
      DIALOG_REQ_CONTEXT* done = *link;
      *link = done->pendingNext;
      done->pendingNext = nullptr;
      break;
    }
  }
  // The tail is the oldest request still waiting, because Create adds at the head; an empty queue
  // shows nothing.
  DIALOG_REQ_CONTEXT* oldest = g_PendingDialogs;
  if (oldest == nullptr) return;
  while (oldest->pendingNext != nullptr) oldest = oldest->pendingNext;
  Show(oldest);
}

// The caller has already built the map from the answer the request still holds, since arguments
// are evaluated first; then the queue moves on and the event number is returned.
int32_t Finish(HTTP_REQ_CONTEXT* request, int32_t* mapIndex, int32_t map) {
  *mapIndex = map;
  ShowNext(request->id);
  return kDialogAsyncEvent;
}

// Serves both the input and the question dialogs: the answer is stored as text under result and
// parsed as a real under value, and status is 1 only for a non-empty answer.
int32_t InputResult(HTTP_REQ_CONTEXT* request, void*, int32_t* mapIndex) {
  const char* answer = Answer(request);
  const double value = String_ParseRealC(answer, nullptr);
  return Finish(request, mapIndex,
                CreateDsMap({{"id", static_cast<double>(request->id), nullptr},
                             {"result", 0.0, answer},
                             {"value", value, nullptr},
                             {"status", answer[0] != '\0' ? 1.0 : 0.0, nullptr}}));
}

int32_t MessageResult(HTTP_REQ_CONTEXT* request, void*, int32_t* mapIndex) {
  return Finish(request, mapIndex,
                CreateDsMap({{"id", static_cast<double>(request->id), nullptr}, {"status", 1.0, nullptr}}));
}

// CompleteLogin leaves dataLength at the user name's length and bufferSize at the whole text plus
// one; for a six-character text holding bob, a separator and pw with userLength 3, at is 4, below
// 7, so the password is pw, while with no separator at equals bufferSize and the password is
// empty.
int32_t LoginResult(HTTP_REQ_CONTEXT* request, void*, int32_t* mapIndex) {
  const char* userName = Answer(request);
  // The password follows the user name's terminator when the answer has one.
  const int32_t at = request->dataLength + 1;
  const char* password = request->data != nullptr && at < request->bufferSize ? userName + at : "";
  return Finish(request, mapIndex,
                CreateDsMap({{"id", static_cast<double>(request->id), nullptr},
                             {"username", 0.0, userName},
                             {"password", 0.0, password},
                             {"status", userName[0] != '\0' ? 1.0 : 0.0, nullptr}}));
}

// Only when the queue was empty does the dialog open at once; otherwise it waits until ShowNext
// reaches it.
int32_t Create(int32_t kind, HttpProcessCallback process, const char* caption, const char* text,
               const char* defaultText) {
  Platform_BeforeModalDialog();
  DIALOG_REQ_CONTEXT* request = new DIALOG_REQ_CONTEXT(kind, process, caption, text, defaultText);
  const bool firstInLine = g_PendingDialogs == nullptr;
  request->pendingNext = g_PendingDialogs;
  g_PendingDialogs = request;
  const int32_t id = request->id;
  if (firstInLine) Show(request);
  return id;
}

DIALOG_REQ_CONTEXT* FindPending(int32_t id) {
  for (DIALOG_REQ_CONTEXT* r = g_PendingDialogs; r != nullptr; r = r->pendingNext)
    if (r->id == id) return r;
  return nullptr;
}

// Takes ownership of answer; the old buffer is freed only when it is a different pointer, so
// handing in the buffer already held does not free it.
void TakeAnswer(DIALOG_REQ_CONTEXT* request, int32_t status, char* answer, int32_t size, int32_t received) {
  request->state = HTTP_REQ_STATE_COMPLETE;
  request->status = status;
  if (request->data != reinterpret_cast<uint8_t*>(answer)) std::free(request->data);
  request->data = reinterpret_cast<uint8_t*>(answer);
  request->bufferSize = size;
  request->dataLength = received;
}

}  // namespace

DIALOG_REQ_CONTEXT::DIALOG_REQ_CONTEXT(int32_t kind_, HttpProcessCallback process, const char* caption_,
                                       const char* text_, const char* defaultText_)
    : HTTP_REQ_CONTEXT(nullptr, 0, process, nullptr, nullptr),
      caption(CopyText(caption_)),
      text(CopyText(text_)),
      defaultText(CopyText(defaultText_)),
      kind(kind_) {}

// Unlinking here keeps a deleted waiting request from leaving a dangling link in the queue.
DIALOG_REQ_CONTEXT::~DIALOG_REQ_CONTEXT() {
  for (DIALOG_REQ_CONTEXT** link = &g_PendingDialogs; *link != nullptr; link = &(*link)->pendingNext) {
    if (*link == this) {
      *link = pendingNext;
      break;
    }
  }
  std::free(caption);
  std::free(text);
  std::free(defaultText);
}

int32_t DialogRequest_GetString(const char* caption, const char* text, const char* defaultText) {
  return Create(DIALOG_KIND_INPUT, InputResult, caption, text, defaultText);
}

int32_t DialogRequest_ShowQuestion(const char* caption, const char* text) {
  return Create(DIALOG_KIND_QUESTION, InputResult, caption, text, nullptr);
}

int32_t DialogRequest_ShowMessage(const char* caption, const char* text) {
  return Create(DIALOG_KIND_MESSAGE, MessageResult, caption, text, nullptr);
}

int32_t DialogRequest_GetLogin(const char* userName, const char* password) {
  return Create(DIALOG_KIND_LOGIN, LoginResult, userName, password, nullptr);
}

// size counts the terminator and is stored as both buffer size and length: for abc both are 4; an
// unknown id or a null answer just frees the answer.
void DialogRequest_Complete(int32_t id, int32_t status, char* answer) {
  DIALOG_REQ_CONTEXT* request = FindPending(id);
  if (request == nullptr || answer == nullptr) {
    std::free(answer);
    return;
  }
  const int32_t size = static_cast<int32_t>(std::strlen(answer)) + 1;
  TakeAnswer(request, status, answer, size, size);
}

void DialogRequest_CompleteLogin(int32_t id, int32_t userLength, char* joined) {
  DIALOG_REQ_CONTEXT* request = FindPending(id);
  if (request == nullptr || joined == nullptr) {
    std::free(joined);
    return;
  }
  const int32_t length = static_cast<int32_t>(std::strlen(joined));
  // A negative or too large user length makes the whole text the user name, and the write below
  // then lands on the existing terminator.
  if (userLength < 0 || userLength > length) userLength = length;
  joined[userLength] = '\0';  // over the separator
  TakeAnswer(request, userLength + 1, joined, length + 1, userLength);
}
