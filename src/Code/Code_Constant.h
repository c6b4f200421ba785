// The constant table: names that code text resolves, before variables, to a
// fixed value.  Resources are looked up first (their index), then the named
// constants, newest row first, so a game constant hides a built-in one of
// the same name.
#pragma once

#include <cstdint>

#include "Support/Code_Value.h"

// The resource kinds whose names are constants, in the order the compiler
// asks them.  Each subsystem that owns a kind installs its name lookup
// (index or -1) at its initialisation; a kind without a lookup knows no
// names.
enum ConstantResourceKind : int32_t {
  eCRK_Object = 0,
  eCRK_Sprite,
  eCRK_Sound,
  eCRK_Audio,
  eCRK_Background,
  eCRK_Path,
  eCRK_Font,
  eCRK_TimeLine,
  eCRK_Script,
  eCRK_Room,
  eCRK_Count
};
typedef int32_t (*ConstantResourceFinder)(const char* name);
extern ConstantResourceFinder g_ConstantResourceFinders[eCRK_Count];

void Code_Constant_Add(const char* name, const CValue& value);
void Code_Constant_AddReal(const char* name, double value);
void Code_Constant_AddString(const char* name, const char* value);

// The compiler's lookup: resources in their order, then the table, newest
// row first, exact names.  On success *out holds the value.
bool Code_Constant_Find(const char* name, CValue* out);
// The newest row whose name equals name ignoring ASCII case (no resources).
const CValue* Code_Constant_FindNoCase(const char* name);

// Defines one constant of the game from its name and value texts.  An
// invalid name shows "Constant name <name>  is not valid." and fails.
bool Code_Constant_Define(const char* nameText, const char* valueText);
// Compiles text as an expression and evaluates it for a temporary instance
// (at 0, 0 with id 0 and object 0, outside the object lists), made and
// deleted by these hooks, which the instance subsystem installs.
class CInstance;
extern CInstance* (*g_ConstantMakeInstance)();
extern void (*g_ConstantFreeInstance)(CInstance* instance);
bool Code_Constant_Evaluate(const char* text, CValue* out);

// The game's constants as the options chunk lists them; Code_Constant_Prepare
// defines them in order and stops at the first failure.
struct ConstantDefinition {
  const char* name;
  const char* value;
};
extern const ConstantDefinition* g_GameConstants;
extern int32_t g_GameConstantCount;
bool Code_Constant_Prepare();

// Shows a bad constant name's message: the modal error dialog by default
// (tests replace it); set to null, the message goes to the console.
extern void (*g_ConstantErrorDialog)(const char* message);

// Registers the built-in constants (the calling-convention pair only while
// g_SteamEnabled is clear), then the platform-services group's through
// g_ConstantPlatformGroup, which that group installs when its code starts.
void Code_Constant_Init();
extern void (*g_ConstantPlatformGroup)();
void Code_Constant_Free();
int32_t Code_Constant_Count();
