// The constant table and the built-in constants.
#include "Code/Code_Constant.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Code/Code_Code.h"
#include "IO/IO_Main.h"
#include "Linux/DialogWindowM.h"
#include "Platform/Console.h"
#include "Support/Support_RunOptions.h"

// Sprites, sounds, audio assets, backgrounds and fonts are installed by their
// services when their code starts; the other kinds by their subsystems when
// those initialise.
ConstantResourceFinder g_ConstantResourceFinders[eCRK_Count] = {
    nullptr,  // objects
    nullptr,  // sprites
    nullptr,  // sounds of the sound table
    nullptr,  // audio assets, by their name up to the extension
    nullptr,  // backgrounds
    nullptr,  // paths
    nullptr,  // fonts
    nullptr,  // timelines
    nullptr,  // scripts
    nullptr,  // rooms
};
// Define reports a bad name through this dialog; when it is null, the message goes to the debug
// console.
void (*g_ConstantErrorDialog)(const char* message) = ShowErrorDialog;
// Both hooks must be set for Code_Constant_Evaluate to run a text that does not fold to a
// constant.
CInstance* (*g_ConstantMakeInstance)() = nullptr;
void (*g_ConstantFreeInstance)(CInstance* instance) = nullptr;
// The game's own definitions, read by Code_Constant_Prepare; a count of 0 defines none.
const ConstantDefinition* g_GameConstants = nullptr;
int32_t g_GameConstantCount = 0;

