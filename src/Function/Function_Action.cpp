// The Action group's registration, the relative flag and the framework and
// test actions: the value and instance tests with their comparison codes,
// the dice, alignment, place, room, mouse and question tests, the script
// call and the inherited event.
#include "Function/Function_Action.h"

#include <cstring>
#include <string>

#include "Base/Common.h"
#include "Base/Random.h"
#include "Code/Code_Code.h"
#include "Code/Code_Error.h"
#include "Function/Function_Event.h"
#include "Function/Function_Motion.h"
#include "Function/Function_Services.h"
#include "Function/Linux/InputQueryM.h"
#include "IO/IO_Main.h"
#include "Object/Object_Instance.h"
#include "Room/Room_Main.h"
#include "Run/Run_CollisionCommands.h"
#include "Run/Run_Game.h"
#include "Run/Run_Global.h"
#include "Run/Run_InstanceCommands.h"
#include "Script/Script_Main.h"

// --- The relative flag -------------------------------------------------------------

bool Action_Relative() { return g_ArgumentRelative != 0; }

// The offset is added only while the relative flag is set and there is a caller. With the flag on
// and self at x = 100, an argument of 5 becomes 105.
float Action_RelX(const CInstance* self, float x) { return Action_Relative() && self != nullptr ? x + self->i_x : x; }
float Action_RelY(const CInstance* self, float y) { return Action_Relative() && self != nullptr ? y + self->i_y : y; }

namespace {

// Test results are given back to scripts as reals: 1.0 for true and 0.0 for false.
double Truth(bool value) { return value ? 1.0 : 0.0; }

// The comparison of the score, lives, health and instance-count tests:
// code 1 smaller, 2 larger, anything else equal.
bool Compare(double value, double against, int32_t code) {
  // Codes 0, 3 or any other value than 1 and 2 all mean an exact equality test.
  if (code == 1) return value < against;
  if (code == 2) return value > against;
  return value == against;
}

// The place tests at (x, y), relative to the caller with the flag:
// 1 when the spot is free of every instance (not 0) or of solid ones (0).
bool SpotIsFree(CInstance* self, int argc, const CValue* args) {
  // Both coordinates go through the relative offset before the place test.
  const float x = Action_RelX(self, ArgFloat(argc, args, 0));
  const float y = Action_RelY(self, ArgFloat(argc, args, 1));
  // Argument 2 picks the test: nonzero means empty of all instances (Command_PlaceEmpty), zero
  // means free of solid ones (Command_PlaceFree).
  return ArgInt(argc, args, 2) != 0 ? Command_PlaceEmpty(self, x, y) : Command_PlaceFree(self, x, y);
}

}  // namespace

// --- Framework and test actions ----------------------------------------------------

void F_NoAction(CValue&, CInstance*, CInstance*, int, CValue*) {}

// The flag is global and stays until the next call, so it changes every later Action_RelX and
// Action_RelY, whoever calls them.
void F_ActionSetRelative(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  g_ArgumentRelative = ArgFlag(argc, args, 0) ? 1 : 0;
}

// The first argument is copied through unchanged; with no arguments the result is left as it was
// passed in.
void F_ActionIf(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  if (argc >= 1) result.Copy(args[0]);
}

// With too few arguments the handler answers 0 quietly; a string compared with a number reports an
// error and also answers 0.
void F_ActionIfVariable(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  if (argc < 3) return;
  if (args[0].IsString() != args[1].IsString()) {
    Error_ReportRunTime("Cannot compare arguments.", false);
    return;
  }
  // The order is negative, zero or positive. For strings it comes from strcmp ("a" against "b" is
  // negative); for numbers it is the difference (5 against 3 gives 2).
  double order;
  if (args[0].IsString()) {
    order = std::strcmp(args[0].Text(), args[1].Text());
  } else {
    order = args[0].val - args[1].val;
  }
  bool holds;
  // Code 1 means less, 2 greater, 3 at most, 4 at least, and anything else equal. So 5 against 3
  // under code 4 holds.
  switch (ArgInt(argc, args, 2)) {
    case 1: holds = order < 0; break;
    case 2: holds = order > 0; break;
    case 3: holds = order <= 0; break;
    case 4: holds = order >= 0; break;
    default: holds = order == 0; break;
  }
  result.SetReal(Truth(holds));
}

