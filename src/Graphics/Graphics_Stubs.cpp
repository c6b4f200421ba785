// Graphics services with nothing to do on this platform.  They are weak, so a
// real service takes their place if one is ever linked.
#include <cstdint>

#include "Graphics/Graphics_Services.h"

#define STAND_IN __attribute__((weak))


STAND_IN void* DebugForm_Create() { return nullptr; }  // no debug form on this platform
STAND_IN void DebugForm_Delete(void*) {}              // no debug form on this platform