namespace {

struct ConstantRow {
  std::string name;
  CValue value;
};
// Rows in the order they were added. Lookups scan from the back, so a later row shadows an earlier
// one of the same name: a game constant named c_red added after the built-ins is the one found.
std::vector<ConstantRow> g_Constants;
// Gives each evaluated text a distinct compile name: Constant.0, Constant.1 and so on.
int32_t g_ConstantEvaluateCounter = 0;

struct BuiltInConstant {
  const char* name;
  double value;
};

// The built-in constants in registration order.  The calling-convention
// pair is registered separately (see Code_Constant_Init).
const BuiltInConstant kBuiltInsBeforeDll[] = {
    // Instance prefixes and truth values.  pi is the single-precision value
    // widened to a double.
    {"self", -1}, {"other", -2}, {"all", -3}, {"noone", -4}, {"global", -5}, {"local", -7},
    {"true", 1}, {"false", 0}, {"pi", 3.1415927410125732},
    // Primitive kinds.
    {"pr_pointlist", 1}, {"pr_linelist", 2}, {"pr_linestrip", 3}, {"pr_trianglelist", 4},
    {"pr_trianglestrip", 5}, {"pr_trianglefan", 6},
    // Colours, 0xBBGGRR.
    {"c_aqua", 0xFFFF00}, {"c_black", 0x000000}, {"c_blue", 0xFF0000}, {"c_dkgray", 0x404040},
    {"c_fuchsia", 0xFF00FF}, {"c_gray", 0x808080}, {"c_green", 0x008000}, {"c_lime", 0x00FF00},
    {"c_ltgray", 0xC0C0C0}, {"c_maroon", 0x000080}, {"c_navy", 0x800000}, {"c_olive", 0x008080},
    {"c_purple", 0x800080}, {"c_red", 0x0000FF}, {"c_silver", 0xC0C0C0}, {"c_teal", 0x808000},
    {"c_white", 0xFFFFFF}, {"c_yellow", 0x00FFFF}, {"c_orange", 0x40A0FF},
    // Blend modes and factors.
    {"bm_normal", 0}, {"bm_add", 1}, {"bm_max", 2}, {"bm_subtract", 3}, {"bm_zero", 1}, {"bm_one", 2},
    {"bm_src_color", 3}, {"bm_inv_src_color", 4}, {"bm_src_alpha", 5}, {"bm_inv_src_alpha", 6},
    {"bm_dest_alpha", 7}, {"bm_inv_dest_alpha", 8}, {"bm_dest_color", 9}, {"bm_inv_dest_color", 10},
    {"bm_src_alpha_sat", 11},
    // Sound effects.
    {"se_none", 0}, {"se_chorus", 1}, {"se_echo", 2}, {"se_flanger", 4}, {"se_gargle", 8},
    {"se_reverb", 16}, {"se_compressor", 32}, {"se_equalizer", 64},
    // Text alignment.
    {"fa_left", 0}, {"fa_center", 1}, {"fa_right", 2}, {"fa_top", 0}, {"fa_middle", 1}, {"fa_bottom", 2},
    // Mouse buttons.
    {"mb_any", -1}, {"mb_none", 0}, {"mb_left", 1}, {"mb_right", 2}, {"mb_middle", 3},
    // Virtual keys.
    {"vk_nokey", 0}, {"vk_anykey", 1}, {"vk_enter", 13}, {"vk_return", 13}, {"vk_shift", 16},
    {"vk_control", 17}, {"vk_alt", 18}, {"vk_escape", 27}, {"vk_space", 32}, {"vk_backspace", 8},
    {"vk_tab", 9}, {"vk_pause", 19}, {"vk_printscreen", 44}, {"vk_left", 37}, {"vk_right", 39},
    {"vk_up", 38}, {"vk_down", 40}, {"vk_home", 36}, {"vk_end", 35}, {"vk_delete", 46},
    {"vk_insert", 45}, {"vk_pageup", 33}, {"vk_pagedown", 34}, {"vk_f1", 112}, {"vk_f2", 113},
    {"vk_f3", 114}, {"vk_f4", 115}, {"vk_f5", 116}, {"vk_f6", 117}, {"vk_f7", 118}, {"vk_f8", 119},
    {"vk_f9", 120}, {"vk_f10", 121}, {"vk_f11", 128}, {"vk_f12", 129}, {"vk_numpad0", 96},
    {"vk_numpad1", 97}, {"vk_numpad2", 98}, {"vk_numpad3", 99}, {"vk_numpad4", 100},
    {"vk_numpad5", 101}, {"vk_numpad6", 102}, {"vk_numpad7", 103}, {"vk_numpad8", 104},
    {"vk_numpad9", 105}, {"vk_divide", 111}, {"vk_multiply", 106}, {"vk_subtract", 109},
    {"vk_add", 107}, {"vk_decimal", 110}, {"vk_lshift", 160}, {"vk_lcontrol", 162},
    {"vk_lalt", 164}, {"vk_rshift", 161}, {"vk_rcontrol", 163}, {"vk_ralt", 165},
    // Gamepad buttons and axes.
    {"gp_face1", 32769}, {"gp_face2", 32770}, {"gp_face3", 32771}, {"gp_face4", 32772},
    {"gp_shoulderl", 32773}, {"gp_shoulderr", 32774}, {"gp_shoulderlb", 32775},
    {"gp_shoulderrb", 32776}, {"gp_select", 32777}, {"gp_start", 32778}, {"gp_stickl", 32779},
    {"gp_stickr", 32780}, {"gp_padu", 32781}, {"gp_padd", 32782}, {"gp_padl", 32783},
    {"gp_padr", 32784}, {"gp_axislh", 32785}, {"gp_axislv", 32786}, {"gp_axisrh", 32787},
    {"gp_axisrv", 32788},
    // Event types.
    {"ev_create", 0}, {"ev_destroy", 1}, {"ev_step", 3}, {"ev_alarm", 2}, {"ev_keyboard", 5},
    {"ev_mouse", 6}, {"ev_collision", 4}, {"ev_other", 7}, {"ev_draw", 8}, {"ev_keypress", 9},
    {"ev_keyrelease", 10},
    // Mouse event numbers.
    {"ev_left_button", 0}, {"ev_right_button", 1}, {"ev_middle_button", 2}, {"ev_no_button", 3},
    {"ev_left_press", 4}, {"ev_right_press", 5}, {"ev_middle_press", 6}, {"ev_left_release", 7},
    {"ev_right_release", 8}, {"ev_middle_release", 9}, {"ev_mouse_enter", 10},
    {"ev_mouse_leave", 11}, {"ev_global_press", 12}, {"ev_global_release", 13},
    {"ev_global_left_button", 50}, {"ev_global_right_button", 51}, {"ev_global_middle_button", 52},
    {"ev_global_left_press", 53}, {"ev_global_right_press", 54}, {"ev_global_middle_press", 55},
    {"ev_global_left_release", 56}, {"ev_global_right_release", 57},
    {"ev_global_middle_release", 58}, {"ev_mouse_wheel_up", 60}, {"ev_mouse_wheel_down", 61},
    // Joystick event numbers.
    {"ev_joystick1_left", 16}, {"ev_joystick1_right", 17}, {"ev_joystick1_up", 18},
    {"ev_joystick1_down", 19}, {"ev_joystick1_button1", 21}, {"ev_joystick1_button2", 22},
    {"ev_joystick1_button3", 23}, {"ev_joystick1_button4", 24}, {"ev_joystick1_button5", 25},
    {"ev_joystick1_button6", 26}, {"ev_joystick1_button7", 27}, {"ev_joystick1_button8", 28},
    {"ev_joystick2_left", 31}, {"ev_joystick2_right", 32}, {"ev_joystick2_up", 33},
    {"ev_joystick2_down", 34}, {"ev_joystick2_button1", 36}, {"ev_joystick2_button2", 37},
    {"ev_joystick2_button3", 38}, {"ev_joystick2_button4", 39}, {"ev_joystick2_button5", 40},
    {"ev_joystick2_button6", 41}, {"ev_joystick2_button7", 42}, {"ev_joystick2_button8", 43},
    // Other event numbers.
    {"ev_outside", 0}, {"ev_boundary", 1}, {"ev_game_start", 2}, {"ev_game_end", 3},
    {"ev_room_start", 4}, {"ev_room_end", 5}, {"ev_no_more_lives", 6}, {"ev_animation_end", 7},
    {"ev_end_of_path", 8}, {"ev_no_more_health", 9}, {"ev_user0", 10}, {"ev_user1", 11},
    {"ev_user2", 12}, {"ev_user3", 13}, {"ev_user4", 14}, {"ev_user5", 15}, {"ev_user6", 16},
    {"ev_user7", 17}, {"ev_user8", 18}, {"ev_user9", 19}, {"ev_user10", 20}, {"ev_user11", 21},
    {"ev_user12", 22}, {"ev_user13", 23}, {"ev_user14", 24}, {"ev_user15", 25},
    {"ev_close_button", 30},
    // Step and draw event numbers.
    {"ev_step_normal", 0}, {"ev_step_begin", 1}, {"ev_step_end", 2}, {"ev_gui", 64},
    // Value types.
    {"ty_real", 0}, {"ty_string", 1},
};

// Kept apart because Code_Constant_Init adds this pair only when g_SteamEnabled is false.
const BuiltInConstant kDllConstants[] = {{"dll_cdecl", 0}, {"dll_stdcall", 1}};

const BuiltInConstant kBuiltInsAfterDll[] = {
    // File attributes.
    {"fa_readonly", 1}, {"fa_hidden", 2}, {"fa_sysfile", 4}, {"fa_volumeid", 8},
    {"fa_directory", 16}, {"fa_archive", 32},
    // Cursors.
    {"cr_default", 0}, {"cr_none", -1}, {"cr_arrow", -2}, {"cr_cross", -3}, {"cr_beam", -4},
    {"cr_size_nesw", -6}, {"cr_size_ns", -7}, {"cr_size_nwse", -8}, {"cr_size_we", -9},
    {"cr_uparrow", -10}, {"cr_hourglass", -11}, {"cr_drag", -12}, {"cr_nodrop", -13},
    {"cr_hsplit", -14}, {"cr_vsplit", -15}, {"cr_multidrag", -16}, {"cr_sqlwait", -17},
    {"cr_no", -18}, {"cr_appstart", -19}, {"cr_help", -20}, {"cr_handpoint", -21},
    {"cr_size_all", -22},
    // Particle shapes.
    {"pt_shape_pixel", 0}, {"pt_shape_disk", 1}, {"pt_shape_square", 2}, {"pt_shape_line", 3},
    {"pt_shape_star", 4}, {"pt_shape_circle", 5}, {"pt_shape_ring", 6}, {"pt_shape_sphere", 7},
    {"pt_shape_flare", 8}, {"pt_shape_spark", 9}, {"pt_shape_explosion", 10},
    {"pt_shape_cloud", 11}, {"pt_shape_smoke", 12}, {"pt_shape_snow", 13},
    // Particle system settings.
    {"ps_distr_linear", 0}, {"ps_distr_gaussian", 1}, {"ps_distr_invgaussian", 2},
    {"ps_shape_rectangle", 0}, {"ps_shape_ellipse", 1}, {"ps_shape_diamond", 2},
    {"ps_shape_line", 3}, {"ps_force_constant", 0}, {"ps_force_linear", 1},
    {"ps_force_quadratic", 2}, {"ps_deflect_vertical", 0}, {"ps_deflect_horizontal", 1},
    {"ps_change_all", 0}, {"ps_change_shape", 1}, {"ps_change_motion", 2},
    // Effects.
    {"ef_explosion", 0}, {"ef_ring", 1}, {"ef_ellipse", 2}, {"ef_firework", 3}, {"ef_smoke", 4},
    {"ef_smokeup", 5}, {"ef_star", 6}, {"ef_spark", 7}, {"ef_flare", 8}, {"ef_cloud", 9},
    {"ef_rain", 10}, {"ef_snow", 11},
    // Display orientation.
    {"display_landscape", 0}, {"display_portrait", 1},
    // Physics joint properties and debug drawing flags.
    {"phy_joint_anchor_1_x", 0}, {"phy_joint_anchor_1_y", 1}, {"phy_joint_anchor_2_x", 2},
    {"phy_joint_anchor_2_y", 3}, {"phy_joint_reaction_force_x", 4},
    {"phy_joint_reaction_force_y", 5}, {"phy_joint_reaction_torque", 6}, {"phy_joint_angle", 8},
    {"phy_joint_motor_speed", 7}, {"phy_joint_motor_torque", 9},
    {"phy_joint_max_motor_torque", 10}, {"phy_joint_translation", 11}, {"phy_joint_speed", 12},
    {"phy_joint_motor_force", 13}, {"phy_joint_max_motor_force", 14}, {"phy_joint_length_1", 15},
    {"phy_joint_length_2", 16}, {"phy_joint_damping_ratio", 17}, {"phy_joint_frequency", 18},
    {"phy_debug_render_shapes", 1}, {"phy_debug_render_joints", 2}, {"phy_debug_render_coms", 4},
    {"phy_debug_render_aabb", 8}, {"phy_debug_render_obb", 16},
    {"phy_debug_render_core_shapes", 32}, {"phy_debug_render_collision_pairs", 64},
    // Audio.
    {"audio_falloff_none", 0}, {"audio_falloff_inverse_distance", 1},
    {"audio_falloff_inverse_distance_clamped", 2}, {"audio_falloff_linear_distance", 3},
    {"audio_falloff_linear_distance_clamped", 4}, {"audio_falloff_exponent_distance", 5},
    {"audio_falloff_exponent_distance_clamped", 6}, {"audio_old_system", 0},
    {"audio_new_system", 1},
    // Overlays and leaderboards.
    {"ov_friends", 0}, {"ov_community", 1}, {"ov_players", 2}, {"ov_settings", 3},
    {"ov_gamegroup", 4}, {"ov_achievements", 5}, {"lb_sort_none", 0}, {"lb_sort_ascending", 1},
    {"lb_sort_descending", 2}, {"lb_disp_none", 0}, {"lb_disp_numeric", 1},
    {"lb_disp_time_sec", 2}, {"lb_disp_time_ms", 3},
};

template <size_t N>
void AddAll(const BuiltInConstant (&table)[N]) {
  for (const BuiltInConstant& c : table) Code_Constant_AddReal(c.name, c.value);
}

// Only ASCII A to Z are lowered; every other byte is left unchanged.
inline char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// True when both have the same length and every ASCII letter matches ignoring case: VK_Left equals
// vk_left, vk_lef does not. b must not be null.
bool EqualNoCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return i == a.size() && b[i] == '\0';
}