void F_ActionIfNumber(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  // Argument 0 names the object whose instances are counted; the count is compared as a double.
  const int32_t count = Command_InstanceNumber(ArgInt(argc, args, 0));
  result.SetReal(Truth(Compare(count, ArgReal(argc, args, 1), ArgInt(argc, args, 2))));
}

void F_ActionIfScore(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(Truth(Compare(g_Score, ArgReal(argc, args, 0), ArgInt(argc, args, 1))));
}

void F_ActionIfLife(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(Truth(Compare(g_Lives, ArgReal(argc, args, 0), ArgInt(argc, args, 1))));
}

void F_ActionIfHealth(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(Truth(Compare(g_Health, ArgReal(argc, args, 0), ArgInt(argc, args, 1))));
}

void F_ActionIfDice(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  const double sides = ArgReal(argc, args, 0);
  // A dice of one side or fewer always succeeds.
  if (sides <= 1.0) {
    result.SetReal(1.0);
    return;
  }
  // The sides are scaled by 1000 before rounding, so fractional dice still work. For 4 sides the
  // draw from Random_Int(4000) must come out at 1000 or less.
  result.SetReal(Truth(Random_Int(Num::RoundToInt32(sides * 1000.0)) <= 1000));
}

void F_ActionIfAligned(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args) {
  // Two fresh real arguments are built so that F_PlaceSnapped always sees exactly two, whatever
  // the caller passed.
  CValue snaps[2];
  snaps[0].SetReal(ArgReal(argc, args, 0));
  snaps[1].SetReal(ArgReal(argc, args, 1));
  F_PlaceSnapped(result, self, other, 2, snaps);
}

void F_ActionIfEmpty(CValue& result, CInstance* self, CInstance*, int argc, CValue* args) {
  result.SetReal(Truth(SpotIsFree(self, argc, args)));
}

void F_ActionIfCollision(CValue& result, CInstance* self, CInstance*, int argc, CValue* args) {
  // The collision test is the exact negation of the empty test, with the same arguments and
  // relative offset.
  result.SetReal(Truth(!SpotIsFree(self, argc, args)));
}

void F_ActionIfObject(CValue& result, CInstance* self, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  // Without a calling instance the test answers 0 and makes no meeting check.
  if (self == nullptr) return;
  const float x = Action_RelX(self, ArgFloat(argc, args, 1));
  const float y = Action_RelY(self, ArgFloat(argc, args, 2));
  result.SetReal(Truth(Command_PlaceMeeting(self, ArgInt(argc, args, 0), x, y)));
}

void F_ActionIfNextRoom(CValue& result, CInstance*, CInstance*, int, CValue*) {
  // The test also answers true when there is no room order, and the same holds for the
  // previous-room test.
  result.SetReal(Truth(g_RoomOrder.empty() || g_CurrentRoomIndex != Room_Last()));
}

void F_ActionIfPreviousRoom(CValue& result, CInstance*, CInstance*, int, CValue*) {
  result.SetReal(Truth(g_RoomOrder.empty() || g_CurrentRoomIndex != Room_First()));
}

void F_ActionIfMouse(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  const int32_t button = ArgInt(argc, args, 0);
  // For buttons 1 to 3 the test answers true when the button is held or was just released. Any
  // other value, e.g. 0, answers true when IO_GetMouseButton(0) reports 0.
  if (button >= 1 && button <= 3) {
    result.SetReal(Truth(IO_MouseButtonDown(button, 0) || IO_MouseButtonReleased(button, 0)));
  } else {
    result.SetReal(Truth(IO_GetMouseButton(0) == 0));
  }
}

