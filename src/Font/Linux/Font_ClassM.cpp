// The system-font rasteriser of this platform.  No system font is read: the
// font gets a blank 512 x 512 alpha page and no glyphs, so text drawn with a
// font added from a system font shows nothing and measures 0.  Fonts that a
// game needs come from the game data file (the game builder rasterises them)
// or from sprites.
#include "Font/Font_Class.h"

void CFontBL::RasterizeSystemFont() {
  m_BitmapWidth = 512;
  m_BitmapHeight = 512;
  m_Bitmap.assign(512u * 512u, 0);
}
