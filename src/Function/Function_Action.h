// The Action group: the engine side of the drag-and-drop actions.  Each
// action is an ordinary built-in named action_...; what they share is the
// relative flag (g_ArgumentRelative, set by action_set_relative and cleared
// around every event's code), which makes position arguments relative to
// the calling instance and value arguments add to the current value, and
// the test actions' answers, the reals 1 and 0.
//
// The handlers live in four files: the framework and test actions
// (Function_Action.cpp, which also registers the group), motion, paths,
// instances, sprites, alarms and timelines (Function_ActionMotion.cpp),
// score, lives, health, caption and drawing (Function_ActionDraw.cpp), and
// rooms, the game, sounds, particles, resources and the window
// (Function_ActionGame.cpp).
#pragma once

#include <cstdint>

#include "Code/Code_Function.h"
#include "Function/Function_Args.h"

class CInstance;

// --- The relative flag ---------------------------------------------------------

// A position argument as the action uses it: with the relative flag set
// and a calling instance, the caller's x (or y) is added, a single-precision
// sum.
float Action_RelX(const CInstance* self, float x);
float Action_RelY(const CInstance* self, float y);
bool Action_Relative();

// --- The action particle tables --------------------------------------------------

// The particle system the particle actions use (-1: none yet), and the
// particle type and emitter behind each of the 16 ids the actions name
// (-1: not created yet).  Ids outside 0..15 name nothing: an action given
// one does nothing.
constexpr int32_t kActionPartSlots = 16;
extern int32_t g_ActionPartSystem;
extern int32_t g_ActionPartTypes[kActionPartSlots];
extern int32_t g_ActionPartEmitters[kActionPartSlots];
// The system and all 32 entries back to -1 (InitActionFunctions does it).
void Action_ResetParticleTables();

// --- Registration -----------------------------------------------------------------

// The registered argument count of an action name ("action_move"), or -2
// for a name that is not one of the group's.  The game builder checks the
// action lists of a game description with it.
int32_t Action_ArgumentCount(const char* name);
// Whether the action answers a test result (the test actions and
// action_if), so that an action list may put a block under it.
bool Action_IsQuestion(const char* name);

#define ACTION_HANDLER(Name) void Name(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args)

// The one empty handler of the six obsolete names.
ACTION_HANDLER(F_NoAction);

// Framework and test actions (Function_Action.cpp).
ACTION_HANDLER(F_ActionSetRelative);
ACTION_HANDLER(F_ActionIf);
ACTION_HANDLER(F_ActionIfVariable);
ACTION_HANDLER(F_ActionIfNumber);
ACTION_HANDLER(F_ActionIfScore);
ACTION_HANDLER(F_ActionIfLife);
ACTION_HANDLER(F_ActionIfHealth);
ACTION_HANDLER(F_ActionIfDice);
ACTION_HANDLER(F_ActionIfAligned);
ACTION_HANDLER(F_ActionIfEmpty);
ACTION_HANDLER(F_ActionIfCollision);
ACTION_HANDLER(F_ActionIfObject);
ACTION_HANDLER(F_ActionIfNextRoom);
ACTION_HANDLER(F_ActionIfPreviousRoom);
ACTION_HANDLER(F_ActionIfMouse);
ACTION_HANDLER(F_ActionIfQuestion);
ACTION_HANDLER(F_ActionExecuteScript);
ACTION_HANDLER(F_ActionInherited);

// Motion, path, instance, sprite, alarm and timeline actions
// (Function_ActionMotion.cpp).
ACTION_HANDLER(F_ActionMove);
ACTION_HANDLER(F_ActionSetMotion);
ACTION_HANDLER(F_ActionSetHspeed);
ACTION_HANDLER(F_ActionSetVspeed);
ACTION_HANDLER(F_ActionSetGravity);
ACTION_HANDLER(F_ActionSetFriction);
ACTION_HANDLER(F_ActionMovePoint);
ACTION_HANDLER(F_ActionMoveTo);
ACTION_HANDLER(F_ActionMoveStart);
ACTION_HANDLER(F_ActionMoveRandom);
ACTION_HANDLER(F_ActionSnap);
ACTION_HANDLER(F_ActionWrap);
ACTION_HANDLER(F_ActionReverseXdir);
ACTION_HANDLER(F_ActionReverseYdir);
ACTION_HANDLER(F_ActionMoveContact);
ACTION_HANDLER(F_ActionBounce);
ACTION_HANDLER(F_ActionLinearStep);
ACTION_HANDLER(F_ActionPotentialStep);
ACTION_HANDLER(F_ActionPath);
ACTION_HANDLER(F_ActionPathEnd);
ACTION_HANDLER(F_ActionPathPosition);
ACTION_HANDLER(F_ActionPathSpeed);
ACTION_HANDLER(F_ActionKillObject);
ACTION_HANDLER(F_ActionCreateObject);
ACTION_HANDLER(F_ActionCreateObjectMotion);
ACTION_HANDLER(F_ActionCreateObjectRandom);
ACTION_HANDLER(F_ActionChangeObject);
ACTION_HANDLER(F_ActionKillPosition);
ACTION_HANDLER(F_ActionSetSprite);
ACTION_HANDLER(F_ActionSpriteSet);
ACTION_HANDLER(F_ActionSpriteTransform);
ACTION_HANDLER(F_ActionSpriteColor);
ACTION_HANDLER(F_ActionSetAlarm);
ACTION_HANDLER(F_ActionSetTimeline);
ACTION_HANDLER(F_ActionTimelineSet);
ACTION_HANDLER(F_ActionTimelineStart);
ACTION_HANDLER(F_ActionTimelinePause);
ACTION_HANDLER(F_ActionTimelineStop);
ACTION_HANDLER(F_ActionSetTimelinePosition);
ACTION_HANDLER(F_ActionSetTimelineSpeed);

