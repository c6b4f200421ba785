// Background resource built-ins (rows only until the background table is here).
#include "Function/Function_Resource.h"

void Resource_AddBackgroundFunctions() {
  static const ResourceRow kRows[] = {
      {"background_exists", F_ResourceNothing, 1},
      {"background_name", F_ResourceNothing, 1},
      {"background_get_name", F_ResourceNothing, 1},
      {"background_get_width", F_ResourceNothing, 1},
      {"background_get_height", F_ResourceNothing, 1},
      {"background_get_transparent", F_ResourceNothing, 1},
      {"background_get_smooth", F_ResourceNothing, 1},
      {"background_get_preload", F_ResourceNothing, 1},
      {"background_add", F_ResourceNothing, 3},
      {"background_replace", F_ResourceNothing, 4},
      {"background_create_color", F_ResourceNothing, 3},
      {"background_create_gradient", F_ResourceNothing, 5},
      {"background_create_from_surface", F_ResourceNothing, 7},
      {"background_create_from_screen", F_ResourceNothing, 6},
      {"background_set_alpha_from_background", F_ResourceNothing, 2},
      {"background_add_background", F_ResourceNothing, 1},
      {"background_replace_background", F_ResourceNothing, 2},
      {"background_duplicate", F_ResourceNothing, 1},
      {"background_assign", F_ResourceNothing, 2},
      {"background_delete", F_ResourceNothing, 1},
      {"background_save", F_ResourceNothing, 2},
  };
  Resource_AddRows(kRows);
}
