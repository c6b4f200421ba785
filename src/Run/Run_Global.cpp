// The run state, the main loop's start and the frame tick.
#include "Run/Run_Global.h"

#include <cstring>

#include "Base/SpinWait.h"
#include "Code/Code_Error.h"
#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Graphics_D3D.h"
#include "IO/IO_Main.h"
#include "Linux/BrickloomM.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "Run/Run_Game.h"
#include "Run/Run_Step.h"
#include "Run/Run_Variables.h"
#include "Sound/Sound_Services.h"

void (*g_FrameDebugPoll)() = nullptr;
uint8_t g_DrawEnabled = 1;
int32_t g_StepCount = 0;
int64_t g_DeltaTime = 0;
int64_t g_LastStepTime = 0;
uint8_t g_GraphicsResetPending = 0;

int64_t g_FrameTarget = 0;
int64_t g_SecondStart = 0;
int32_t g_FrameCounter = 0;

char* g_CaptionScore = nullptr;
char* g_CaptionLives = nullptr;
char* g_CaptionHealth = nullptr;
int32_t g_TransitionKind = 0;
int32_t g_Score = 0;
uint8_t g_ShowScore = 1;
uint8_t g_CaptionsSet = 0;
int32_t g_Lives = -1;
uint8_t g_ShowLives = 0;
double g_Health = 100.0;
uint8_t g_ShowHealth = 0;
int32_t g_CursorSprite = -1;

namespace {

constexpr int64_t kMicrosPerSecond = 1000000;

// A caption block of exactly the text's size, under this file's tag.
char* CaptionBlock(const char* text) {
  const size_t n = strlen(text) + 1;
  char* block = static_cast<char*>(MemoryManager::Alloc(static_cast<int>(n), __FILE__, __LINE__, false));
  memcpy(block, text, n);
  return block;
}

int32_t CurrentRoomSpeed() {
  if (g_CurrentRoom == nullptr) return 60;
  // A room that asks for no speed at all runs at one step per second; the
  // room record itself is corrected.
  if (g_CurrentRoom->speed <= 0) g_CurrentRoom->speed = 1;
  return g_CurrentRoom->speed;
}

}  // namespace

void Run_SetCaption(char** caption, const char* text) {
  if (*caption != nullptr) MemoryManager::Free(*caption);
  *caption = text != nullptr ? CaptionBlock(text) : nullptr;
}

void Run_InitGlobals() {
  Run_SetCaption(&g_CaptionScore, "Score: '");
  Run_SetCaption(&g_CaptionLives, "Lives: ");
  Run_SetCaption(&g_CaptionHealth, "Health: ");
  g_Running = 0;
  g_DebugPaused = 0;
  g_TransitionKind = 0;
  g_Score = 0;
  g_ShowScore = 1;
  g_CaptionsSet = 0;
  g_Lives = -1;
  g_ShowLives = 0;
  g_Health = 100.0;
  g_ShowHealth = 0;
  g_ViewCurrent = 0;
  g_CursorSprite = -1;
  g_StepCount = 0;
  g_DrawEnabled = 1;
  // A fatal error ends the game after the current step; every error shown
  // forgets the input that led to it.
  g_ErrorHooks.requestGameEnd = [] { g_NewRoom = kNewRoomFatal; };
  g_ErrorHooks.clearInput = IO_Clear;
  Run_ProvideVariables();
}

void Run_FreeGlobals() {
  Run_SetCaption(&g_CaptionScore, nullptr);
  Run_SetCaption(&g_CaptionLives, nullptr);
  Run_SetCaption(&g_CaptionHealth, nullptr);
}

void Run_SetCurrentRoom(CRoom* room) { g_CurrentRoom = room; }

// --- Main loop -------------------------------------------------------------------

void Run_Start() {
  if (!g_Running) {
    g_Running = 1;
    StartGame();
  }
  g_Running = 1;
  g_DebugPaused = 0;
  Run_EnterMainLoop();
}

void Run_EnterMainLoop() {
  Platform_BeforeRun();
  g_Fps = 0;
  g_FrameCounter = 0;
  g_FrameTarget = GetMicroseconds();
  g_SecondStart = g_FrameTarget;
  ProcessMessages();
  g_DebugConsole->Output("**********************************.\n");
  g_DebugConsole->Output("Entering main loop.\n");
  g_DebugConsole->Output("**********************************.\n");
  MemoryManager::DumpStats(-1, "Current Memory Stats");
  g_LastStepTime = GetMicroseconds();
}