// Score, lives, health, caption and drawing actions (Function_ActionDraw.cpp).
ACTION_HANDLER(F_ActionSetScore);
ACTION_HANDLER(F_ActionSetLife);
ACTION_HANDLER(F_ActionSetHealth);
ACTION_HANDLER(F_ActionSetCaption);
ACTION_HANDLER(F_ActionDrawScore);
ACTION_HANDLER(F_ActionDrawLife);
ACTION_HANDLER(F_ActionDrawVariable);
ACTION_HANDLER(F_ActionDrawText);
ACTION_HANDLER(F_ActionDrawTextTransformed);
ACTION_HANDLER(F_ActionColor);
ACTION_HANDLER(F_ActionFont);
ACTION_HANDLER(F_ActionDrawRectangle);
ACTION_HANDLER(F_ActionDrawEllipse);
ACTION_HANDLER(F_ActionDrawEllipseGradient);
ACTION_HANDLER(F_ActionDrawGradientHor);
ACTION_HANDLER(F_ActionDrawGradientVert);
ACTION_HANDLER(F_ActionDrawLine);
ACTION_HANDLER(F_ActionDrawArrow);
ACTION_HANDLER(F_ActionDrawHealth);
ACTION_HANDLER(F_ActionDrawSprite);
ACTION_HANDLER(F_ActionDrawLifeImages);
ACTION_HANDLER(F_ActionDrawBackground);
ACTION_HANDLER(F_ActionHighscoreShow);
ACTION_HANDLER(F_ActionHighscoreClear);

// Room, game, sound, particle, resource and interface actions
// (Function_ActionGame.cpp).
ACTION_HANDLER(F_ActionAnotherRoom);
ACTION_HANDLER(F_ActionCurrentRoom);
ACTION_HANDLER(F_ActionNextRoom);
ACTION_HANDLER(F_ActionPreviousRoom);
ACTION_HANDLER(F_ActionEndGame);
ACTION_HANDLER(F_ActionRestartGame);
ACTION_HANDLER(F_ActionSaveGame);
ACTION_HANDLER(F_ActionLoadGame);
ACTION_HANDLER(F_ActionSleep);
ACTION_HANDLER(F_ActionMessage);
ACTION_HANDLER(F_ActionShowInfo);
ACTION_HANDLER(F_ActionShowVideo);
ACTION_HANDLER(F_ActionWebpage);
ACTION_HANDLER(F_ActionFullscreen);
ACTION_HANDLER(F_ActionSnapshot);
ACTION_HANDLER(F_ActionSetCursor);
ACTION_HANDLER(F_ActionCdPlay);
ACTION_HANDLER(F_ActionCdStop);
ACTION_HANDLER(F_ActionCdPause);
ACTION_HANDLER(F_ActionCdResume);
ACTION_HANDLER(F_ActionCdPresent);
ACTION_HANDLER(F_ActionCdPlaying);
ACTION_HANDLER(F_ActionSound);
ACTION_HANDLER(F_ActionEndSound);
ACTION_HANDLER(F_ActionIfSound);
ACTION_HANDLER(F_ActionReplaceSprite);
ACTION_HANDLER(F_ActionReplaceSound);
ACTION_HANDLER(F_ActionReplaceBackground);
ACTION_HANDLER(F_ActionPartsystCreate);
ACTION_HANDLER(F_ActionPartsystDestroy);
ACTION_HANDLER(F_ActionPartsystClear);
ACTION_HANDLER(F_ActionParttypeCreate);
ACTION_HANDLER(F_ActionParttypeCreateOld);
ACTION_HANDLER(F_ActionParttypeColor);
ACTION_HANDLER(F_ActionParttypeLife);
ACTION_HANDLER(F_ActionParttypeSpeed);
ACTION_HANDLER(F_ActionParttypeGravity);
ACTION_HANDLER(F_ActionParttypeSecondary);
ACTION_HANDLER(F_ActionPartemitCreate);
ACTION_HANDLER(F_ActionPartemitDestroy);
ACTION_HANDLER(F_ActionPartemitBurst);
ACTION_HANDLER(F_ActionPartemitStream);
ACTION_HANDLER(F_ActionEffect);

#undef ACTION_HANDLER
