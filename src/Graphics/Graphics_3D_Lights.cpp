// The eight fixed-function lights that game code defines and switches.
#include "Graphics/Graphics_3D_Draw.h"
#include "Graphics_API/CommonOpenGL.h"

// GL takes a light's definition at once, so the batch is drawn
// first: vertices already in it keep the lighting they were added under.
void GR_D3D_Light_Define_Ambient(int32_t colour) {
  Graphics::Flush();
  Graphics::SetAmbient(uint32_t(colour));
}

void GR_D3D_Light_Define_Direction(int index, float dx, float dy, float dz, int32_t colour) {
  Graphics::Flush();
  Graphics::SetLightDirection(index, dx, dy, dz, uint32_t(colour));
}

void GR_D3D_Light_Define_Point(int index, float x, float y, float z, float range, int32_t colour) {
  Graphics::Flush();
  Graphics::SetLightPoint(index, x, y, z, range, uint32_t(colour));
}

void GR_D3D_Light_Enable(int index, bool flag) {
  Graphics::Flush();
  Graphics::EnableLight(index, flag);
}