// A letter or "_" followed by letters, digits and "_".
bool IsIdentifier(const std::string& name) {
  if (name.empty()) return false;
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  // A leading digit fails, so 2x is rejected while x2 passes.
  if (!letter(name[0])) return false;
  for (char c : name) {
    if (!letter(c) && !(c >= '0' && c <= '9')) return false;
  }
  return true;
}

// Leading and trailing characters below "!" removed.
std::string Trim(const char* text) {
  // Null gives an empty name, which IsIdentifier then rejects. The unsigned cast keeps bytes of
  // 128 and up; only blanks and control bytes are removed.
  if (text == nullptr) return std::string();
  std::string s(text);
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) < '!') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) < '!') --e;
  return s.substr(b, e - b);
}

}  // namespace

// No check for duplicates: each call adds a row. A null name is stored as "".
void Code_Constant_Add(const char* name, const CValue& value) {
  ConstantRow row;
  row.name = name != nullptr ? name : "";
  row.value.Copy(value);
  g_Constants.push_back(std::move(row));
}

void Code_Constant_AddReal(const char* name, double value) { Code_Constant_Add(name, CValue(value)); }

void Code_Constant_AddString(const char* name, const char* value) { Code_Constant_Add(name, CValue(value)); }

// out becomes a real first, so a miss leaves a real. The resource finders come before the table,
// in the order of g_ConstantResourceFinders, and the first that returns an index of 0 or more wins
// with that index as the value. The table match is exact and case-sensitive, newest row first.
bool Code_Constant_Find(const char* name, CValue* out) {
  out->Free();
  out->kind = VALUE_REAL;
  if (name == nullptr) return false;
  for (int32_t kind = 0; kind < eCRK_Count; ++kind) {
    ConstantResourceFinder finder = g_ConstantResourceFinders[kind];
    if (finder == nullptr) continue;
    int32_t index = finder(name);
    if (index >= 0) {
      out->SetReal(index);
      return true;
    }
  }
  for (size_t i = g_Constants.size(); i-- > 0;) {
    if (g_Constants[i].name == name) {
      out->Copy(g_Constants[i].value);
      return true;
    }
  }
  return false;
}

