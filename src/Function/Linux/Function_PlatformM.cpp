// Linux implementations of the File group's platform operations.
#include <glob.h>

#include <cstring>

#include "Function/Function_File.h"
#include "Function/Function_Platform.h"

namespace {

// Each match is cut to the part after its last slash; a failed or empty glob adds nothing, and the
// zero-initialised glob_t makes globfree harmless then.
void AddMatches(FileFindState* find, const char* pattern) {
  glob_t found{};
  if (glob(pattern, 0, nullptr, &found) == 0) {
    for (size_t i = 0; i < found.gl_pathc; ++i) {
      const char* path = found.gl_pathv[i];
      const char* slash = std::strrchr(path, '/');
      FileFind_AddName(find, slash != nullptr ? slash + 1 : path);
    }
  }
  globfree(&found);
}

}  // namespace

// Matches of the save pattern are added before those of the bundle pattern.
void FileFind_Glob(FileFindState* find, const char* savePattern, const char* bundlePattern) {
  AddMatches(find, savePattern);
  AddMatches(find, bundlePattern);
}

int32_t Platform_FileAttributes(const char*) { return 0; }

int32_t Platform_ParameterCount() { return 0; }

// No command-line parameters: the count is 0 and every string is null.
void Platform_ParameterString(char** text, int32_t) { *text = nullptr; }
