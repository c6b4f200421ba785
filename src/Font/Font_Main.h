// The font table: every font with its index and its name.  Filled from the
// game data file's FONT chunk, grown by the fonts game code adds, changed in
// place by the replace operations and font_delete.  Indices are stable:
// deleting empties a slot and new fonts are always appended.
#pragma once

#include <cstdint>
#include <memory>

#include "Font/Font_Class.h"

class GameImage;

// The FONT chunk: int32 count, count record offsets (0: an empty slot), the
// records, and in the last 512 bytes the code page (256 x uint16, the
// character code of each 8-bit code) that sprite fonts map their frames by.
bool Font_Load(uint32_t body, uint32_t size, const GameImage& image);
void Font_DeleteAll();

int Font_GetCount();
bool Font_Exists(int index);
CFontBL* Font_Get(int index);
// The name, or "<undefined>" for an index without a font.
const char* Font_GetName(int index);
// The first font whose name equals the text (bytes, case counts); -1.
int Font_Find(const char* name);

// Appends a font (owned by the table from here on) named "__newfont" + its
// index; returns the index.
int Font_Append(std::unique_ptr<CFontBL> font);
int Font_Add(const char* family, int size, bool bold, bool italic, int first, int last);
// Frame i of the sprite becomes the character of code-page entry first + i.
int Font_AddSprite(int sprite, int first, bool proportional, int separation);
int Font_AddSpriteExt(int sprite, const char* characters, bool proportional, int separation);
// The replace operations keep the slot's name; false for an index outside
// the table.
bool Font_Replace(int index, const char* family, int size, bool bold, bool italic, int first, int last);
// Frame i becomes the character first + i itself.
bool Font_ReplaceSprite(int index, int sprite, int first, bool proportional, int separation);
bool Font_ReplaceSpriteExt(int index, int sprite, const char* characters, bool proportional, int separation);
// False for an index outside the table or an empty slot.
bool Font_Delete(int index);

void Font_InitTextures();
void Font_FreeTextures();
void Font_Shutdown();

// The character code of an 8-bit code by the loaded code page; an index
// outside 0..255 (or any index before a code page was loaded) gives the
// index itself as a 16-bit code.
uint16_t Font_CodePage(int64_t index);
