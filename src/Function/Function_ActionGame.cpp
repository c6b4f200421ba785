// The actions that change rooms, end, restart, save and load the game,
// pause, show messages, play and stop sounds, replace resources from files,
// drive one particle system with up to 16 particle types and 16 emitters,
// create effects, and touch the window (full screen, cursor, snapshot, web
// page, video, CD audio).
#include <cstdio>
#include <string>

#include "Background/Background_Class.h"
#include "Background/Background_Main.h"
#include "Base/Common.h"
#include "Code/Code_Error.h"
#include "Function/Function_Action.h"
#include "Function/Function_Interaction.h"
#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Graphics_D3D.h"
#include "Graphics_API/Linux/WindowM.h"
#include "IO/IO_Main.h"
#include "Linux/DialogWindowM.h"
#include "Linux/XEventLoopM.h"
#include "Option/Option_Main.h"
#include "Particle/Particle_Effect.h"
#include "Particle/Particle_Items.h"
#include "Particle/Particle_System.h"
#include "Particle/Particle_Type.h"
#include "Platform/Clock.h"
#include "Run/Run_Global.h"
#include "Run/Run_MotionCommands.h"
#include "Run/Run_RoomDraw.h"
#include "Run/Run_Save.h"
#include "Sound/Audio_Main.h"
#include "Sound/Linux/Sound_CDM.h"
#include "Sound/Sound_Hardware.h"
#include "Sound/Sound_Main.h"
#include "Sound/Sound_Services.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"
#include "Support/Linux/LoadSave.h"

int32_t g_ActionPartSystem = -1;
int32_t g_ActionPartTypes[kActionPartSlots];
int32_t g_ActionPartEmitters[kActionPartSlots];

void Action_ResetParticleTables() {
  g_ActionPartSystem = -1;
  for (int32_t i = 0; i < kActionPartSlots; ++i) {
    g_ActionPartTypes[i] = -1;
    g_ActionPartEmitters[i] = -1;
  }
}

namespace {

#define HANDLER(Name) void Name(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args)
#define START    \
  (void)other;   \
  (void)self;    \
  (void)args;    \
  (void)argc;    \
  result.SetReal(0.0)

// --- Particle tables ------------------------------------------------------------------

bool ValidId(int32_t id) { return id >= 0 && id < kActionPartSlots; }

// The system the particle actions use, made when there is none.
int32_t EnsureSystem() {
  if (g_ActionPartSystem < 0) g_ActionPartSystem = ParticleSystem_Create();
  return g_ActionPartSystem;
}

// The particle type of an id (valid), made when the id has none yet.
int32_t EnsureType(int32_t id) {
  EnsureSystem();
  if (g_ActionPartTypes[id] < 0) g_ActionPartTypes[id] = ParticleType_Create();
  return g_ActionPartTypes[id];
}

// The particle type of the first argument's id, made when needed; -1 for an
// id outside 0..15, which the action then ignores.
int32_t TypeArg(int argc, const CValue* args) {
  const int32_t id = ArgInt(argc, args, 0);
  return ValidId(id) ? EnsureType(id) : -1;
}

// Stream and burst: the emitter must have been made by action_partemit_create.
template <void (*Emit)(int32_t, int32_t, int32_t, int32_t)>
void EmitterAction(int argc, const CValue* args) {
  const int32_t emitter = ArgInt(argc, args, 0), type = ArgInt(argc, args, 1);
  if (!ValidId(emitter) || !ValidId(type)) return;
  const int32_t system = EnsureSystem();
  if (g_ActionPartEmitters[emitter] < 0) {
    Error_ReportRunTime("The particle emitter must first be created.", false);
    return;
  }
  Emit(system, g_ActionPartEmitters[emitter], g_ActionPartTypes[type], ArgInt(argc, args, 2));
}

// --- Sounds and resources ---------------------------------------------------------------

// The checks of the replacement actions: the resource, then the file.
bool ReplacementReady(bool exists, const char* file) {
  if (!exists) {
    Error_ReportRunTime("Trying to replace non-existing resource.", false);
    return false;
  }
  if (file == nullptr || !FileExists(file)) {
    Error_ReportRunTime("File does not exist.", false);
    return false;
  }
  return true;
}

}  // namespace

// --- Rooms, game and pauses ---------------------------------------------------------------

HANDLER(F_ActionAnotherRoom) {
  START;
  Command_RoomGoto(ArgInt(argc, args, 0));
}

