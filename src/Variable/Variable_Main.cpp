/*
 * Fills and serves the built-in variable registry, routes instance and target variable access, and
 * owns the global list with one "declared global" byte per user name. Built-in ids are row
 * positions, so Variable_BuiltIn_Init must register the two fixed name tables in order before any
 * built-in id is used. Handlers passed to Variable_BuiltIn_Provide are kept by name, so they reach
 * their rows whether they arrive before or after Init. Instance lookups go through a replaceable
 * seam; the default seam knows no instances. The global accessors create the list on first use,
 * and Variable_Init and Variable_Free reset it.
 */
#include "Variable/Variable_Main.h"

#include <cstring>
#include <map>
#include <string>

#include "Linux/DialogWindowM.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Variable/Code_Variable.h"
#include "Variable/Variable_Class.h"

VariableEntry g_BuiltinVariables[kMaxBuiltinVariables];
int32_t g_BuiltinVariableCount = 0;
CVariableList* g_GlobalVariables = nullptr;
cARRAY_STRUCTURE g_GlobalDefined = {0, nullptr};

namespace {

// The instance table and the global table, in registration order.
const char* const kInstanceVariables[] = {
    "x", "y", "xprevious", "yprevious", "xstart", "ystart", "hspeed", "vspeed", "direction", "speed",
    "friction", "gravity", "gravity_direction", "object_index", "id", "alarm", "solid", "visible",
    "persistent", "depth", "bbox_left", "bbox_right", "bbox_top", "bbox_bottom", "sprite_index",
    "image_index", "image_single", "image_number", "sprite_width", "sprite_height", "sprite_xoffset",
    "sprite_yoffset", "image_xscale", "image_yscale", "image_angle", "image_alpha", "image_blend",
    "image_speed", "mask_index", "path_index", "path_position", "path_positionprevious", "path_speed",
    "path_scale", "path_orientation", "path_endaction", "timeline_index", "timeline_position",
    "timeline_speed", "timeline_running", "timeline_loop", "async_load", "phy_rotation", "phy_position_x",
    "phy_position_y", "phy_angular_velocity", "phy_linear_velocity_x", "phy_linear_velocity_y",
    "phy_speed_x", "phy_speed_y", "phy_bullet", "phy_fixed_rotation", "phy_active", "phy_mass",
    "phy_inertia", "phy_com_x", "phy_com_y", "phy_dynamic", "phy_kinematic", "phy_sleeping",
    "phy_collision_points", "phy_collision_x", "phy_collision_y", "phy_col_normal_x", "phy_col_normal_y",
    "display_aa", "delta_time", "webgl_enabled",
};
// These counts fix the ids: x is row 0, and argument_relative, the first global name, is row 78.
static_assert(sizeof(kInstanceVariables) / sizeof(kInstanceVariables[0]) == 78);

const char* const kGlobalVariables[] = {
    "argument_relative", "argument", "argument0", "argument1", "argument2", "argument3", "argument4",
    "argument5", "argument6", "argument7", "argument8", "argument9", "argument10", "argument11",
    "argument12", "argument13", "argument14", "argument15", "argument_count", "debug_mode", "room",
    "room_first", "room_last", "transition_kind", "transition_steps", "score", "lives", "health",
    "game_id", "game_guid", "working_directory", "temp_directory", "program_directory", "instance_count",
    "instance_id", "room_width", "room_height", "room_caption", "room_speed", "room_persistent",
    "background_color", "background_showcolor", "background_visible", "background_foreground",
    "background_index", "background_x", "background_y", "background_width", "background_height",
    "background_htiled", "background_vtiled", "background_xscale", "background_yscale",
    "background_hspeed", "background_vspeed", "background_blend", "background_alpha", "view_enabled",
    "view_current", "view_visible", "view_xview", "view_yview", "view_wview", "view_hview", "view_xport",
    "view_yport", "view_wport", "view_hport", "view_angle", "view_hborder", "view_vborder", "view_hspeed",
    "view_vspeed", "view_object", "view_surface_id", "mouse_x", "mouse_y", "mouse_button",
    "mouse_lastbutton", "keyboard_key", "keyboard_lastkey", "keyboard_lastchar", "keyboard_string",
    "cursor_sprite", "show_score", "show_lives", "show_health", "caption_score", "caption_lives",
    "caption_health", "fps", "current_time", "current_year", "current_month", "current_day",
    "current_weekday", "current_hour", "current_minute", "current_second", "event_type", "event_number",
    "event_object", "event_action", "secure_mode", "error_occurred", "error_last",
};
// The two tables fill rows 0 to 183, which leaves 316 of the 500 rows for the platform group.
static_assert(sizeof(kGlobalVariables) / sizeof(kGlobalVariables[0]) == 106);

// Stand-in getter for a name whose subsystem has not provided handlers.
bool GV_NotProvided(CInstance*, int32_t, CValue* out) {
  // Reads succeed with real 0, so a name with no handler never makes a read fail.
  out->Free();
  out->kind = VALUE_REAL;
  out->val = 0.0;
  return true;
}

struct Handlers {
  VariableGetter getter;
  VariableSetter setter;
  int32_t field;
};
std::map<std::string, Handlers>& Provided() {
  static std::map<std::string, Handlers> provided;
  return provided;
}

void RegisterName(const char* name) {
  auto it = Provided().find(name);
  if (it != Provided().end()) {
    Variable_BuiltIn_Add(name, it->second.getter, it->second.setter, it->second.setter != nullptr);
    // Add always resets field to -1, so the provided field is written afterwards onto the row just
    // appended.
    g_BuiltinVariables[g_BuiltinVariableCount - 1].field = it->second.field;
  } else
    Variable_BuiltIn_Add(name, GV_NotProvided, nullptr, false);
}

CVariableList* NoList(CInstance*) { return nullptr; }
void NoTargets(int32_t, bool (*)(CInstance*, void*), void*) {}
// With the default seam no instance has a list and no target visits anything, so every instance
// access to a user variable fails.
const VariableInstanceSeam kNoInstances = {NoList, NoTargets};
const VariableInstanceSeam* g_Seam = &kNoInstances;

// The flag bytes cover ids 100000 to 109999 at first and grow in steps of 1000.
constexpr int32_t kGlobalDefinedStart = 10000;
constexpr int32_t kGlobalDefinedGrowth = 1000;

}  // namespace