// Skips the resource finders and compares case-insensitively, newest row first. The pointer is
// into the row vector, so a later Add or Code_Constant_Free can invalidate it.
const CValue* Code_Constant_FindNoCase(const char* name) {
  if (name == nullptr) return nullptr;
  for (size_t i = g_Constants.size(); i-- > 0;) {
    if (EqualNoCase(g_Constants[i].name, name)) return &g_Constants[i].value;
  }
  return nullptr;
}

bool Code_Constant_Evaluate(const char* text, CValue* out) {
  char name[32];
  // 32 bytes hold "Constant." and any 32-bit counter value with its terminator.
  std::snprintf(name, sizeof(name), "Constant.%d", g_ConstantEvaluateCounter++);
  // The code object is local and freed on return, so nothing evaluated here stays in g_CodeList.
  CCode code(text != nullptr ? text : "", true);
  // A text that fails to compile gives the string "ERROR" and false.
  if (!code.Compile(name)) {
    out->SetString("ERROR");
    return false;
  }
  // Constant texts are evaluated for a temporary instance, which the
  // instance subsystem makes; without it only texts that fold to a
  // constant have a value.
  if (code.kind == eCodeKind_Constant) {
    out->Copy(code.constant);
    return true;
  }
  // Without both instance hooks, a text that needs running fails with "ERROR".
  if (g_ConstantMakeInstance == nullptr || g_ConstantFreeInstance == nullptr) {
    out->SetString("ERROR");
    return false;
  }
  CInstance* instance = g_ConstantMakeInstance();
  // The temporary instance serves as both self and other and is freed right after the run; a
  // failed run leaves "ERROR" in out.
  const bool ok = Code_Evaluate(instance, instance, &code, out);
  g_ConstantFreeInstance(instance);
  return ok;
}

