// Where a game's files live: everything a game writes goes to the per-user
// save area (HOME/.config/<game name>/), the game's own read-only files lie in
// the bundle folder "assets/" beside the program.
//
// Every file name that comes from a game passes through LoadSave_SavePath or
// LoadSave_BundlePath, and those are the one place that keeps names inside
// their folder: a name that is absolute (outside the save area), that has a
// ".." component or a control character, or whose mapped path would not fit,
// maps to the empty text, which every file operation treats as a failure
// (nothing is opened or created).
#pragma once

#include <cstdint>

// The game's name from the game data file; the loader stores a copy here
// (memory-manager text). The save-area folder is named after it.
extern char* g_GameName;

// The save-area prefix ("HOME/.config/<name>/"), built and created on first
// use once HOME and the game's name are known; the empty text until then.
const char* GetSavePrePend();
// Forgets the built prefix so that it is built again (tests, new roots).
void LoadSave_ResetSavePrePend();
// The constant "assets/".
const char* GetBundlePrePend();
// The text of working_directory ("assets"), cut from the front of names.
const char* LoadSave_WorkingDirectory();

// Both write the mapped path into buffer (of `size` bytes; 2048 is usual) and
// answer true, or write the empty text and answer false for a null name or a
// name that is refused (see above).
bool LoadSave_BundlePath(char* buffer, int size, const char* name);
bool LoadSave_SavePath(char* buffer, int size, const char* name);

// True when the mapped path names a regular file that opens for reading.
bool LoadSave_BundleFileExists(const char* name);
bool LoadSave_SaveFileExists(const char* name);
// Save area, else bundle.
bool FileExists(const char* name);

// The whole file in a new zero-filled memory-manager block (1 byte for an
// empty file) with its size through outSize; null when it cannot be read.
// After a short read the size is the number of bytes really read.
void* LoadSave_ReadBundleFile(const char* name, int* outSize);
void* LoadSave_ReadSaveFile(const char* name, int* outSize);
void* LoadSave_ReadFile(const char* path, int* outSize);

// Writes the bytes to the save-area path of name, creating missing parent
// folders. 1 when every byte was written, else 0.
int LoadSave_WriteSaveFile(const char* name, const void* data, int length);
// The same write to a path used unchanged (no mapping, no folders); prints
// the C library's error with the prefix "_WriteFile" when it cannot create it.
int _WriteFile(const char* path, const void* data, int length);
