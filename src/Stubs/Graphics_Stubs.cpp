// Stand-ins for graphics services that are not built yet, so that the rest of
// the engine links and can be tested alone.  They are weak, so the real
// service takes their place as soon as it is linked.
#include <cstdint>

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

STAND_IN void GR_D3D_Init_Primitives() {}       // empty on this platform

STAND_IN void* DebugForm_Create() { return nullptr; }  // no debug form on this platform
STAND_IN void DebugForm_Delete(void*) {}              // no debug form on this platform
