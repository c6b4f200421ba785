// Entry points of the extension packages and the external-call table that
// the chunk loader, start-up, game start and end, the compiler and both
// interpreters use.  Extension function i has the callable id 500000 + i.
#pragma once

#include <cstdint>

class CCode;
class CInstance;
class GameImage;
struct CValue;

// "-ext": while set, external calls do nothing.
extern bool g_NoExternalCalls;

// Loads the packages' records from the EXTN chunk (body offset and length in
// the game image).
bool Extension_Load(uint32_t body, uint32_t size, const GameImage& image);
// Prepares the packages; false fails the start-up.
bool Extension_Prepare();
// Runs each package's initialisation function at game start; false stops
// the game start before the first room.
bool Extension_RunInitFunctions();
// Runs each package's finalisation function at game end; true makes the
// game end reset the cursor.
bool Extension_RunFinalFunctions();

// Index of the extension function with that name over all packages; -1 when
// none.
int32_t Extension_FindFunction(const char* name);
// Its argument count; -100 when no function has that index.
int32_t Extension_GetArgCount(int32_t index);
// Whether the function is defined by code of its package.
bool Extension_IsScript(int32_t index);
// That code; null for library-backed functions.
CCode* Extension_GetCode(int32_t index);
// Runs a function defined by package code with the arguments in the 16
// argument slots (saved before, restored after); false when it cannot run.
bool Extension_CallScript(int32_t index, CInstance* self, CInstance* other, int32_t argc, CValue* args,
                          CValue* result);
// Calls a library-backed function, lets it fill the result and returns 1;
// 0 with the result untouched for a bad index or a function defined by code.
int32_t Extension_CallExternal(int32_t index, int32_t argc, CValue* args, CValue* result);