HANDLER(F_ActionCurrentRoom) {
  START;
  Command_RoomRestart();
}

HANDLER(F_ActionNextRoom) {
  START;
  Command_RoomGotoNext();
}

HANDLER(F_ActionPreviousRoom) {
  START;
  Command_RoomGotoPrevious();
}

HANDLER(F_ActionEndGame) {
  START;
  Command_GameEnd();
}

HANDLER(F_ActionRestartGame) {
  START;
  Command_GameRestart();
}

HANDLER(F_ActionSaveGame) {
  START;
  if (ArgIsString(argc, args, 0)) Run_SaveGame(ArgText(argc, args, 0));
}

HANDLER(F_ActionLoadGame) {
  START;
  if (ArgIsString(argc, args, 0)) Run_LoadGame(ArgText(argc, args, 0));
}

// With redraw the room is drawn and shown in the window before the wait
// (the frame's own presentation comes again at its end).
HANDLER(F_ActionSleep) {
  START;
  if (ArgFlag(argc, args, 1)) {
    DrawRoom();
    GR_D3D_Finish_Frame(true);
    if (g_SwapPending) Main_SwapGameWindow();
    GR_D3D_Start_Frame();
  }
  SleepMicroseconds(Num::RoundToInt64(ArgReal(argc, args, 0) * 1000.0));
}

// --- Messages and window ------------------------------------------------------------------

// A string is shown with its '#' line breaks; a real as "%e".  A string
// value without text shows nothing.
HANDLER(F_ActionMessage) {
  START;
  result.SetReal(1.0);
  std::string text;
  if (ArgIsString(argc, args, 0)) {
    const char* s = ArgText(argc, args, 0);
    if (s == nullptr) return;
    text = s;
    ReplaceHashNewlines(text.data());
    text.resize(std::char_traits<char>::length(text.c_str()));
  } else {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%e", ArgReal(argc, args, 0));
    text = buffer;
  }
  ShowErrorDialog(text.c_str());
  IO_Clear();
}

HANDLER(F_ActionShowInfo) {
  START;
  IO_Clear();
}

HANDLER(F_ActionShowVideo) {
  START;
  g_SplashSettings.fullscreen = ArgInt(argc, args, 1) > 0;
  g_SplashSettings.showInMain = !g_SplashSettings.fullscreen;
  if (!Video_Play()) Error_ReportRunTime("Video file not found (or name too long).", false);
  IO_Clear();
}

HANDLER(F_ActionWebpage) {
  START;
  const char* address = ArgText(argc, args, 0);
  if (Platform_ShellExecute(address != nullptr ? address : "") == 0)
    Error_ReportRunTime("Failed to open the webpage.", false);
}

// 1 windowed, 2 full screen, anything else switches.
HANDLER(F_ActionFullscreen) {
  START;
  switch (ArgInt(argc, args, 0)) {
    case 1: Window_SetFullscreen(false); break;
    case 2: Window_SetFullscreen(true); break;
    default: Window_SetFullscreen(!Window_GetFullscreen()); break;
  }
}

HANDLER(F_ActionSnapshot) {
  START;
  Command_ScreenSave(ArgText(argc, args, 0));
}

HANDLER(F_ActionSetCursor) {
  START;
  g_CursorSprite = ArgInt(argc, args, 0);
  g_ShowCursor = ArgFlag(argc, args, 1);
  Window_SetCursor(g_ShowCursor ? 0 : -1);
}

HANDLER(F_ActionCdPlay) {
  START;
  CD_Play(ArgInt(argc, args, 0), ArgInt(argc, args, 1));
}

HANDLER(F_ActionCdStop) { START; }
HANDLER(F_ActionCdPause) { START; }
HANDLER(F_ActionCdResume) { START; }

// This platform has no CD audio: a drive is "present" and never playing.
HANDLER(F_ActionCdPresent) {
  START;
  CD_Present();
  result.SetReal(1.0);
}

HANDLER(F_ActionCdPlaying) {
  START;
  CD_Playing();
}

// --- Sounds ------------------------------------------------------------------------------

