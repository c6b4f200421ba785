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

STAND_IN void GR_Draw_Init() {}                 // stand-in until 2D drawing is built
STAND_IN void GR_Draw_Clear(uint32_t colour) { Graphics::Clear(colour, 1.0f, 0, 7); }  // stand-in until 2D drawing is built; clears as it will, so the room colour shows
STAND_IN float GR_Draw_Get_Alpha() { return 1.0f; }  // stand-in until 2D drawing is built: the start value
STAND_IN void GR_D3D_Init_Primitives() {}       // empty on this platform
STAND_IN void GR_Text_Free_Default_Font() {}    // stand-in until fonts are built
static int s_TransitionSteps = 1;  // stand-in until transitions are built
STAND_IN int GR_Transition_Get_Steps() { return s_TransitionSteps; }                      // stand-in until transitions are built
STAND_IN void GR_Transition_Set_Steps(int steps) { s_TransitionSteps = steps <= 0 ? 1 : steps; }  // stand-in, as above

STAND_IN int Font_Find(const char*) { return -1; }                 // stand-in until fonts are built

STAND_IN void GR_Draw_Rectangle_Color(float, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, bool) {}  // stand-in until 2D drawing is built
STAND_IN void GR_Draw_Primitive_Begin(int, int) {}  // stand-in until 2D drawing is built
STAND_IN void GR_Draw_Vertex(float, float) {}       // stand-in until 2D drawing is built
STAND_IN void GR_Draw_Primitive_End() {}            // stand-in until 2D drawing is built
STAND_IN void GR_Text_Draw(float, float, const char*, int, int) {}  // stand-in until text drawing is built
STAND_IN int GR_Text_Width(const char*, int, int) { return 1; }     // stand-in until text drawing is built


STAND_IN void* DebugForm_Create() { return nullptr; }  // no debug form on this platform
STAND_IN void DebugForm_Delete(void*) {}              // no debug form on this platform
