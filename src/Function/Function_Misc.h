// The Misc group: event, external-call, code-execution, variable and date
// built-ins, debug message output, and the platform's own handlers for the
// window handle, program priority, application title and clipboard.
#pragma once

#include "Code/Code_Function.h"

// InitMiscFunctions is declared in Function/Function_Services.h.

// Writes the text and a line feed to the message console.
void ShowDebugMessage(const char* text);

void F_WindowHandle(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_SetProgramPriority(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_SetApplicationTitle(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_ClipboardHasText(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_ClipboardSetText(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_ClipboardGetText(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