HANDLER(F_ActionSound) {
  START;
  const int32_t index = ArgInt(argc, args, 0);
  const bool loop = ArgFlag(argc, args, 1);
  if (g_UseNewAudio) {
    switch (Audio_GetType(index)) {
      case 0: Audio_PlaySoundSimple(index, 1.0f, loop ? 1 : 0); break;
      case 1: Audio_PlayMusic(index, loop); break;
      default: break;
    }
    return;
  }
  CSound* sound = Sound_Get(index);
  if (sound == nullptr) {
    Error_ReportRunTime("Trying to play non-existing sound.", false);
    return;
  }
  const int32_t id = sound->GetSoundId();
  SoundHardware_Play(sound->fileName.c_str(), id, loop);
}

HANDLER(F_ActionEndSound) {
  START;
  const int32_t index = ArgInt(argc, args, 0);
  if (g_UseNewAudio) {
    switch (Audio_GetType(index)) {
      case 0: Audio_StopSound(index); break;
      case 1: Audio_StopMusic(); break;
      default: break;
    }
    return;
  }
  CSound* sound = Sound_Get(index);
  if (sound == nullptr) {
    Error_ReportRunTime("Trying to stop non-existing sound.", false);
    return;
  }
  const int32_t id = sound->GetSoundId();
  SoundHardware_Stop(sound->fileName.c_str(), id);
}

HANDLER(F_ActionIfSound) {
  START;
  const int32_t index = ArgInt(argc, args, 0);
  bool playing;
  if (g_UseNewAudio) {
    playing = Audio_IsPlaying(index);
  } else {
    CSound* sound = Sound_Get(index);
    playing = false;
    if (sound != nullptr) {
      const int32_t id = sound->GetSoundId();
      playing = SoundHardware_IsPlaying(sound->fileName.c_str(), id);
    }
  }
  result.SetReal(playing ? 1.0 : 0.0);
}

// --- Resources -----------------------------------------------------------------------------

// The replacement keeps the resource's own flags (and a sprite's origin).
HANDLER(F_ActionReplaceSprite) {
  START;
  const int32_t index = ArgInt(argc, args, 0);
  const char* file = ArgText(argc, args, 1);
  if (!ReplacementReady(Sprite_Exists(index), file)) return;
  const CSprite* s = Sprite_Get(index);
  Sprite_Replace(index, file, ArgInt(argc, args, 2), s->precise, s->transparent, s->smooth, s->preload, s->xorigin,
                 s->yorigin);
}

HANDLER(F_ActionReplaceSound) {
  START;
  const int32_t index = ArgInt(argc, args, 0);
  const char* file = ArgText(argc, args, 1);
  if (!ReplacementReady(Sound_Exists(index), file)) return;
  const CSound* s = Sound_Get(index);
  Sound_Replace(index, file, s->kind, s->preload);
}

HANDLER(F_ActionReplaceBackground) {
  START;
  const int32_t index = ArgInt(argc, args, 0);
  const char* file = ArgText(argc, args, 1);
  if (!ReplacementReady(Background_Exists(index), file)) return;
  const CBackground* b = Background_Get(index);
  Background_Replace(index, file, b->GetTransparent(), b->GetSmooth(), b->GetPreload());
}

// --- Particles -----------------------------------------------------------------------------

HANDLER(F_ActionPartsystCreate) {
  START;
  const int32_t system = EnsureSystem();
  ParticleSystem_Clear(system);
  ParticleSystem_SetDepth(system, static_cast<float>(ArgInt(argc, args, 0)));
  for (int32_t i = 0; i < kActionPartSlots; ++i) {
    g_ActionPartTypes[i] = -1;
    g_ActionPartEmitters[i] = -1;
  }
}

// The tables keep their entries: a later type action works on the old
// type in a new system.
HANDLER(F_ActionPartsystDestroy) {
  START;
  if (g_ActionPartSystem >= 0) ParticleSystem_Destroy(g_ActionPartSystem);
  g_ActionPartSystem = -1;
}

HANDLER(F_ActionPartsystClear) {
  START;
  if (g_ActionPartSystem >= 0) ParticleSystem_ClearParticles(g_ActionPartSystem);
}

HANDLER(F_ActionParttypeCreate) {
  START;
  const int32_t type = TypeArg(argc, args);
  if (type < 0) return;
  ParticleType_SetShape(type, ArgInt(argc, args, 1));
  ParticleType_SetSprite(type, ArgInt(argc, args, 2), true, false, false);
  ParticleType_SetSize(type, ArgFloat(argc, args, 3), ArgFloat(argc, args, 4), ArgFloat(argc, args, 5), 0);
}

