// Stand-ins for graphics services that are not built yet, so that the rest of
// the engine links and can be tested alone.  They are weak, so the real
// service takes their place as soon as it is linked.
#include <cstdint>

#include "Graphics/Graphics_Profiler.h"
#include "Graphics/Graphics_Services.h"
#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Linux/WindowM.h"
#include "Linux/XEventLoopM.h"

// Values the loader and run loop own; these defaults give way to their
// definitions wherever those are linked in.
#define STAND_IN __attribute__((weak))
STAND_IN int32_t g_NewRoom = -1;
STAND_IN uint32_t g_GameOptionFlags = 0;
STAND_IN const char* g_DisplayName = nullptr;
STAND_IN char* g_OptionsDisplayName = nullptr;
STAND_IN uint8_t g_Running = 0;

STAND_IN void Profiler_BeginFrame() {}                 // stand-in until the profiler is built
STAND_IN void Profiler_Begin(uint32_t, const char*) {}  // stand-in until the profiler is built
STAND_IN void Profiler_End() {}                        // stand-in until the profiler is built
STAND_IN void Overlay_Init() {}                        // stand-in until the debug overlay is built
STAND_IN void Overlay_EndFrame() {}                    // stand-in until the debug overlay is built
STAND_IN void Overlay_BeginDraw() {}                   // stand-in until the debug overlay is built
STAND_IN void Overlay_EndDraw() {}                     // stand-in until the debug overlay is built

STAND_IN void GR_D3D_Init_Primitives() {}       // empty on this platform
static int s_TransitionSteps = 1;  // stand-in until transitions are built
STAND_IN int GR_Transition_Get_Steps() { return s_TransitionSteps; }                      // stand-in until transitions are built
STAND_IN void GR_Transition_Set_Steps(int steps) { s_TransitionSteps = steps <= 0 ? 1 : steps; }  // stand-in, as above

STAND_IN struct GLTexture* g_OverlayFont = nullptr;  // stand-in until the debug overlay is built

STAND_IN void* DebugForm_Create() { return nullptr; }  // no debug form on this platform
STAND_IN void DebugForm_Delete(void*) {}              // no debug form on this platform
