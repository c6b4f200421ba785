// The game data file's container and its two passes.
//
// The header pass (LoadGameHeader) runs before the window exists: the
// header chunk, the registration of the built-in functions, the code and
// string chunks and the binding of the variable names.  The chunk pass
// (ProcessGameChunks) hands every chunk to the loader of its area and binds
// the function names.  Both read the image through GameImage; a malformed
// file makes them answer false after a console line that names the problem.
#pragma once

#include <cstdint>
#include <vector>

#include "Code/Code_Code.h"
#include "Support/Runner_GameImage.h"
#include "Support/Support_GameData.h"

class VMStringPool;

// The game data file, the header's values and Loader_Error are in
// Support/Support_GameData.h; the debug side file is kept here for the run.
extern GameImage g_DebugImage;

// One entry per code index, handed to the compiled-code objects.
extern std::vector<CodeEntryInfo> g_CodeEntries;
extern int32_t g_CodeCount;
// The game's string table (borrowed texts of the image), which push.s
// operands index.
extern VMStringPool* g_StringTable;
extern int32_t g_StringCount;

// The texture id of each TXTR image; the TPAG entries themselves live in
// the texture-page registry (Graphics_Texture.h).
extern std::vector<int32_t> g_TextureIds;

// The debug side file's tables, per code index: the file offset of the
// debug-line record (0 none) and the source text (null none).
extern std::vector<uint32_t> g_DebugLineTable;
extern std::vector<const char*> g_DebugSourceTable;
extern std::vector<const char*> g_DebugStrings;

// Set when binding failed and the fatal "Unable to find ..." report has been
// shown: the start then ends without a further message.
extern bool g_LoadFatalShown;

// The header pass; false when the file is malformed or a variable cannot be
// bound.  A FORM length that does not match the file is refused too.
bool LoadGameHeader(GameImage& image);
// The chunk pass; false on an unknown chunk (the walk goes on) or a
// malformed one, or a function that cannot be bound.
bool ProcessGameChunks(GameImage& image);
// Reads the debug side file; a malformed one is logged and ignored.
bool LoadDebugInfo(GameImage& image);

// Every area registers its built-in functions (the order fixes their ids)
// when the header chunk has been read: installed by start-up when its code
// starts.
extern void (*g_LoaderInitFunctions)();

// Readers of the chunks of compiled code (exposed for tests).
bool GEN8_Load(uint32_t body, uint32_t size, const GameImage& image);
bool VARI_Load(uint32_t body, uint32_t size, GameImage& image);
bool FUNC_Load(uint32_t body, uint32_t size, GameImage& image);
bool Code_PatchStrings(const GameImage& image);
bool TXTR_Load(uint32_t body, uint32_t size, const GameImage& image);

// Where the room order lies in the header for a data version: the file
// offset of the count relative to the header body.
uint32_t Loader_RoomOrderOffset(int32_t dataVersion);

// Forgets everything read from the game and debug files (tests, the fuzz
// target); the images themselves are kept.
void Loader_Reset();