// The question shows its text with the '#' line breaks applied, as every
// message box does.
void F_ActionIfQuestion(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  const char* text = ArgText(argc, args, 0);
  // A missing text shows as an empty question. The copy lets the '#' replacement edit its own
  // buffer rather than the argument's text.
  std::string shown = text != nullptr ? text : "";
  ReplaceHashNewlines(shown.data());
  result.SetReal(Truth(InputQuery_Question("", shown.c_str()) != 0));
  // Input state is cleared after the question box has been answered.
  IO_Clear();
}

void F_ActionExecuteScript(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args) {
  result.SetReal(0.0);
  // Positions 1 to 5 fill the script's five arguments. Any not given stay default-constructed, and
  // five are always passed.
  CValue arguments[5];
  for (int i = 0; i < 5; ++i)
    if (i + 1 < argc) arguments[i].Copy(args[i + 1]);
  CValue value;
  const bool ran = Script_Perform(ArgInt(argc, args, 0), self, other, 5, &value, arguments);
  // An error is reported only when the script did not run and the error latch is set. The latch is
  // then cleared so the same error is not reported again.
  if (!ran && g_ErrorLatch) {
    Error_ReportRunTime(g_LastError != nullptr ? g_LastError : "", false);
    Error_ClearLatch();
  }
  // The script's value becomes the action's result, even when the script did not run.
  result.Move(value);
}

void F_ActionInherited(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args) {
  // The result is preset to 0, so it stays 0 unless F_EventInherited sets it.
  result.SetReal(0.0);
  F_EventInherited(result, self, other, argc, args);
}

// --- Registration --------------------------------------------------------------------