int64_t Run_PaceFrame() {
  MemoryManager::Tick();
  const int64_t now = GetMicroseconds();
  if (now < g_FrameTarget) g_FrameTarget = now;
  const int32_t speed = CurrentRoomSpeed();

  const int64_t elapsed = now - g_FrameTarget;
  const double budget = static_cast<double>(kMicrosPerSecond) / speed - static_cast<double>(elapsed);
  int64_t wait = 0;
  if (budget >= 0.0) {
    wait = static_cast<int64_t>(budget);  // below 1e6 + 1: always in range
    if (wait >= kMicrosPerSecond) wait = kMicrosPerSecond;
  }
  // Sleeps for all but the last fraction of a millisecond, which it spins:
  // the frame starts as precisely as a spin would start it, and an idle
  // game leaves the processor free.
  WaitMicroseconds(wait);

  g_FrameTarget = now + wait;
  if (g_FrameTarget < g_SecondStart) g_SecondStart = g_FrameTarget;
  if (g_FrameTarget / kMicrosPerSecond > g_SecondStart / kMicrosPerSecond) {
    g_SecondStart = g_FrameTarget;
    g_Fps = g_FrameCounter;
    g_FrameCounter = 1;
  } else {
    ++g_FrameCounter;
  }
  return wait;
}

void Run_FrameWork() {
  SoundHardware_Tick();
  if (!g_DebugPaused) {
    if (g_GraphicsResetPending) {
      Graphics::Reset();
      g_GraphicsResetPending = 0;
    }
    GR_D3D_Start_Frame();
    Run_Step();
    IO_DrawVirtualButtons();
    // A frame that leads into another room is not shown.
    GR_D3D_Finish_Frame(g_NewRoom < 0 ? g_DrawEnabled != 0 : false);

    const int32_t pending = g_NewRoom;
    if (pending == kNewRoomEndGame || pending == kNewRoomFatal) {
      g_Running = 0;
      return;
    }
    if (pending == kNewRoomRestart) {
      EndGame();
      StartGame();
    } else if (pending >= 0) {
      EndRoom(false);
      StartRoom(pending, false);
    } else if (pending != kNewRoomNone) {
      // No other code is produced; one that turns up is dropped rather
      // than left to stop every later event.
      g_NewRoom = kNewRoomNone;
    }
  }
  if (g_FrameDebugPoll != nullptr) g_FrameDebugPoll();
}

int32_t Run_Frame() {
  Run_PaceFrame();
  Run_FrameWork();
  return g_CurrentRoom != nullptr ? g_CurrentRoom->speed : 60;
}

void Run_FrameTick() { Run_Frame(); }

// --- Room and game commands ---------------------------------------------------------

namespace {

void RequestRoom(int32_t target) {
  g_TransitionKind = 0;
  g_NewRoom = target;
  if (!Room_Exists(target)) {
    Error_ReportRunTimeF(true, "Unexisting room number: %d", target);
    g_NewRoom = kNewRoomFatal;
  }
}

}  // namespace

void Command_RoomGoto(int32_t room) { RequestRoom(room); }

void Command_RoomRestart() { RequestRoom(g_CurrentRoomIndex); }

void Command_RoomGotoPrevious() {
  if (Room_First() == g_CurrentRoomIndex) {
    Error_ReportRunTime("Moving to previous room before the first room.", true);
    g_NewRoom = kNewRoomFatal;
    return;
  }
  RequestRoom(Room_Previous(g_CurrentRoomIndex));
}

void Command_RoomGotoNext() {
  if (Room_Last() == g_CurrentRoomIndex) {
    Error_ReportRunTime("Moving to next room after the last room.", true);
    g_NewRoom = kNewRoomFatal;
    return;
  }
  RequestRoom(Room_Next(g_CurrentRoomIndex));
}

void Command_GameEnd() { g_NewRoom = kNewRoomEndGame; }

void Command_GameRestart() { g_NewRoom = kNewRoomRestart; }
