// Font resource built-ins (rows only until the font table is here).
#include "Function/Function_Resource.h"

void Resource_AddFontFunctions() {
  static const ResourceRow kRows[] = {
      {"font_exists", F_ResourceNothing, 1},
      {"font_name", F_ResourceNothing, 1},
      {"font_get_name", F_ResourceNothing, 1},
      {"font_get_fontname", F_ResourceNothing, 1},
      {"font_get_size", F_ResourceNothing, 1},
      {"font_get_bold", F_ResourceNothing, 1},
      {"font_get_italic", F_ResourceNothing, 1},
      {"font_get_first", F_ResourceNothing, 1},
      {"font_get_last", F_ResourceNothing, 1},
      {"font_add", F_ResourceNothing, 6},
      {"font_replace", F_ResourceNothing, 7},
      {"font_add_sprite", F_ResourceNothing, 4},
      {"font_add_sprite_ext", F_ResourceNothing, 4},
      {"font_replace_sprite", F_ResourceNothing, 5},
      {"font_replace_sprite_ext", F_ResourceNothing, 5},
      {"font_delete", F_ResourceNothing, 1},
  };
  Resource_AddRows(kRows);
}
