// The background table: every background of the running game by index (the
// background index of game code), with its name.  Filled from the BGND
// chunk, grown by additions and backgrounds made at run time, emptied at
// shutdown.  Additions always append; a deleted background leaves an empty
// slot.  Backgrounds made at run time are named "__newbackground" followed
// by their index.
#pragma once

#include <cstdint>

class CBackground;
class GameImage;

bool Background_Load(uint32_t body, uint32_t size, const GameImage& image);
void Background_DeleteAll();
void Background_DeleteBackgrounds();
void Background_InitTextures();
void Background_FreeTextures();
void Background_Shutdown();

int32_t Background_Count();
bool Background_Exists(int index);
// Null out of range; the slot (null when empty) otherwise.
CBackground* Background_Get(int index);
// "<undefined>" out of range or for an empty slot; null for a background
// whose slot lost its name (filled by a replacement after a deletion).
const char* Background_GetName(int index);
int Background_Find(const char* name);

int32_t Background_Add(const char* name, bool transparent, bool smooth, bool preload);
int32_t Background_AddAlpha(const char* name, bool preload);
bool Background_Replace(int32_t index, const char* name, bool transparent, bool smooth, bool preload);
bool Background_ReplaceAlpha(int32_t index, const char* name, bool preload);
int32_t Background_AddEmpty();
bool Background_Delete(int32_t index);
int32_t Background_Duplicate(int32_t index);
bool Background_Assign(int32_t destination, int32_t source);

// The size of a background resource; false when it does not exist.
bool Background_GetSize(int32_t index, int32_t* width, int32_t* height);