void (*g_VariableShowErrorDialog)(const char* text) = ShowErrorDialog;

// ---------------------------------------------------------------------------
// Registry

void Variable_BuiltIn_Add(const char* name, VariableGetter getter, VariableSetter setter, bool settable) {
  // A full registry shows the dialog and adds no row.
  if (g_BuiltinVariableCount >= kMaxBuiltinVariables) {
    g_VariableShowErrorDialog("INTERNAL ERROR: Adding too many variables");
    return;
  }
  VariableEntry& row = g_BuiltinVariables[g_BuiltinVariableCount];
  if (row.name != nullptr) MemoryManager::Free(row.name);
  // A null name is stored as empty text.
  size_t len = strlen(name != nullptr ? name : "");
  row.name = static_cast<char*>(MEM_ALLOC(static_cast<int>(len + 1), false));
  memcpy(row.name, name != nullptr ? name : "", len + 1);
  row.getter = getter != nullptr ? getter : GV_NotProvided;
  row.setter = setter;
  // A row is settable only when the flag is set and a setter is present.
  row.settable = (settable && setter != nullptr) ? 1 : 0;
  row.field = -1;
  ++g_BuiltinVariableCount;
}

void (*g_VariablePlatformGroup)() = nullptr;

void Variable_BuiltIn_Init() {
  // Every row is reset, not just the counted ones.
  for (VariableEntry& row : g_BuiltinVariables) {
    if (row.name != nullptr) MemoryManager::Free(row.name);
    row = VariableEntry{nullptr, nullptr, nullptr, 0, -1};
  }
  g_BuiltinVariableCount = 0;
  for (const char* name : kInstanceVariables) RegisterName(name);
  for (const char* name : kGlobalVariables) RegisterName(name);
  // The platform group, when installed, registers last, so its rows follow row 183.
  if (g_VariablePlatformGroup != nullptr) g_VariablePlatformGroup();
}

