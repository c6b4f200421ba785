#include "Brickloom/Brickloom_Start.h"

#include <cstdlib>

#include "Brickloom/Brickloom.h"
#include "Code/Code_Code.h"
#include "Code/Code_Constant.h"
#include "Code/Code_Function.h"
#include "Debug/Debug_Services.h"
#include "Extension/Extension_Services.h"
#include "Font/Graphics_Text.h"
#include "Function/Function_Buffer.h"
#include "Function/Function_Data_Structures.h"
#include "Function/Function_File.h"
#include "Function/Function_Services.h"
#include "Graphics/Graphics_EmbeddedImages.h"
#include "Graphics/Graphics_Services.h"
#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Graphics_D3D.h"
#include "Graphics_API/Graphics_Texture.h"
#include "Linux/BrickloomM.h"
#include "Networking/Networking_Services.h"
#include "Particle/Particle_Services.h"
#include "Physics/Physics_Services.h"
#include "Platform/Console.h"
#include "Run/Run_InstanceWorld.h"
#include "Runner/Runner_Form.h"
#include "Runner/Runner_Load.h"
#include "Runner/Runner_Services.h"
#include "Script/Script_Main.h"
#include "Sound/Sound_Services.h"
#include "Steam/Steam_Services.h"
#include "Support/Support_Digest.h"
#include "Variable/Code_Variable.h"
#include "Variable/Variable_Main.h"

// From the virtual machine (its header and the command line's both declare
// the trace flag).
void VM_ClearBreakpoints();
void VM_Free();

bool InitRunner() {
  EmbeddedImage_SetTable(EmbeddedImage_BuiltInTable());
  Platform_Init();
  CRC32_InitTable();
  GR_Draw_Init();
  Code_Constant_Init();
  GR_D3D_Init_Primitives();
  Particle_Init();
  Run_InitGlobals();
  SoundHardware_Startup();
  Variable_BuiltIn_Init();
  Path_Reset();
  HighScore_Init();
  Run_ClearPendingLists();
  ProcessMessages();
  return true;
}

namespace {

// The loader registers the built-ins when it has read the header chunk.
struct LoaderFunctionsInstaller {
  LoaderFunctionsInstaller() { g_LoaderInitFunctions = InitBLSFunctions; }
} s_LoaderFunctionsInstaller;

}  // namespace

void InitBLSFunctions() {
  struct Group {
    const char* word;
    void (*first)();
    void (*second)();
  };
  static const Group kGroups[] = {
      {"HighScore..", HighScore_Load, nullptr},
      {"Game..", InitGameFunctions, nullptr},
      {"Math..", InitMathFunctions, nullptr},
      {"Graphic..", InitGraphicFunctions, nullptr},
      {"Action..", InitActionFunctions, nullptr},
      {"File..", InitFileFunctions, nullptr},
      {"Resource..", InitResourceFunctions, nullptr},
      {"Interaction..", InitInteractionFunctions, nullptr},
      {"3D..", Init3DFunctions, nullptr},
      {"Particle..", InitParticleFunctions, nullptr},
      {"Misc..", InitMiscFunctions, nullptr},
      {"DS..", InitDSFunctions, nullptr},
      {"Sound..", InitSoundFunctions, nullptr},
      {"DPlay..", InitDPlayFunctions, nullptr},
      {"Physics..", InitPhysicsFunctions, nullptr},
      {"Gamepad..", InitGamepadFunctions, nullptr},
      {"Buffers..", InitBuffersFunctions, nullptr},
      {"Networking..", InitNetworkingFunctions, InitSteamFunctions},
      {"Tobu..", InitTobuFunctions, InitWin8Functions},
  };
  for (const Group& group : kGroups) {
    g_DebugConsole->Output("%s", group.word);
    group.first();
    if (group.second != nullptr) group.second();
  }
  g_DebugConsole->Output("Fini\n");
}

bool StartRunner() {
  Extension_InstallHooks();
  RunnerLoadGame();

  g_DebugConsole->Output("Get Resolution\n");
  if (g_GameImage.Empty() || !LoadGameHeader(g_GameImage)) {
    // A file that cannot be read or whose header pass fails ends the start
    // before any window is made.  A name that could not be bound has shown
    // its own fatal report.
    if (!g_LoadFatalShown) g_DebugConsole->Output("Failed to load the game\n");
    return false;
  }

  g_DebugConsole->Output("Create Window\n");
  // Without a display (or one that offers no OpenGL visual) nothing would
  // ever show: the start ends here, as for a game that cannot be loaded,
  // before sound or anything else starts.  The window code has said why.
  if (!g_RunnerGraphics.createWindow(g_WindowWidth, g_WindowHeight)) return false;

  g_DebugConsole->Output("Init Graphics\n");
  if (!Runner_InitGraphics()) return false;

  g_DebugConsole->Output("IO Init\n");
  IO_Init();
  g_DebugConsole->Output("Process Messages\n");
  ProcessMessages();
  g_DebugConsole->Output("Start Frame\n");
  g_RunnerGraphics.startFrame();
  g_DebugConsole->Output("Part Create Textures\n");
  Particle_InitShapeTextures();
  g_DebugConsole->Output("Debug Init Remote Interface\n");
  Debug_InitRemoteInterface();
  g_DebugConsole->Output("VM Init\n");
  VM_ClearBreakpoints();
  g_DebugConsole->Output("Create Score Form\n");
  ScoreForm_Create();
  g_DebugConsole->Output("Create Load Form\n");
  g_DebugConsole->Output("Create Error Form\n");
  if (g_ErrorForm == nullptr) g_ErrorForm = new ErrorForm();
  g_DebugConsole->Output("Do The Work\n");
  std::srand(2101988);

  if (!LoadGameData()) {
    if (!g_LoadFatalShown) g_DebugConsole->Output("Failed to load the game\n");
    return false;
  }
  Variable_Init();

  g_DebugConsole->Output("PrepareGame()\n");
  if (!PrepareGame()) return false;

  g_DebugConsole->Output("Run_Start\n");
  Run_Start();
  return true;
}

void ShutdownRunner() {
  TobuFunctions_Shutdown();
  Network_Shutdown();
  Steam_Shutdown();
  HighScore_Save();
  Code_Constant_Free();
  Code_Function_Free();
  Code_FreeArguments();
  Motion_Grid_DestroyAll();
  Room_FreeAll();
  Physics_Shutdown();
  Instance_FreeTables();
  Run_DeletePersistentInstances();
  Object_FreeAll();
  Particle_Shutdown();
  Sprite_PreShutdown();
  Sprite_Shutdown();
  Graphics::End();
  Background_Shutdown();
  GR_Texture_Free_All();
  Script_Shutdown();
  Variable_Free();
  Font_Shutdown();
  GR_Text_Free_Default_Font();
  Event_FreeLibraryCode();
  File_CloseAllBinary();
  // An INI file the game left open keeps its changes.
  Ini_CloseAtEnd();
  Registry_Free();
  Sound_Shutdown();
  GR_D3D_End();
  Platform_Shutdown();
  VM_Free();
}
