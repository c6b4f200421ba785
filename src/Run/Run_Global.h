// The run state of the game and the frame tick.
//
// One frame is: pacing (wait on the monotonic clock until the frame's time
// has come, count frames per second), then one frame of work (audio tick,
// one game step between the start and the finish of a graphics frame, and
// the pending room change).  The two halves are separate functions so that
// tests can run frames against a fake clock without waiting.
#pragma once

#include <cstdint>

#include "Support/Support_RunState.h"  // g_Fps, g_DebugPaused

class CRoom;

// --- Run state ----------------------------------------------------------------

extern uint8_t g_Running;      // the main loop runs while set
// The debugger link's poll at the end of each frame; installed by the
// debugger when its code starts.
extern void (*g_FrameDebugPoll)();
// The pending room change: -1 none; a room index; -100 end the game; -200
// restart; -400 end after a fatal error.  Events do nothing while it is set.
extern int32_t g_NewRoom;
extern uint8_t g_DrawEnabled;  // automatic drawing of the room
extern int32_t g_StepCount;
extern int64_t g_DeltaTime;     // microseconds between the starts of the last two steps
extern int64_t g_LastStepTime;  // start of the previous step
extern uint8_t g_GraphicsResetPending;

// Pacing: end of the last wait, start of the counting second, frames in it,
// frames of the last whole second.
extern int64_t g_FrameTarget;
extern int64_t g_SecondStart;
extern int32_t g_FrameCounter;

enum : int32_t {
  kNewRoomNone = -1,
  kNewRoomEndGame = -100,
  kNewRoomRestart = -200,
  kNewRoomLoadGame = -300,
  kNewRoomFatal = -400,
};

// --- Game values (saved with the game) ----------------------------------------

extern char* g_CaptionScore;   // owned (memory manager) or null
extern char* g_CaptionLives;
extern char* g_CaptionHealth;
extern int32_t g_TransitionKind;
extern int32_t g_Score;
extern uint8_t g_ShowScore;
extern uint8_t g_CaptionsSet;
extern int32_t g_Lives;
extern uint8_t g_ShowLives;
extern double g_Health;
extern uint8_t g_ShowHealth;
extern int32_t g_CursorSprite;

// The defaults of the run state (start-up); also hands the game, system,
// keyboard and mouse variables to the variable registry.
void Run_InitGlobals();
// Frees the captions (shutdown, tests).
void Run_FreeGlobals();
void Run_SetCurrentRoom(CRoom* room);

// Replaces an owned caption by a copy of text (null: none).
void Run_SetCaption(char** caption, const char* text);

// --- The main loop -------------------------------------------------------------

// Starts the game when it is not running and enters the main loop's state.
void Run_Start();
void Run_EnterMainLoop();
// One pass of the main loop: pacing, then one frame of work.  Answers the
// room speed (60 without a room).
int32_t Run_Frame();
// The pacing half: the wait until the frame's time (spinning on the clock)
// and the frames-per-second count.  Answers the microseconds waited.
int64_t Run_PaceFrame();
// The work half: audio tick, the step between frame start and finish
// (unless the debugger paused the game), the pending room change and the
// debugger poll.
void Run_FrameWork();
// The main loop's frame tick.
void Run_FrameTick();

// --- Room and game commands (requests acted on after the step) ----------------

void Command_RoomGoto(int32_t room);
void Command_RoomGotoPrevious();
void Command_RoomGotoNext();
void Command_RoomRestart();
void Command_GameEnd();
void Command_GameRestart();
