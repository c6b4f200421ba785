// Entry points of the extension packages that the chunk loader, start-up,
// game start and end, the compiler and both interpreters use.  Extension
// function i has the callable id 500000 + i.
#pragma once

#include <cstdint>

class CCode;
class CInstance;
class GameImage;
struct CValue;

// Installs the packages into the layers below: the interpreters' extension
// calls (Code/Code_Function.h) and the world's extension hooks (the chunk
// load, preparing, the init and final functions: Run/Run_Game.h).
// Start-up calls it before the game loads.
void Extension_InstallHooks();

// Loads the packages from the EXTN chunk (body offset and length in the game
// image); false, after a "Bad game data" line, for a malformed chunk.  The
// compiler and the function binding find the packages' functions from then
// on.
bool Extension_Load(uint32_t body, uint32_t size, const GameImage& image);
// Prepares the packages (constants, library definitions, script-coded
// functions compiled); false fails the start-up.
bool Extension_Prepare();
// Runs each file's initialisation function at game start; false (after a
// fatal error) stops the game start before the first room.
bool Extension_RunInitFunctions();
// Runs each file's finalisation function at game end; true makes the game
// end reset the cursor.
bool Extension_RunFinalFunctions();

// The id of the function of that name (the first package that has it wins);
// -1 when none.
int32_t Extension_FindFunction(const char* name);
// Its argument count (negative: any number); -100 when no function has the id.
int32_t Extension_GetArgCount(int32_t id);
// Its name; null when no function has the id.
const char* Extension_GetFunctionName(int32_t id);
// Whether the function is script-coded and compiled, and its code (null for
// a library function or an id without a function).
bool Extension_IsScript(int32_t id);
CCode* Extension_GetCode(int32_t id);

// The virtual machine's call: a library function is called through the
// external-call table (the result preset to the real 0) and the answer is
// true; false, the result untouched, for an id outside the table or a
// script-coded function.
bool Extension_CallExternal(int32_t id, int32_t argc, CValue* args, CValue* result);
// The tree interpreter's call: a library function as above; a script-coded
// one runs with the arguments in the sixteen argument slots (saved before,
// restored after).  False when it cannot run or its code fails (the error
// text then names the function).
bool Extension_CallScript(int32_t id, CInstance* self, CInstance* other, int32_t argc, CValue* args,
                          CValue* result);