bool Code_Constant_Define(const char* nameText, const char* valueText) {
  // The name is trimmed before the check: "  MAX_HP \n" becomes MAX_HP.
  std::string name = Trim(nameText);
  if (!IsIdentifier(name)) {
    std::string message = "Constant name " + name + "  is not valid.";
    if (g_ConstantErrorDialog != nullptr) {
      g_ConstantErrorDialog(message.c_str());
    } else {
      g_DebugConsole->Output("%s\n", message.c_str());
    }
    return false;
  }
  // The value text is an expression of the language: evaluate it so the
  // row holds its value (a text that fails to evaluate gives "ERROR").
  CValue value;
  // The evaluation result is ignored: a failed value still adds a row holding "ERROR", and the
  // call returns true.
  Code_Constant_Evaluate(valueText, &value);
  Code_Constant_Add(name.c_str(), value);
  return true;
}

bool Code_Constant_Prepare() {
  // Stops at the first invalid name; later definitions are not added and the start sees false.
  for (int32_t i = 0; i < g_GameConstantCount; ++i) {
    if (!Code_Constant_Define(g_GameConstants[i].name, g_GameConstants[i].value)) return false;
  }
  return true;
}

// An optional extra group, run last by Code_Constant_Init, so its rows shadow any built-in of the
// same name.
void (*g_ConstantPlatformGroup)() = nullptr;

namespace {

// The input layer's key names read constants through this table.
struct InputConstantsInstaller {
  // Runs at static initialisation, so the input layer can read constants before Code_Constant_Init
  // has added any.
  InputConstantsInstaller() { g_IOFindConstant = Code_Constant_FindNoCase; }
} s_InputConstantsInstaller;

}  // namespace

// The order of the groups fixes which row wins for a repeated name. The Steam flag is read when
// this runs, so its value at that moment decides whether the dll pair exists.
void Code_Constant_Init() {
  AddAll(kBuiltInsBeforeDll);
  if (!g_SteamEnabled) AddAll(kDllConstants);
  AddAll(kBuiltInsAfterDll);
  if (g_ConstantPlatformGroup != nullptr) g_ConstantPlatformGroup();
}

// Releases the storage too; Count becomes 0 and pointers from Code_Constant_FindNoCase are no
// longer valid.
void Code_Constant_Free() {
  g_Constants.clear();
  g_Constants.shrink_to_fit();
}

// Counts table rows only, not the names the resource finders resolve.
int32_t Code_Constant_Count() { return static_cast<int32_t>(g_Constants.size()); }
