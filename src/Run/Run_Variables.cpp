// Handlers of the game, system, keyboard and mouse variables.  They ignore
// the instance they are called with.
#include "Run/Run_Variables.h"

#include <cstring>
#include <ctime>

#include "Base/UTF8.h"
#include "Code/Code_Code.h"
#include "Code/Code_Error.h"
#include "Code/VM.h"
#include "Graphics/Graphics_Services.h"
#include "Graphics_API/Linux/WindowM.h"
#include "IO/IO_Main.h"
#include "Object/Object_Class.h"
#include "Object/Object_Instance.h"
#include "Platform/Clock.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Platform/Numbers.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "Run/Run_Async.h"
#include "Run/Run_Events.h"
#include "Run/Run_Game.h"
#include "Run/Run_Global.h"
#include "Support/Linux/LoadSave.h"
#include "Support/Linux/Support_FileM.h"
#include "Support/Support_GameData.h"
#include "Variable/Variable_Main.h"

namespace {

// The rounding is done by Num::RoundToInt32.
int32_t Int(const CValue* v) { return Num::RoundToInt32(v->val); }
// The value is compared after rounding, so only results of 1 or more give 1.
uint8_t FlagOne(const CValue* v) { return Int(v) > 0.5 ? 1 : 0; }

bool Real(CValue* out, double v) {
  out->SetReal(v);
  return true;
}
// The kind is forced to string after SetString, even when text is null.
bool Text(CValue* out, const char* text) {
  out->SetString(text);
  out->kind = VALUE_STRING;
  return true;
}

// --- Arguments --------------------------------------------------------------------

// Indices of 16 or more, and so every negative index, mean slot 0.
int32_t Slot(int32_t index) { return static_cast<uint32_t>(index) >= kArgumentSlots ? 0 : index; }

// Passes the value's kind, number and string to Code_SetArgument, and always reports success.
bool SetArgumentSlot(int32_t slot, const CValue* v) {
  Code_SetArgument(slot, v->kind, v->val, v->str);
  return true;
}

bool GV_ArgumentRelative(CInstance*, int32_t, CValue* out) { return Real(out, g_ArgumentRelative != 0 ? 1 : 0); }
// The return value of Code_ReadArgument is passed through unchanged.
bool GV_Argument(CInstance*, int32_t index, CValue* out) { return Code_ReadArgument(Slot(index), out); }
bool SV_Argument(CInstance*, int32_t index, const CValue* v) { return SetArgumentSlot(Slot(index), v); }
// Reports g_VMArgCount, the argument count of the current call.
bool GV_ArgumentCount(CInstance*, int32_t, CValue* out) { return Real(out, g_VMArgCount); }

template <int N>
bool SV_ArgumentN(CInstance*, int32_t, const CValue* v) {
  return SetArgumentSlot(N, v);
}

// --- Game and room -----------------------------------------------------------------

bool GV_DebugMode(CInstance*, int32_t, CValue* out) { return Real(out, (g_GameHeaderDebug & 1) ? 0 : 1); }
bool GV_Room(CInstance*, int32_t, CValue* out) { return Real(out, g_CurrentRoomIndex); }
bool SV_Room(CInstance*, int32_t, const CValue* v) {
  // Only requests the change through Command_RoomGoto; the room index stays the same until the
  // change happens.
  Command_RoomGoto(Int(v));
  return true;
}
// With an empty room order this gives -1 without calling Room_First; the same holds for Room_Last
// below.
bool GV_RoomFirst(CInstance*, int32_t, CValue* out) { return Real(out, g_RoomOrder.empty() ? -1 : Room_First()); }
bool GV_RoomLast(CInstance*, int32_t, CValue* out) { return Real(out, g_RoomOrder.empty() ? -1 : Room_Last()); }
bool GV_TransitionKind(CInstance*, int32_t, CValue* out) { return Real(out, g_TransitionKind); }
// Whatever value is given is ignored: the kind is reset to 0 and a message goes to the debug
// console.
bool SV_TransitionKind(CInstance*, int32_t, const CValue*) {
  g_TransitionKind = 0;
  g_DebugConsole->Output(
      "BUG: Room transitions don't function well - setting to 0 - look at Variable_BuiltIn SV_TransitionKind() .\n");
  return true;
}
bool GV_TransitionSteps(CInstance*, int32_t, CValue* out) { return Real(out, GR_Transition_Get_Steps()); }
bool SV_TransitionSteps(CInstance*, int32_t, const CValue* v) {
  GR_Transition_Set_Steps(Int(v));
  return true;
}
bool GV_Score(CInstance*, int32_t, CValue* out) { return Real(out, g_Score); }
bool SV_Score(CInstance*, int32_t, const CValue* v) {
  g_Score = Int(v);
  return true;
}
bool GV_Lives(CInstance*, int32_t, CValue* out) { return Real(out, g_Lives); }
// Other event 6 fires for all instances only when lives cross from above 0 to 0 or below. Going 1
// to 0 fires it, 0 to -1 does not.
bool SV_Lives(CInstance*, int32_t, const CValue* v) {
  const int32_t old = g_Lives;
  g_Lives = Int(v);
  if (old > 0 && g_Lives <= 0) PerformEventAll(ev_other, 6);
  return true;
}
bool GV_Health(CInstance*, int32_t, CValue* out) { return Real(out, g_Health); }
// Health keeps the unrounded value. Other event 9 fires only on the change from above 0 to 0 or
// below, for example 0.5 to 0.
bool SV_Health(CInstance*, int32_t, const CValue* v) {
  const double old = g_Health;
  g_Health = v->val;
  if (old > 0.0 && g_Health <= 0.0) PerformEventAll(ev_other, 9);
  return true;
}
bool GV_GameId(CInstance*, int32_t, CValue* out) { return Real(out, g_GameId); }
bool GV_GameGuid(CInstance*, int32_t, CValue* out) { return Text(out, nullptr); }
bool GV_InstanceCount(CInstance*, int32_t, CValue* out) {
  return Real(out, g_CurrentRoom != nullptr ? g_CurrentRoom->activeCount : 0);
}
bool GV_InstanceId(CInstance*, int32_t index, CValue* out) {
  // -4 is returned when there is no room or the index is outside 0 to activeCount - 1.
  int32_t id = -4;
  if (g_CurrentRoom != nullptr && index >= 0 && index < g_CurrentRoom->activeCount) {
    CInstance* instance = g_CurrentRoom->activeHead;
    // Walks the active list from its head `index` times; index 2 gives head->i_next->i_next. A
    // list shorter than activeCount leaves -4.
    for (int32_t i = 0; i < index && instance != nullptr; ++i) instance = instance->i_next;
    if (instance != nullptr) id = instance->i_id;
  }
  return Real(out, id);
}
bool GV_CursorSprite(CInstance*, int32_t, CValue* out) { return Real(out, g_CursorSprite); }
bool SV_CursorSprite(CInstance*, int32_t, const CValue* v) {
  g_CursorSprite = Int(v);
  return true;
}
bool GV_ShowScore(CInstance*, int32_t, CValue* out) { return Real(out, g_ShowScore); }
bool SV_ShowScore(CInstance*, int32_t, const CValue* v) {
  g_ShowScore = FlagOne(v);
  // Setting show_score also sets g_CaptionsSet; the lives and health setters do not.
  g_CaptionsSet = 1;
  return true;
}
bool GV_ShowLives(CInstance*, int32_t, CValue* out) { return Real(out, g_ShowLives); }
bool SV_ShowLives(CInstance*, int32_t, const CValue* v) {
  g_ShowLives = FlagOne(v);
  return true;
}
bool GV_ShowHealth(CInstance*, int32_t, CValue* out) { return Real(out, g_ShowHealth); }
bool SV_ShowHealth(CInstance*, int32_t, const CValue* v) {
  g_ShowHealth = FlagOne(v);
  return true;
}
bool GV_CaptionScore(CInstance*, int32_t, CValue* out) { return Text(out, g_CaptionScore); }
bool SV_CaptionScore(CInstance*, int32_t, const CValue* v) {
  // The string pointer is handed to Run_SetCaption, which stores it in the given caption slot.
  Run_SetCaption(&g_CaptionScore, v->str);
  return true;
}
bool GV_CaptionLives(CInstance*, int32_t, CValue* out) { return Text(out, g_CaptionLives); }
bool SV_CaptionLives(CInstance*, int32_t, const CValue* v) {
  Run_SetCaption(&g_CaptionLives, v->str);
  return true;
}
bool GV_CaptionHealth(CInstance*, int32_t, CValue* out) { return Text(out, g_CaptionHealth); }
bool SV_CaptionHealth(CInstance*, int32_t, const CValue* v) {
  Run_SetCaption(&g_CaptionHealth, v->str);
  return true;
}
bool GV_Fps(CInstance*, int32_t, CValue* out) { return Real(out, g_Fps); }

// --- Folders, time and events ----------------------------------------------------------

bool GV_WorkingDirectory(CInstance*, int32_t, CValue* out) { return Text(out, LoadSave_WorkingDirectory()); }
bool GV_TempDirectory(CInstance*, int32_t, CValue* out) {
  char* dir = GetTempDirectory();
  // The buffer returned by GetTempDirectory is freed after the value has been set from it, and a
  // null buffer is passed to Text as it is.
  Text(out, dir);
  if (dir != nullptr) MemoryManager::Free(dir);
  return true;
}
bool GV_ProgramDirectory(CInstance*, int32_t, CValue* out) {
  // Drops one trailing slash or backslash, so "/opt/game/" becomes "/opt/game". A root "/" becomes
  // empty.
  char* dir = ExtractFileDir(GetExeName());
  if (dir != nullptr) {
    const size_t n = strlen(dir);
    if (n > 0 && (dir[n - 1] == '/' || dir[n - 1] == '\\')) dir[n - 1] = '\0';
  }
  Text(out, dir);
  if (dir != nullptr) MemoryManager::Free(dir);
  return true;
}
// Microseconds divided by 1000 give milliseconds.
bool GV_CurrentTime(CInstance*, int32_t, CValue* out) { return Real(out, static_cast<double>(GetMicroseconds() / 1000)); }

// The calendar fields of the present time in UTC.
struct tm Now() {
  const time_t t = time(nullptr);
  struct tm fields {};
  // gmtime_r fills the fields in UTC, not local time.
  gmtime_r(&t, &fields);
  return fields;
}
// tm_year counts from 1900 and tm_mon from 0, hence the offsets; tm_wday is 0 for Sunday.
bool GV_CurrentYear(CInstance*, int32_t, CValue* out) { return Real(out, Now().tm_year + 1900); }
bool GV_CurrentMonth(CInstance*, int32_t, CValue* out) { return Real(out, Now().tm_mon + 1); }
bool GV_CurrentDay(CInstance*, int32_t, CValue* out) { return Real(out, Now().tm_mday); }
bool GV_CurrentWeekday(CInstance*, int32_t, CValue* out) { return Real(out, Now().tm_wday); }
bool GV_CurrentHour(CInstance*, int32_t, CValue* out) { return Real(out, Now().tm_hour); }
bool GV_CurrentMinute(CInstance*, int32_t, CValue* out) { return Real(out, Now().tm_min); }
bool GV_CurrentSecond(CInstance*, int32_t, CValue* out) { return Real(out, Now().tm_sec); }

bool GV_EventType(CInstance*, int32_t, CValue* out) { return Real(out, g_EventType); }
bool GV_EventNumber(CInstance*, int32_t, CValue* out) { return Real(out, g_EventNumber); }
bool GV_EventObject(CInstance*, int32_t, CValue* out) { return Real(out, g_EventObject); }
bool GV_Zero(CInstance*, int32_t, CValue* out) { return Real(out, 0); }
bool GV_One(CInstance*, int32_t, CValue* out) { return Real(out, 1); }
bool GV_ErrorOccurred(CInstance*, int32_t, CValue* out) { return Real(out, g_ErrorOccurred != 0 ? 1 : 0); }
bool SV_ErrorOccurred(CInstance*, int32_t, const CValue* v) {
  // Unlike the flag setters above, this compares the raw value without rounding: 0.5 and above
  // give 1.
  g_ErrorOccurred = v->val >= 0.5 ? 1 : 0;
  return true;
}
bool GV_ErrorLast(CInstance*, int32_t, CValue* out) { return Text(out, g_ErrorLast); }
bool SV_ErrorLast(CInstance*, int32_t, const CValue* v) {
  // The old message is freed first, so a null string clears error_last. Otherwise the text and its
  // terminator are copied into a new block.
  if (g_ErrorLast != nullptr) MemoryManager::Free(g_ErrorLast);
  g_ErrorLast = nullptr;
  if (v->str != nullptr) {
    const size_t n = strlen(v->str) + 1;
    g_ErrorLast = static_cast<char*>(MemoryManager::Alloc(static_cast<int>(n), __FILE__, __LINE__, false));
    memcpy(g_ErrorLast, v->str, n);
  }
  return true;
}
bool GV_AsyncLoad(CInstance*, int32_t, CValue* out) { return Real(out, g_AsyncLoad); }
bool GV_DeltaTime(CInstance*, int32_t, CValue* out) { return Real(out, static_cast<double>(g_DeltaTime)); }

// --- Keyboard and mouse ----------------------------------------------------------------

bool GV_KeyboardKey(CInstance*, int32_t, CValue* out) { return Real(out, IO_GetKey()); }
bool SV_KeyboardKey(CInstance*, int32_t, const CValue* v) {
  IO_SetKey(Int(v));
  return true;
}
bool GV_KeyboardLastkey(CInstance*, int32_t, CValue* out) { return Real(out, IO_GetLastKey()); }
bool SV_KeyboardLastkey(CInstance*, int32_t, const CValue* v) {
  IO_SetLastKey(Int(v));
  return true;
}
bool GV_KeyboardLastchar(CInstance*, int32_t, CValue* out) {
  char text[4] = {};
  char* cursor = text;
  // UTF8_Encode advances the cursor past the bytes it writes, and the terminator is placed right
  // after them.
  UTF8_Encode(&cursor, IO_GetLastChar());
  *cursor = '\0';
  return Text(out, text);
}
bool SV_KeyboardLastchar(CInstance*, int32_t, const CValue* v) {
  // Only the first byte of the string is kept, as a signed char; an empty or null string changes
  // nothing.
  if (v->str != nullptr && v->str[0] != '\0') IO_SetLastChar(static_cast<int8_t>(v->str[0]));
  return true;
}
bool GV_KeyboardString(CInstance*, int32_t, CValue* out) { return Text(out, IO_GetKeyboardString()); }
bool SV_KeyboardString(CInstance*, int32_t, const CValue* v) {
  // A value that is not a string is passed as null.
  IO_SetKeyboardString(v->kind == VALUE_STRING ? v->str : nullptr);
  return true;
}
bool GV_MouseButton(CInstance*, int32_t, CValue* out) { return Real(out, IO_GetMouseButton(0)); }
bool SV_MouseButton(CInstance*, int32_t, const CValue* v) {
  IO_SetMouseButton(Int(v), 0);
  return true;
}
bool GV_MouseLastbutton(CInstance*, int32_t, CValue* out) { return Real(out, IO_GetMouseLastButton(0)); }
bool SV_MouseLastbutton(CInstance*, int32_t, const CValue* v) {
  IO_SetMouseLastButton(Int(v), 0);
  return true;
}
bool GV_MouseX(CInstance*, int32_t, CValue* out) { return Real(out, Window_ViewsMouseX(0)); }
bool GV_MouseY(CInstance*, int32_t, CValue* out) { return Real(out, Window_ViewsMouseY(0)); }

// One built-in variable: its script name, its getter, and a setter that is null for read-only
// variables.
struct Row {
  const char* name;
  VariableGetter getter;
  VariableSetter setter;
};

// The argumentN getters come from g_CodeArgumentGetters; the setters are SV_ArgumentN<N>.
#define ARGUMENT_ROW(n) {"argument" #n, g_CodeArgumentGetters[n], SV_ArgumentN<n>}

// Rows with a null setter are read-only. event_action, secure_mode and display_aa always read 0,
// and webgl_enabled always reads 1.
const Row kRows[] = {
    {"argument_relative", GV_ArgumentRelative, nullptr},
    {"argument", GV_Argument, SV_Argument},
    ARGUMENT_ROW(0), ARGUMENT_ROW(1), ARGUMENT_ROW(2), ARGUMENT_ROW(3), ARGUMENT_ROW(4), ARGUMENT_ROW(5),
    ARGUMENT_ROW(6), ARGUMENT_ROW(7), ARGUMENT_ROW(8), ARGUMENT_ROW(9), ARGUMENT_ROW(10), ARGUMENT_ROW(11),
    ARGUMENT_ROW(12), ARGUMENT_ROW(13), ARGUMENT_ROW(14), ARGUMENT_ROW(15),
    {"argument_count", GV_ArgumentCount, nullptr},
    {"debug_mode", GV_DebugMode, nullptr},
    {"room", GV_Room, SV_Room},
    {"room_first", GV_RoomFirst, nullptr},
    {"room_last", GV_RoomLast, nullptr},
    {"transition_kind", GV_TransitionKind, SV_TransitionKind},
    {"transition_steps", GV_TransitionSteps, SV_TransitionSteps},
    {"score", GV_Score, SV_Score},
    {"lives", GV_Lives, SV_Lives},
    {"health", GV_Health, SV_Health},
    {"game_id", GV_GameId, nullptr},
    {"game_guid", GV_GameGuid, nullptr},
    {"instance_count", GV_InstanceCount, nullptr},
    {"instance_id", GV_InstanceId, nullptr},
    {"cursor_sprite", GV_CursorSprite, SV_CursorSprite},
    {"show_score", GV_ShowScore, SV_ShowScore},
    {"show_lives", GV_ShowLives, SV_ShowLives},
    {"show_health", GV_ShowHealth, SV_ShowHealth},
    {"caption_score", GV_CaptionScore, SV_CaptionScore},
    {"caption_lives", GV_CaptionLives, SV_CaptionLives},
    {"caption_health", GV_CaptionHealth, SV_CaptionHealth},
    {"fps", GV_Fps, nullptr},
    {"working_directory", GV_WorkingDirectory, nullptr},
    {"temp_directory", GV_TempDirectory, nullptr},
    {"program_directory", GV_ProgramDirectory, nullptr},
    {"current_time", GV_CurrentTime, nullptr},
    {"current_year", GV_CurrentYear, nullptr},
    {"current_month", GV_CurrentMonth, nullptr},
    {"current_day", GV_CurrentDay, nullptr},
    {"current_weekday", GV_CurrentWeekday, nullptr},
    {"current_hour", GV_CurrentHour, nullptr},
    {"current_minute", GV_CurrentMinute, nullptr},
    {"current_second", GV_CurrentSecond, nullptr},
    {"event_type", GV_EventType, nullptr},
    {"event_number", GV_EventNumber, nullptr},
    {"event_object", GV_EventObject, nullptr},
    {"event_action", GV_Zero, nullptr},
    {"secure_mode", GV_Zero, nullptr},
    {"error_occurred", GV_ErrorOccurred, SV_ErrorOccurred},
    {"error_last", GV_ErrorLast, SV_ErrorLast},
    {"async_load", GV_AsyncLoad, nullptr},
    {"display_aa", GV_Zero, nullptr},
    {"delta_time", GV_DeltaTime, nullptr},
    {"webgl_enabled", GV_One, nullptr},
    {"keyboard_key", GV_KeyboardKey, SV_KeyboardKey},
    {"keyboard_lastkey", GV_KeyboardLastkey, SV_KeyboardLastkey},
    {"keyboard_lastchar", GV_KeyboardLastchar, SV_KeyboardLastchar},
    {"keyboard_string", GV_KeyboardString, SV_KeyboardString},
    {"mouse_button", GV_MouseButton, SV_MouseButton},
    {"mouse_lastbutton", GV_MouseLastbutton, SV_MouseLastbutton},
    {"mouse_x", GV_MouseX, nullptr},
    {"mouse_y", GV_MouseY, nullptr},
};

}  // namespace

void Run_ProvideVariables() {
  // Registers every row in table order with its name, getter and setter.
  for (const Row& row : kRows) Variable_BuiltIn_Provide(row.name, row.getter, row.setter);
}
