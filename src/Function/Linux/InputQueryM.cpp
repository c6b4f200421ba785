// Front-ends and completions of the dialog window's boxes.
#include "Function/Linux/InputQueryM.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Function/Function_DialogRequest.h"
#include "Linux/DialogWindowM.h"

char g_InputQueryAnswer[kInputQueryBufferSize];
char g_InputQueryPassword[kInputQueryBufferSize];
int32_t g_InputQueryResult = 0;

namespace {

// The edit buffer of the modal input box.  It is not the answer buffer, so
// that a modal box opened over an asynchronous input or login box leaves
// what the player typed there alone.
char s_ModalEdit[kInputQueryBufferSize];

// Copies text into a buffer of kInputQueryBufferSize bytes, cut to at most
// `limit` characters; null gives the empty text.
void Fill(char* buffer, const char* text, size_t limit) {
  size_t n = text != nullptr ? std::min(std::strlen(text), limit) : 0;
  if (n > 0) std::memcpy(buffer, text, n);
  buffer[n] = '\0';
}

// A C-heap copy of the answer buffer for the request to own.
char* AnswerCopy() { return strdup(g_InputQueryAnswer); }

}  // namespace

void InputQuery_StoreResult(int code) { g_InputQueryResult = code; }

bool InputQuery_String(const char* caption, const char* prompt, const char* defaultText, std::string* answer) {
  Fill(s_ModalEdit, defaultText, kInputQueryBufferSize - 1);
  g_DialogWindow->ShowInput(caption, prompt, s_ModalEdit, InputQuery_StoreResult, true);
  if (answer != nullptr) *answer = s_ModalEdit;
  return g_InputQueryResult != 0;
}

int32_t InputQuery_Question(const char* caption, const char* text) {
  g_DialogWindow->ShowQuestion(caption, text, InputQuery_StoreResult, true);
  return g_InputQueryResult;
}

void InputQuery_StringAsync(const char* caption, const char* prompt, const char* defaultText, int32_t id) {
  Fill(g_InputQueryAnswer, defaultText, kInputQueryBufferSize - 1);
  g_DialogRequestId = id;
  g_DialogWindow->ShowInput(caption, prompt, g_InputQueryAnswer, InputQuery_StringDone, false);
}

void InputQuery_QuestionAsync(const char* caption, const char* text, int32_t id) {
  g_DialogRequestId = id;
  g_DialogWindow->ShowQuestion(caption, text, InputQuery_QuestionDone, false);
}

void InputQuery_MessageAsync(const char* caption, const char* text, int32_t id) {
  g_DialogRequestId = id;
  g_DialogWindow->ShowMessage(caption, text, InputQuery_MessageDone, false);
}

void InputQuery_LoginAsync(const char* userName, const char* password, int32_t id) {
  Fill(g_InputQueryAnswer, userName, 1024);
  Fill(g_InputQueryPassword, password, 1024);
  g_DialogRequestId = id;
  g_DialogWindow->ShowLogin(g_InputQueryAnswer, g_InputQueryPassword, InputQuery_LoginDone);
}

void InputQuery_StringDone(int code) {
  if (code == 0) g_InputQueryAnswer[0] = '\0';
  DialogRequest_Complete(g_DialogRequestId, code != 0 ? 1 : 0, AnswerCopy());
}

void InputQuery_QuestionDone(int code) {
  Fill(g_InputQueryAnswer, code != 0 ? "1" : "", 1);
  DialogRequest_Complete(g_DialogRequestId, code != 0 ? 1 : 0, AnswerCopy());
}

// A message box closed by the window manager completes too (with an empty
// answer): otherwise its request would stay pending and every dialog queued
// behind it would never be shown.
void InputQuery_MessageDone(int code) {
  Fill(g_InputQueryAnswer, code != 0 ? "OK" : "", 2);
  DialogRequest_Complete(g_DialogRequestId, code != 0 ? 1 : 0, AnswerCopy());
}

// The user name, a separator and the password, the password cut so that
// the whole stays within 1024 bytes with its terminator.
void InputQuery_LoginDone(int code) {
  if (code == 0) {
    g_InputQueryAnswer[0] = '\0';
    g_InputQueryPassword[0] = '\0';
  }
  const size_t userLength = std::strlen(g_InputQueryAnswer);
  const size_t room = userLength < 1022 ? 1022 - userLength : 0;
  const size_t passwordLength = std::min(std::strlen(g_InputQueryPassword), room);
  g_InputQueryAnswer[userLength] = '#';
  std::memcpy(g_InputQueryAnswer + userLength + 1, g_InputQueryPassword, passwordLength);
  g_InputQueryAnswer[userLength + 1 + passwordLength] = '\0';
  DialogRequest_CompleteLogin(g_DialogRequestId, static_cast<int32_t>(userLength), AnswerCopy());
}