void Variable_BuiltIn_Provide(const char* name, VariableGetter getter, VariableSetter setter, int32_t field) {
  if (name == nullptr) return;
  // Without a getter the row reads through GV_NotProvided, so no field is kept.
  if (getter == nullptr) field = -1;
  // The handlers are stored even for a name not yet registered, so a later Init picks them up; a
  // second Provide for the same name replaces the first.
  Provided()[name] = Handlers{getter, setter, field};
  // A row that already exists is updated in place, and here settable follows the setter alone.
  int32_t row = Variable_BuiltIn_Find(name);
  if (row >= 0) {
    g_BuiltinVariables[row].getter = getter != nullptr ? getter : GV_NotProvided;
    g_BuiltinVariables[row].setter = setter;
    g_BuiltinVariables[row].settable = setter != nullptr ? 1 : 0;
    g_BuiltinVariables[row].field = field;
  }
}

int32_t Variable_BuiltIn_Find(const char* name) {
  if (name == nullptr) return -1;
  for (int32_t i = 0; i < g_BuiltinVariableCount; ++i)
    if (strcmp(g_BuiltinVariables[i].name, name) == 0) return i;
  return -1;
}

const char* Variable_BuiltIn_Name(int32_t index) {
  if (index < 0 || index >= g_BuiltinVariableCount) return "<unknown built-in variable>";
  return g_BuiltinVariables[index].name;
}

// ---------------------------------------------------------------------------
// Access

void Variable_SetInstanceSeam(const VariableInstanceSeam* seam) { g_Seam = seam != nullptr ? seam : &kNoInstances; }
const VariableInstanceSeam* Variable_GetInstanceSeam() { return g_Seam; }

bool Variable_GetInstance(CInstance* instance, int32_t id, int32_t arrayIndex, CValue* out) {
  // Every id below 10000 goes to the built-in half, which fails for ids at or above the registered
  // count.
  if (id < kBuiltinVariableLimit) return Variable_GetBuiltin(instance, id, arrayIndex, out);
  CVariableList* list = instance != nullptr ? g_Seam->ownVariables(instance) : nullptr;
  // Without an instance or a list, the access fails and out is left untouched.
  if (list == nullptr) return false;
  return list->GetValue(id, arrayIndex, out);
}

bool Variable_SetInstance(CInstance* instance, int32_t id, int32_t arrayIndex, const CValue* value) {
  if (id < kBuiltinVariableLimit) return Variable_SetBuiltin(instance, id, arrayIndex, value);
  CVariableList* list = instance != nullptr ? g_Seam->ownVariables(instance) : nullptr;
  if (list == nullptr) return false;
  // The store counts as done even for a negative index, which shows only in g_VariableIndexError.
  list->SetValue(id, arrayIndex, value);
  return true;
}

namespace {

struct GetContext {
  int32_t id;
  int32_t arrayIndex;
  CValue* out;
  bool found;
  bool result;
};

// Returning false stops the walk after the first instance; found tells a target with no instances
// apart from a failed read.
bool GetFirst(CInstance* instance, void* context) {
  GetContext* c = static_cast<GetContext*>(context);
  c->found = true;
  c->result = Variable_GetInstance(instance, c->id, c->arrayIndex, c->out);
  return false;
}

struct SetContext {
  int32_t id;
  int32_t arrayIndex;
  const CValue* value;
  bool result;
};

// The walk writes every target, and result keeps only the outcome for the last instance.
bool SetEach(CInstance* instance, void* context) {
  SetContext* c = static_cast<SetContext*>(context);
  c->result = Variable_SetInstance(instance, c->id, c->arrayIndex, c->value);
  return true;
}

}  // namespace