namespace {

// A registration row: the script name, its handler and the argument count handed to
// Code_Function_Add.
struct ActionRow {
  const char* name;
  FunctionHandler handler;
  int32_t argc;
};

// Several names map to F_NoAction: they register and accept their arguments but do nothing. The
// counts here are also what Action_ArgumentCount answers.
const ActionRow kActionRows[] = {
    {"action_path_old", F_NoAction, 3},
    {"action_set_sprite", F_ActionSetSprite, 2},
    {"action_draw_font", F_NoAction, 1},
    {"action_draw_font_old", F_NoAction, 6},
    {"action_fill_color", F_NoAction, 1},
    {"action_line_color", F_NoAction, 1},
    {"action_highscore", F_NoAction, 0},
    {"action_set_relative", F_ActionSetRelative, 1},
    {"action_move", F_ActionMove, 2},
    {"action_set_motion", F_ActionSetMotion, 2},
    {"action_set_hspeed", F_ActionSetHspeed, 1},
    {"action_set_vspeed", F_ActionSetVspeed, 1},
    {"action_set_gravity", F_ActionSetGravity, 2},
    {"action_set_friction", F_ActionSetFriction, 1},
    {"action_move_point", F_ActionMovePoint, 3},
    {"action_move_to", F_ActionMoveTo, 2},
    {"action_move_start", F_ActionMoveStart, 0},
    {"action_move_random", F_ActionMoveRandom, 2},
    {"action_snap", F_ActionSnap, 2},
    {"action_wrap", F_ActionWrap, 1},
    {"action_reverse_xdir", F_ActionReverseXdir, 0},
    {"action_reverse_ydir", F_ActionReverseYdir, 0},
    {"action_move_contact", F_ActionMoveContact, 3},
    {"action_bounce", F_ActionBounce, 2},
    {"action_path", F_ActionPath, 4},
    {"action_path_end", F_ActionPathEnd, 0},
    {"action_path_position", F_ActionPathPosition, 1},
    {"action_path_speed", F_ActionPathSpeed, 1},
    {"action_linear_step", F_ActionLinearStep, 4},
    {"action_potential_step", F_ActionPotentialStep, 4},
    {"action_kill_object", F_ActionKillObject, 0},
    {"action_create_object", F_ActionCreateObject, 3},
    {"action_create_object_motion", F_ActionCreateObjectMotion, 5},
    {"action_create_object_random", F_ActionCreateObjectRandom, 6},
    {"action_change_object", F_ActionChangeObject, 2},
    {"action_kill_position", F_ActionKillPosition, 2},
    {"action_sprite_set", F_ActionSpriteSet, 3},
    {"action_sprite_transform", F_ActionSpriteTransform, 4},
    {"action_sprite_color", F_ActionSpriteColor, 2},
    {"action_sound", F_ActionSound, 2},
    {"action_end_sound", F_ActionEndSound, 1},
    {"action_if_sound", F_ActionIfSound, 1},
    {"action_another_room", F_ActionAnotherRoom, 2},
    {"action_current_room", F_ActionCurrentRoom, 1},
    {"action_previous_room", F_ActionPreviousRoom, 1},
    {"action_next_room", F_ActionNextRoom, 1},
    {"action_if_previous_room", F_ActionIfPreviousRoom, 0},
    {"action_if_next_room", F_ActionIfNextRoom, 0},
    {"action_set_alarm", F_ActionSetAlarm, 2},
    {"action_sleep", F_ActionSleep, 2},
    {"action_set_timeline", F_ActionSetTimeline, 2},
    {"action_set_timeline_position", F_ActionSetTimelinePosition, 1},
    {"action_set_timeline_speed", F_ActionSetTimelineSpeed, 1},
    {"action_timeline_set", F_ActionTimelineSet, 4},
    {"action_timeline_start", F_ActionTimelineStart, 0},
    {"action_timeline_pause", F_ActionTimelinePause, 0},
    {"action_timeline_stop", F_ActionTimelineStop, 0},
    {"action_message", F_ActionMessage, 1},
    {"action_show_info", F_ActionShowInfo, 0},
    {"action_show_video", F_ActionShowVideo, 3},
    {"action_end_game", F_ActionEndGame, 0},
    {"action_restart_game", F_ActionRestartGame, 0},
    {"action_save_game", F_ActionSaveGame, 1},
    {"action_load_game", F_ActionLoadGame, 1},
    {"action_replace_sprite", F_ActionReplaceSprite, 3},
    {"action_replace_sound", F_ActionReplaceSound, 2},
    {"action_replace_background", F_ActionReplaceBackground, 2},
    {"action_if_empty", F_ActionIfEmpty, 3},
    {"action_if_collision", F_ActionIfCollision, 3},
    {"action_if", F_ActionIf, 1},
    {"action_if_number", F_ActionIfNumber, 3},
    {"action_if_object", F_ActionIfObject, 3},
    {"action_if_question", F_ActionIfQuestion, 1},
    {"action_if_dice", F_ActionIfDice, 1},
    {"action_if_mouse", F_ActionIfMouse, 1},
    {"action_if_aligned", F_ActionIfAligned, 2},
    {"action_execute_script", F_ActionExecuteScript, 6},
    {"action_inherited", F_ActionInherited, 0},
    {"action_if_variable", F_ActionIfVariable, 3},
    {"action_draw_variable", F_ActionDrawVariable, 3},
    {"action_set_score", F_ActionSetScore, 1},
    {"action_if_score", F_ActionIfScore, 2},
    {"action_draw_score", F_ActionDrawScore, 3},
    {"action_highscore_show", F_ActionHighscoreShow, 11},
    {"action_highscore_clear", F_ActionHighscoreClear, 0},
    {"action_set_life", F_ActionSetLife, 1},
    {"action_if_life", F_ActionIfLife, 2},
    {"action_draw_life", F_ActionDrawLife, 3},
    {"action_draw_life_images", F_ActionDrawLifeImages, 3},
    {"action_set_health", F_ActionSetHealth, 1},
    {"action_if_health", F_ActionIfHealth, 2},
    {"action_draw_health", F_ActionDrawHealth, 6},
    {"action_set_caption", F_ActionSetCaption, 6},
    {"action_partsyst_create", F_ActionPartsystCreate, 1},
    {"action_partsyst_destroy", F_ActionPartsystDestroy, 0},
    {"action_partsyst_clear", F_ActionPartsystClear, 0},
    {"action_parttype_create_old", F_ActionParttypeCreateOld, 6},
    {"action_parttype_create", F_ActionParttypeCreate, 6},
    {"action_parttype_color", F_ActionParttypeColor, 6},
    {"action_parttype_life", F_ActionParttypeLife, 3},
    {"action_parttype_speed", F_ActionParttypeSpeed, 6},
    {"action_parttype_gravity", F_ActionParttypeGravity, 3},
    {"action_parttype_secondary", F_ActionParttypeSecondary, 5},
    {"action_partemit_create", F_ActionPartemitCreate, 6},
    {"action_partemit_destroy", F_ActionPartemitDestroy, 1},
    {"action_partemit_burst", F_ActionPartemitBurst, 3},
    {"action_partemit_stream", F_ActionPartemitStream, 3},
    {"action_cd_play", F_ActionCdPlay, 2},
    {"action_cd_stop", F_ActionCdStop, 0},
    {"action_cd_pause", F_ActionCdPause, 0},
    {"action_cd_resume", F_ActionCdResume, 0},
    {"action_cd_present", F_ActionCdPresent, 0},
    {"action_cd_playing", F_ActionCdPlaying, 0},
    {"action_set_cursor", F_ActionSetCursor, 2},
    {"action_webpage", F_ActionWebpage, 1},
    {"action_draw_sprite", F_ActionDrawSprite, 4},
    {"action_draw_background", F_ActionDrawBackground, 4},
    {"action_draw_text", F_ActionDrawText, 3},
    {"action_draw_text_transformed", F_ActionDrawTextTransformed, 6},
    {"action_draw_rectangle", F_ActionDrawRectangle, 5},
    {"action_draw_gradient_hor", F_ActionDrawGradientHor, 6},
    {"action_draw_gradient_vert", F_ActionDrawGradientVert, 6},
    {"action_draw_ellipse", F_ActionDrawEllipse, 5},
    {"action_draw_ellipse_gradient", F_ActionDrawEllipseGradient, 6},
    {"action_draw_line", F_ActionDrawLine, 4},
    {"action_draw_arrow", F_ActionDrawArrow, 5},
    {"action_color", F_ActionColor, 1},
    {"action_font", F_ActionFont, 2},
    {"action_fullscreen", F_ActionFullscreen, 1},
    {"action_snapshot", F_ActionSnapshot, 1},
    {"action_effect", F_ActionEffect, 6},
};

// This is a linear search by exact name, and the first match wins; a null name finds nothing.
const ActionRow* FindRow(const char* name) {
  if (name == nullptr) return nullptr;
  for (const ActionRow& row : kActionRows)
    if (std::strcmp(row.name, name) == 0) return &row;
  return nullptr;
}

}  // namespace

// An unknown or null name answers -2.
int32_t Action_ArgumentCount(const char* name) {
  const ActionRow* row = FindRow(name);
  return row != nullptr ? row->argc : -2;
}

// A name counts as a question when its row's handler is one of the test handlers listed here. The
// row's name and its count play no part.
bool Action_IsQuestion(const char* name) {
  const ActionRow* row = FindRow(name);
  if (row == nullptr) return false;
  for (FunctionHandler h : {F_ActionIf, F_ActionIfVariable, F_ActionIfNumber, F_ActionIfScore, F_ActionIfLife,
                            F_ActionIfHealth, F_ActionIfDice, F_ActionIfAligned, F_ActionIfEmpty, F_ActionIfCollision,
                            F_ActionIfObject, F_ActionIfNextRoom, F_ActionIfPreviousRoom, F_ActionIfMouse,
                            F_ActionIfQuestion, F_ActionIfSound})
    if (row->handler == h) return true;
  return false;
}

void InitActionFunctions() {
  // The particle tables are reset before any action is registered; after that every row of the
  // table is added in order.
  Action_ResetParticleTables();
  for (const ActionRow& row : kActionRows) Code_Function_Add(row.name, row.handler, row.argc);
}
