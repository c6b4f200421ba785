// Stand-ins for graphics services that are not built yet, so that the rest of
// the engine links and can be tested alone.  Each is replaced by the real
// service when its area is built.
#include <cstdint>

#include "Graphics/Graphics_PNG.h"
#include "Graphics/Graphics_Profiler.h"
#include "Graphics/Graphics_Services.h"
#include "Graphics_API/Linux/WindowM.h"
#include "Linux/XEventLoopM.h"

// Values the loader and run loop own; these weak defaults give way to their
// definitions wherever those are linked in.
__attribute__((weak)) int32_t g_NewRoom = -1;
__attribute__((weak)) uint32_t g_GameOptionFlags = 0;
__attribute__((weak)) const char* g_DisplayName = nullptr;
__attribute__((weak)) char* g_OptionsDisplayName = nullptr;

unsigned char* PNG_LoadImage(const void*, int, int* w, int* h, bool) {  // stand-in until PNG decoding is built
  if (w) *w = -1;
  if (h) *h = -1;
  return nullptr;
}
void PNG_FreeImage() {}  // stand-in until PNG decoding is built

void Profiler_BeginFrame() {}                 // stand-in until the profiler is built
void Profiler_Begin(uint32_t, const char*) {}  // stand-in until the profiler is built
void Profiler_End() {}                        // stand-in until the profiler is built
void Overlay_Init() {}                        // stand-in until the debug overlay is built
void Overlay_EndFrame() {}                    // stand-in until the debug overlay is built
void Overlay_BeginDraw() {}                   // stand-in until the debug overlay is built
void Overlay_EndDraw() {}                     // stand-in until the debug overlay is built

int GR_Texture_Create_From_Data(const void*, int, int, bool) { return -1; }  // stand-in until the texture table is built
void GR_Texture_Free_All() {}     // stand-in until the texture table is built
void GR_Texture_Empty_Table() {}  // stand-in until the texture table is built

int32_t g_CurrentSurface = -1;                    // stand-in until surfaces are built
void GR_Surface_Free_All() {}                     // stand-in until surfaces are built
bool GR_Surface_Exists(int) { return false; }     // stand-in until surfaces are built
int GR_Surface_Get_Texture(int) { return -1; }    // stand-in until surfaces are built

void GR_Draw_Init() {}                 // stand-in until 2D drawing is built
void GR_Draw_Clear(uint32_t) {}        // stand-in until 2D drawing is built
void GR_D3D_Init_Primitives() {}       // empty on this platform
void GR_Text_Free_Default_Font() {}    // stand-in until fonts are built
static int s_TransitionSteps = 1;
int GR_Transition_Get_Steps() { return s_TransitionSteps; }                      // stand-in until transitions are built
void GR_Transition_Set_Steps(int steps) { s_TransitionSteps = steps <= 0 ? 1 : steps; }  // stand-in, as above
void EmbeddedImage_SetTable(const void*) {}  // stand-in until built-in images are built
__attribute__((weak)) uint8_t g_Running = 0;
