// Declarations are written in each file, not in headers: the check reads the
// object files, whatever the includes say.
#include <cstring>

int Base_Length(const char* text) { return static_cast<int>(std::strlen(text)); }