HANDLER(F_ActionParttypeCreateOld) {
  START;
  const int32_t type = TypeArg(argc, args);
  if (type < 0) return;
  ParticleType_SetShape(type, ArgInt(argc, args, 1));
  ParticleType_SetSize(type, ArgFloat(argc, args, 2), ArgFloat(argc, args, 3), 0, 0);
  ParticleType_SetColor2(type, ArgInt(argc, args, 4), ArgInt(argc, args, 5));
}

// Kind 0 mixes the two colours at random; any other kind changes from the
// first to the second over the particle's life.
HANDLER(F_ActionParttypeColor) {
  START;
  const int32_t type = TypeArg(argc, args);
  if (type < 0) return;
  if (ArgInt(argc, args, 1) != 0) {
    ParticleType_SetColor2(type, ArgInt(argc, args, 2), ArgInt(argc, args, 3));
  } else {
    ParticleType_SetColorMix(type, ArgInt(argc, args, 2), ArgInt(argc, args, 3));
  }
  ParticleType_SetAlpha2(type, ArgFloat(argc, args, 4), ArgFloat(argc, args, 5));
}

HANDLER(F_ActionParttypeLife) {
  START;
  const int32_t type = TypeArg(argc, args);
  if (type >= 0) ParticleType_SetLife(type, ArgInt(argc, args, 1), ArgInt(argc, args, 2));
}

// The friction slows the speed: a negative increment.
HANDLER(F_ActionParttypeSpeed) {
  START;
  const int32_t type = TypeArg(argc, args);
  if (type < 0) return;
  ParticleType_SetSpeed(type, ArgFloat(argc, args, 1), ArgFloat(argc, args, 2), -ArgFloat(argc, args, 5), 0);
  ParticleType_SetDirection(type, ArgFloat(argc, args, 3), ArgFloat(argc, args, 4), 0, 0);
}

HANDLER(F_ActionParttypeGravity) {
  START;
  const int32_t type = TypeArg(argc, args);
  if (type >= 0) ParticleType_SetGravity(type, ArgFloat(argc, args, 1), ArgFloat(argc, args, 2));
}

// The step and death types are read as their entries are (not made here).
HANDLER(F_ActionParttypeSecondary) {
  START;
  const int32_t stepId = ArgInt(argc, args, 1), deathId = ArgInt(argc, args, 3);
  if (!ValidId(stepId) || !ValidId(deathId)) return;
  const int32_t type = TypeArg(argc, args);
  if (type < 0) return;
  ParticleType_SetStep(type, ArgInt(argc, args, 2), g_ActionPartTypes[stepId]);
  ParticleType_SetDeath(type, ArgInt(argc, args, 4), g_ActionPartTypes[deathId]);
}

HANDLER(F_ActionPartemitCreate) {
  START;
  const int32_t id = ArgInt(argc, args, 0);
  if (!ValidId(id)) return;
  const int32_t system = EnsureSystem();
  if (g_ActionPartEmitters[id] < 0) g_ActionPartEmitters[id] = ParticleEmitter_Create(system);
  ParticleEmitter_SetRegion(system, g_ActionPartEmitters[id], ArgFloat(argc, args, 2), ArgFloat(argc, args, 3),
                            ArgFloat(argc, args, 4), ArgFloat(argc, args, 5), ArgInt(argc, args, 1), 0);
}

// The entry goes back to "not created", so that creating the id again makes
// a new emitter.
HANDLER(F_ActionPartemitDestroy) {
  START;
  const int32_t id = ArgInt(argc, args, 0);
  if (!ValidId(id)) return;
  const int32_t system = EnsureSystem();
  if (g_ActionPartEmitters[id] >= 0) ParticleEmitter_Destroy(system, g_ActionPartEmitters[id]);
  g_ActionPartEmitters[id] = -1;
}

HANDLER(F_ActionPartemitBurst) {
  START;
  EmitterAction<ParticleEmitter_Burst>(argc, args);
}

HANDLER(F_ActionPartemitStream) {
  START;
  EmitterAction<ParticleEmitter_SetStream>(argc, args);
}

HANDLER(F_ActionEffect) {
  START;
  Effect_Create(ArgReal(argc, args, 5) < 0.5, ArgInt(argc, args, 0), Action_RelX(self, ArgFloat(argc, args, 1)),
                Action_RelY(self, ArgFloat(argc, args, 2)), ArgInt(argc, args, 3), ArgInt(argc, args, 4));
}
