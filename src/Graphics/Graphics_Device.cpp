// Graphics start-up and shutdown over the GL device: the device, the texture
// table and the render settings, then the overlay; at the end the 3D models.
#include <algorithm>

#include "Graphics/Graphics_3D_Model.h"
#include "Graphics/Graphics_Overlay.h"
#include "Graphics/Graphics_Services.h"
#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Graphics_D3D.h"
#include "Graphics_API/Graphics_Texture.h"
#include "Graphics_API/Linux/WindowM.h"

bool GR_D3D_Init(void* window, int width, int height, int flags) {
  width = std::min(width, int(Display_GetWidth()));
  height = std::min(height, int(Display_GetHeight()));
  GR_D3D_Set_Size(width, height);
  bool ok = Graphics::Init(window, width, height, flags);
  GR_Texture_Clear_Table();
  if (g_GraphicsReady) GR_D3D_Settings_Init();
  Graphics::Clear(0, 1.0f, 0, 7);
  if (g_GraphicsReady) {
    GR_D3D_Set_View_Port(0, 0, g_ScreenWidth, g_ScreenHeight);
    GR_D3D_Set_Screen_View(float(g_ScreenWidth), float(g_ScreenHeight));
  }
  Overlay_Init();
  return ok;
}

// Graphics shutdown: the 3D models and their recordings go.
void GR_D3D_End() { GR_D3D_Model_Free_All(); }
