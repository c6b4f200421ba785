// Asynchronous dialog requests: show_message_async, show_question_async,
// get_string_async, get_integer_async and get_login_async do not stop the
// game.  Each makes one request on the asynchronous request list (sharing
// the ids of HTTP requests) and answers its id at once.  Only one dialog is
// on screen at a time: requests wait in a queue and are shown oldest first,
// the next as soon as the previous one's answer has been processed.  The
// answer reaches game code as asynchronous event 63 with a map in
// async_load.
#pragma once

#include <cstdint>

#include "Support/LoadSaveFOpen_Async.h"

enum : int32_t {
  DIALOG_KIND_INPUT = 0,
  DIALOG_KIND_QUESTION = 1,
  DIALOG_KIND_MESSAGE = 2,
  DIALOG_KIND_LOGIN = 3,
};

// The asynchronous event number of dialogs.
constexpr int32_t kDialogAsyncEvent = 63;

class DIALOG_REQ_CONTEXT : public HTTP_REQ_CONTEXT {
 public:
  // Copies the texts (null stays null).  For the login kind the caption
  // holds the user name and the text the password.
  DIALOG_REQ_CONTEXT(int32_t kind, HttpProcessCallback process, const char* caption, const char* text,
                     const char* defaultText);
  // Also leaves the pending list.
  ~DIALOG_REQ_CONTEXT() override;

  DIALOG_REQ_CONTEXT* pendingNext = nullptr;  // the next, older pending request
  char* caption = nullptr;
  char* text = nullptr;
  char* defaultText = nullptr;
  int32_t kind = DIALOG_KIND_INPUT;
};

// The pending requests, newest first; the one on screen is the last.
extern DIALOG_REQ_CONTEXT* g_PendingDialogs;
// The id of the request whose dialog is on screen.
extern int32_t g_DialogRequestId;

// Creation: each answers the new request's id; the dialog is shown at once
// when no other is pending.
int32_t DialogRequest_GetString(const char* caption, const char* text, const char* defaultText);
int32_t DialogRequest_ShowQuestion(const char* caption, const char* text);
int32_t DialogRequest_ShowMessage(const char* caption, const char* text);
int32_t DialogRequest_GetLogin(const char* userName, const char* password);

// Completion by the dialog window: the request with that id takes the
// answer (a C-heap text it then owns) and is done.  An id that names no
// pending dialog request frees the answer and changes nothing.
void DialogRequest_Complete(int32_t id, int32_t status, char* answer);
// The same for a login: `joined` holds the user name (userLength bytes), a
// separator and the password.
void DialogRequest_CompleteLogin(int32_t id, int32_t userLength, char* joined);
