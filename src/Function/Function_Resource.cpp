// The resource group's registration and the rows that every family shares.
#include "Function/Function_Resource.h"

#include "Function/Function_Services.h"
#include "Platform/Console.h"

void F_ResourceNothing(CValue& result, CInstance*, CInstance*, int, CValue*) { result.SetReal(0.0); }

void F_ResourceUnsupported(CValue& result, CInstance*, CInstance*, int, CValue*) {
  g_Console.Output("unsupported function\n");
  result.SetReal(-1.0);
}

// 177 rows: sprites (with font_set_cache_size), backgrounds, sounds, fonts,
// scripts, paths, timelines, objects, rooms and assets.
void InitResourceFunctions() {
  Resource_AddSpriteFunctions();
  Resource_AddBackgroundFunctions();
  Resource_AddSoundFunctions();
  Resource_AddFontFunctions();
  Resource_AddCodeFunctions();
  Resource_AddWorldFunctions();
}
