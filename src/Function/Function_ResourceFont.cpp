// Font resource built-ins: queries, fonts named after system fonts (drawn
// with an empty glyph page on this platform) and fonts made from sprites,
// replaced in place or deleted.
#include <string>

#include "Base/UTF8.h"
#include "Code/Code_Error.h"
#include "Font/Font_Main.h"
#include "Function/Function_Resource.h"
#include "Graphics/Graphics_Services.h"

namespace {

// The messages of the rows shared with the other families.
constexpr char kDeleteMissing[] = "Trying to delete non-existing font.";

CFontBL* FontArg(int argc, const CValue* args) {
  const int32_t index = ArgInt(argc, args, 0);
  return Font_Exists(index) ? Font_Get(index) : nullptr;
}

void F_FontGetFontname(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  const CFontBL* font = FontArg(argc, args);
  const char* name = font != nullptr ? font->GetName() : nullptr;
  result.SetString(name != nullptr ? name : "");
}

// A setting of the font, -1 without one.
template <int32_t (*Read)(const CFontBL&)>
void F_FontQuery(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  const CFontBL* font = FontArg(argc, args);
  result.SetReal(font != nullptr ? Read(*font) : -1);
}
int32_t Size(const CFontBL& f) { return f.GetSize(); }
int32_t Bold(const CFontBL& f) { return f.GetBold() ? 1 : 0; }
int32_t Italic(const CFontBL& f) { return f.GetItalic() ? 1 : 0; }
int32_t First(const CFontBL& f) { return f.GetFirst(); }
int32_t Last(const CFontBL& f) { return f.GetLast(); }

// (name, size, bold, italic, first, last)
void F_FontAdd(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(Font_Add(ArgText(argc, args, 0), ArgInt(argc, args, 1), ArgFlag(argc, args, 2),
                          ArgFlag(argc, args, 3), ArgInt(argc, args, 4), ArgInt(argc, args, 5)));
}

bool FontExistsOrReport(int32_t index) {
  if (Font_Exists(index)) return true;
  Error_ReportRunTime("Trying to replace non-existing font.", false);
  return false;
}

// (ind, name, size, bold, italic, first, last)
void F_FontReplace(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  const int32_t index = ArgInt(argc, args, 0);
  if (!FontExistsOrReport(index)) return;
  Font_Replace(index, ArgText(argc, args, 1), ArgInt(argc, args, 2), ArgFlag(argc, args, 3), ArgFlag(argc, args, 4),
               ArgInt(argc, args, 5), ArgInt(argc, args, 6));
  result.SetReal(1.0);
}

// The characters of a font made from the sprite's frames through the code
// table: frame i takes entry first + i.  The table has 256 entries, so the
// characters stop at entry 255 (later frames get none).
std::string CodeTableCharacters(int32_t sprite, int32_t first) {
  const int32_t frames = Sprite_GetFrameCount(sprite);
  std::string text;
  for (int32_t i = 0; i < frames; ++i) {
    const int64_t entry = static_cast<int64_t>(first) + i;
    if (entry < 0) continue;
    if (entry > 255) break;
    char buffer[4] = {};
    char* at = buffer;
    UTF8_Encode(&at, Font_CodePage(entry));
    text.append(buffer, static_cast<size_t>(at - buffer));
  }
  return text;
}

bool SpriteExistsOrReport(int32_t sprite, const char* message) {
  if (Sprite_Exists(sprite)) return true;
  Error_ReportRunTime(message, false);
  return false;
}

// (spr, first, prop, sep)
void F_FontAddSprite(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  const int32_t sprite = ArgInt(argc, args, 0);
  if (!SpriteExistsOrReport(sprite, "Trying to create font from non-existing sprite.")) return;
  const std::string characters = CodeTableCharacters(sprite, ArgInt(argc, args, 1));
  result.SetReal(Font_AddSpriteExt(sprite, characters.c_str(), ArgFlag(argc, args, 2), ArgInt(argc, args, 3)));
}

// (spr, string_map, prop, sep)
void F_FontAddSpriteExt(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  const int32_t sprite = ArgInt(argc, args, 0);
  if (!SpriteExistsOrReport(sprite, "Trying to create font from non-existing sprite.")) return;
  const char* characters = ArgText(argc, args, 1);
  result.SetReal(Font_AddSpriteExt(sprite, characters != nullptr ? characters : "", ArgFlag(argc, args, 2),
                                   ArgInt(argc, args, 3)));
}

// (ind, spr, first or string_map, prop, sep)
template <bool Ext>
void F_FontReplaceSprite(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  const int32_t index = ArgInt(argc, args, 0);
  if (!FontExistsOrReport(index)) return;
  const int32_t sprite = ArgInt(argc, args, 1);
  if (!SpriteExistsOrReport(sprite, "Trying to replace font from non-existing sprite.")) return;
  const bool proportional = ArgFlag(argc, args, 3);
  const int32_t separation = ArgInt(argc, args, 4);
  if (Ext) {
    const char* characters = ArgText(argc, args, 2);
    Font_ReplaceSpriteExt(index, sprite, characters != nullptr ? characters : "", proportional, separation);
  } else {
    Font_ReplaceSprite(index, sprite, ArgInt(argc, args, 2), proportional, separation);
  }
  result.SetReal(1.0);
}

}  // namespace

void Resource_AddFontFunctions() {
  static const ResourceRow kRows[] = {
      {"font_exists", F_ResourceExists<Font_Exists>, 1},
      {"font_name", F_ResourceName<Font_GetName>, 1},
      {"font_get_name", F_ResourceName<Font_GetName>, 1},
      {"font_get_fontname", F_FontGetFontname, 1},
      {"font_get_size", F_FontQuery<Size>, 1},
      {"font_get_bold", F_FontQuery<Bold>, 1},
      {"font_get_italic", F_FontQuery<Italic>, 1},
      {"font_get_first", F_FontQuery<First>, 1},
      {"font_get_last", F_FontQuery<Last>, 1},
      {"font_add", F_FontAdd, 6},
      {"font_replace", F_FontReplace, 7},
      {"font_add_sprite", F_FontAddSprite, 4},
      {"font_add_sprite_ext", F_FontAddSpriteExt, 4},
      {"font_replace_sprite", F_FontReplaceSprite<false>, 5},
      {"font_replace_sprite_ext", F_FontReplaceSprite<true>, 5},
      {"font_delete", F_ResourceDelete<Font_Exists, Font_Delete, kDeleteMissing>, 1},
  };
  Resource_AddRows(kRows);
}
