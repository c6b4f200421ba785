// The platform's part of the external-call table: defining and releasing
// the functions of native libraries.  This platform loads no libraries:
// every definition is refused and there is nothing to release.
#include "Support/Support_DLL.h"

int32_t DLL_Define(const char*, const char*, int32_t, int32_t, const int32_t*, bool) { return -1; }

void DLL_Free(const char*) {}
