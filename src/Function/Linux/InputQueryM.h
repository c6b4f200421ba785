// The front-ends of the dialog window's boxes: they prepare the edit
// buffers, open the box with the right completion and hand the answer on,
// either to the caller of a modal box or to the asynchronous dialog request
// whose box is on screen.
#pragma once

#include <cstdint>
#include <string>

// The answer buffer: the edit buffer of the asynchronous input box, the
// user-name buffer of the login box, and the text handed to a completion.
// The password buffer is the login box's second edit buffer.
constexpr int32_t kInputQueryBufferSize = 2050;
extern char g_InputQueryAnswer[kInputQueryBufferSize];
extern char g_InputQueryPassword[kInputQueryBufferSize];
// The code that closed the last modal box; kept when a box opens.
extern int32_t g_InputQueryResult;

// Modal input box: the default is offered (cut to 2049 characters); the
// answer is the text the box held when it closed, whichever button closed
// it.  True when OK closed it.  Without a display no box opens: the answer
// is the default and the result that of the last modal box.
bool InputQuery_String(const char* caption, const char* prompt, const char* defaultText, std::string* answer);
// Modal question: 1 for YES, 0 for NO (or a close).
int32_t InputQuery_Question(const char* caption, const char* text);

// The boxes of the asynchronous dialog requests; the request's id is kept
// for the completion.
void InputQuery_StringAsync(const char* caption, const char* prompt, const char* defaultText, int32_t id);
void InputQuery_QuestionAsync(const char* caption, const char* text, int32_t id);
void InputQuery_MessageAsync(const char* caption, const char* text, int32_t id);
void InputQuery_LoginAsync(const char* userName, const char* password, int32_t id);

// Completions: the modal result, and the answers of the asynchronous boxes.
void InputQuery_StoreResult(int code);
void InputQuery_StringDone(int code);
void InputQuery_QuestionDone(int code);
void InputQuery_MessageDone(int code);
void InputQuery_LoginDone(int code);