bool Variable_GetForTarget(int32_t target, int32_t id, int32_t arrayIndex, CValue* out) {
  // Negative targets other than -3 are refused before the seam is asked.
  if (target < 0 && target != -3) return false;
  GetContext c{id, arrayIndex, out, false, false};
  g_Seam->forEachTarget(target, GetFirst, &c);
  return c.found && c.result;
}

bool Variable_SetForTarget(int32_t target, int32_t id, int32_t arrayIndex, const CValue* value) {
  if (target < 0 && target != -3) return false;
  // result starts true, so a target that names no instance reports success.
  SetContext c{id, arrayIndex, value, true};
  g_Seam->forEachTarget(target, SetEach, &c);
  return c.result;
}

// ---------------------------------------------------------------------------
// Globals

void Variable_Init() {
  // Deleting the old list releases its values, and the flags restart at zero.
  delete g_GlobalVariables;
  g_GlobalVariables = new CVariableList();
  if (g_GlobalDefined.elements != nullptr) MemoryManager::Free(g_GlobalDefined.elements);
  g_GlobalDefined.elements = static_cast<uint8_t*>(MEM_ALLOC(kGlobalDefinedStart, true));
  g_GlobalDefined.count = kGlobalDefinedStart;
}

void Variable_DefineGlobal(int32_t id) {
  if (id < kUserVariableBase) return;
  int32_t index = id - kUserVariableBase;
  if (index >= g_GlobalDefined.count) {
    int64_t count = g_GlobalDefined.count;
    while (index >= count) count += kGlobalDefinedGrowth;
    uint8_t* grown = static_cast<uint8_t*>(MEM_ALLOC(static_cast<int>(count), true));
    if (g_GlobalDefined.elements != nullptr) {
      memcpy(grown, g_GlobalDefined.elements, static_cast<size_t>(g_GlobalDefined.count));
      MemoryManager::Free(g_GlobalDefined.elements);
    }
    g_GlobalDefined.elements = grown;
    g_GlobalDefined.count = static_cast<int32_t>(count);
  }
  g_GlobalDefined.elements[index] = 1;
  if (g_GlobalVariables == nullptr) g_GlobalVariables = new CVariableList();
  // Define makes a missing global real 0, so a declared global can be read without failing.
  g_GlobalVariables->Define(id);
}

bool Variable_GetGlobal(int32_t id, int32_t arrayIndex, CValue* out) {
  // The list is made on first use, so access before Variable_Init works, though no name is flagged
  // global yet.
  if (g_GlobalVariables == nullptr) g_GlobalVariables = new CVariableList();
  return g_GlobalVariables->GetValue(id, arrayIndex, out);
}

void Variable_SetGlobal(int32_t id, int32_t arrayIndex, const CValue* value) {
  if (g_GlobalVariables == nullptr) g_GlobalVariables = new CVariableList();
  g_GlobalVariables->SetValue(id, arrayIndex, value);
}

void Variable_Free() {
  // Provided handlers stay in their map, so a later Variable_BuiltIn_Init attaches them again.
  for (VariableEntry& row : g_BuiltinVariables) {
    if (row.name != nullptr) MemoryManager::Free(row.name);
    row = VariableEntry{nullptr, nullptr, nullptr, 0, -1};
  }
  g_BuiltinVariableCount = 0;
  delete g_GlobalVariables;
  g_GlobalVariables = nullptr;
  if (g_GlobalDefined.elements != nullptr) MemoryManager::Free(g_GlobalDefined.elements);
  g_GlobalDefined.elements = nullptr;
  g_GlobalDefined.count = 0;
}
