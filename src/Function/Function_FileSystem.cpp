// File system, path and environment built-ins.  Tests and reads look in the
// save area first and then in the bundle; every change happens in the save
// area, so bundle files are never deleted, renamed or overwritten.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Function/Function_File.h"
#include "Function/Function_Platform.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Support/Linux/LoadSave.h"
#include "Support/Linux/Support_FileM.h"

// The one search shared by file_find_first, file_find_next and file_find_close; first refills it
// from scratch, next walks its position through names, and close frees it.
FileFindState g_FileFind;

namespace {

// Mapped paths of these built-ins fit these buffers; longer names are refused.
constexpr int kPathSize = 1024;
// Both save-area paths of file_delete and file_rename are mapped into buffers of this size; a name
// whose mapped path does not fit is refused.
constexpr int kLongPathSize = 2048;  // file_delete, file_rename

// The text of a name argument; null for a real, which names nothing.
const char* NameArgument(int argc, const CValue* args, int index) {
  // Null when the index is past argc or the argument is not a string, so callers can treat both
  // cases as "no name".
  return index < argc && args[index].kind == VALUE_STRING ? args[index].Text() : nullptr;
}

// The text of a path argument; a real is taken as the empty path.
const char* PathArgument(int argc, const CValue* args) {
  const char* path = NameArgument(argc, args, 0);
  // Falls back to "" so the path helpers never receive null.
  return path != nullptr ? path : "";
}

// Maps the name into the save area through a zero-filled buffer of size bytes, then trims the
// string to the terminated path. A null name or a mapping the file layer refuses gives the empty
// string, which every caller reads as "no path".
std::string MappedSavePath(const char* name, int size) {
  std::string path(static_cast<size_t>(size), '\0');
  if (name == nullptr || !LoadSave_SavePath(path.data(), size, name)) return std::string();
  path.resize(std::strlen(path.c_str()));
  return path;
}

// The bundle-side twin of MappedSavePath, with the same empty result for a null or refused name.
std::string MappedBundlePath(const char* name, int size) {
  std::string path(static_cast<size_t>(size), '\0');
  if (name == nullptr || !LoadSave_BundlePath(path.data(), size, name)) return std::string();
  path.resize(std::strlen(path.c_str()));
  return path;
}


// The part of a path before its splitting separator (the last '\', else the
// last '/'); empty when there is none or it comes first.
std::string PathPart(const char* path) {
  // ExtractFileDir hands back an allocated string; it is copied into part before being freed, so
  // the result outlives the buffer.
  char* dir = ExtractFileDir(path);
  std::string part = dir != nullptr ? dir : "";
  MemoryManager::Free(dir);
  return part;
}

}  // namespace

// Null, "." and ".." are dropped, and a name already held is dropped too; the scan is linear, so
// the list stays free of duplicates. If the names array cannot grow, the name is lost and count
// does not change.
void FileFind_AddName(FileFindState* find, const char* name) {
  if (name == nullptr || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return;
  for (int32_t i = 0; i < find->count; ++i)
    if (std::strcmp(find->names[i], name) == 0) return;
  if (MemoryManager::SetLength(&find->names, find->count + 1, __FILE__, __LINE__) == nullptr) return;
  size_t length = std::strlen(name);
  auto* copy = static_cast<char*>(MEM_ALLOC(static_cast<int>(length + 1), true));
  if (copy != nullptr) std::memcpy(copy, name, length);
  find->names[find->count++] = copy;
}

// Every name and then the array are freed, and the whole state returns to its defaults, so
// position, count and active start over for the next search.
void FileFind_Close(FileFindState* find) {
  for (int32_t i = 0; i < find->count; ++i) MemoryManager::Free(find->names[i]);
  MemoryManager::Free(find->names);
  *find = FileFindState{};
}

// Only a string argument is tested; a real answers 0.
void F_FileExists(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  const char* name = NameArgument(argc, args, 0);
  result.SetReal(name != nullptr && FileExists(name) ? 1.0 : 0.0);
}

// The answer is 0 whether or not anything was removed. Only a file that exists in the save area is
// deleted; a name found only in the bundle is left alone.
void F_FileDelete(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  const char* name = NameArgument(argc, args, 0);
  if (name == nullptr || !LoadSave_SaveFileExists(name)) return;
  std::string path = MappedSavePath(name, kLongPathSize);
  if (!path.empty()) std::remove(path.c_str());
}

// The source must exist in the save area, and both names map into it, so a bundle file is never
// moved. The answer is 0 whatever rename does.
void F_FileRename(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  const char* from = NameArgument(argc, args, 0);
  const char* to = NameArgument(argc, args, 1);
  if (from == nullptr || to == nullptr || !LoadSave_SaveFileExists(from)) return;
  std::string oldPath = MappedSavePath(from, kLongPathSize);
  std::string newPath = MappedSavePath(to, kLongPathSize);
  if (!oldPath.empty() && !newPath.empty()) std::rename(oldPath.c_str(), newPath.c_str());
}

// The answer stays -1 unless the whole copy loop runs; it becomes 0 only at the end.
void F_FileCopy(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(-1.0);
  const char* from = NameArgument(argc, args, 0);
  const char* to = NameArgument(argc, args, 1);
  // The save area is searched before the bundle, so a saved copy of a name shadows the bundled
  // one.
  std::string source;
  if (from != nullptr && LoadSave_SaveFileExists(from))
    source = MappedSavePath(from, kPathSize);
  else if (from != nullptr && LoadSave_BundleFileExists(from))
    source = MappedBundlePath(from, kPathSize);
  // source is empty when from is null, exists in neither place, or its mapping is refused; all
  // three cases end in the console message.
  FILE* in = source.empty() ? nullptr : std::fopen(source.c_str(), "rb");
  if (in == nullptr) {
    g_Console.Output("Unable to open source file %s\n", from != nullptr ? from : "");
    return;
  }
  // The destination always lies in the save area; a null or refused to gives an empty path and so
  // no output file.
  std::string destination = MappedSavePath(to, kPathSize);
  FILE* out = destination.empty() ? nullptr : std::fopen(destination.c_str(), "wb");
  if (out == nullptr) {
    // Nothing is written when the copy cannot be made.
    std::fclose(in);
    return;
  }
  // Data moves in 4096-byte chunks until fread returns 0.
  char chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, in)) > 0) std::fwrite(chunk, 1, n, out);
  std::fclose(in);
  std::fclose(out);
  result.SetReal(0.0);
}

// Both mappings are tested, so a directory in either place counts. A null name maps to two empty
// paths, which are tested as they are.
void F_DirectoryExists(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  const char* name = NameArgument(argc, args, 0);
  std::string save = MappedSavePath(name, kPathSize);
  std::string bundle = MappedBundlePath(name, kPathSize);
  result.SetReal(DirectoryExists(save.c_str()) || DirectoryExists(bundle.c_str()) ? 1.0 : 0.0);
}

// The whole chain of directories is made in the save area; the answer is 0 either way.
void F_DirectoryCreate(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  std::string path = MappedSavePath(NameArgument(argc, args, 0), kPathSize);
  if (!path.empty()) ForceDirectories(path.data());
}

void F_FileFindFirst(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  // The previous search is closed first so its names cannot mix into the new one.
  FileFind_Close(&g_FileFind);
  const char* mask = NameArgument(argc, args, 0);
  // A mask that the file layer refuses searches nowhere.
  std::string save = MappedSavePath(mask, kPathSize);
  std::string bundle = MappedBundlePath(mask, kPathSize);
  // Both mappings must succeed before the glob runs over the save and bundle paths; otherwise the
  // search stays empty.
  if (!save.empty() && !bundle.empty()) FileFind_Glob(&g_FileFind, save.c_str(), bundle.c_str());
  // A search with no names is inactive, so file_find_next answers "" from the start.
  g_FileFind.active = g_FileFind.count > 0;
  result.SetString(g_FileFind.active ? g_FileFind.names[0] : "");
}

void F_FileFindNext(CValue& result, CInstance*, CInstance*, int, CValue*) {
  const char* name = "";
  // position starts at 0 after the reset in FileFind_Close, and names[0] was already answered by
  // file_find_first, so it is advanced before reading. With 2 names: next gives names[1], the
  // following call moves position to 2 and answers "", and later calls stop at count and keep
  // answering "".
  if (g_FileFind.active && g_FileFind.position < g_FileFind.count) {
    ++g_FileFind.position;
    if (g_FileFind.position < g_FileFind.count) name = g_FileFind.names[g_FileFind.position];
  }
  result.SetString(name);
}

// The result is left as the caller prepared it.
void F_FileFindClose(CValue& result, CInstance*, CInstance*, int, CValue*) { FileFind_Close(&g_FileFind); }

void F_FileAttributes(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  // The raw path is passed without mapping to the save area or the bundle.
  result.SetReal(Platform_FileAttributes(PathArgument(argc, args)));
}

void F_FilenameName(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  // TakeString takes over the allocated text that ExtractFileName returns.
  result.TakeString(ExtractFileName(PathArgument(argc, args)));
}

void F_FilenamePath(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetString(PathPart(PathArgument(argc, args)).c_str());
}

void F_FilenameDir(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  std::string part = PathPart(PathArgument(argc, args));
  // At most one trailing '/' or '\' is dropped from the path part, which is the only difference
  // from filename_path.
  if (!part.empty() && (part.back() == '/' || part.back() == '\\')) part.pop_back();
  result.SetString(part.c_str());
}

void F_FilenameDrive(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  // SetString here, not TakeString, unlike the name and extension forms.
  result.SetString(ExtractFileDrive(PathArgument(argc, args)));
}

void F_FilenameExt(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  // TakeString takes over the allocated extension text.
  result.TakeString(ExtractFileExt(PathArgument(argc, args)));
}

void F_FilenameChangeExt(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  const char* path = NameArgument(argc, args, 0);
  const char* ext = NameArgument(argc, args, 1);
  if (path == nullptr || ext == nullptr) {
    result.SetString("");
    return;
  }
  // strrchr finds the last dot anywhere in the path, directories included. The text from that dot
  // on is replaced by ext as given, so "save.dat" with ".bak" gives "save.bak" but with "bak"
  // gives "savebak"; a path with no dot gets "." inserted, so "save" with "bak" gives "save.bak".
  const char* dot = std::strrchr(path, '.');
  std::string changed = dot != nullptr ? std::string(path, static_cast<size_t>(dot - path)) + ext
                                       : std::string(path) + "." + ext;
  result.SetString(changed.c_str());
}

void F_ExecuteProgram(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  // Nothing is run; the program name is only printed and the answer is -1.
  g_Console.Output("Cannot execute %s\n", argc >= 1 ? args[0].Text() : "");
  result.SetReal(-1.0);
}

void F_ExecuteShell(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  // Like execute_program, the command is only printed and the answer is -1.
  g_Console.Output("Cannot execute %s\n", argc >= 1 ? args[0].Text() : "");
  result.SetReal(-1.0);
}

void F_ParameterCount(CValue& result, CInstance*, CInstance*, int, CValue*) {
  result.SetReal(Platform_ParameterCount());
}

void F_ParameterString(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  char* text = nullptr;
  // The index is rounded with Value_RealToInt; with no argument parameter 0 is asked for.
  Platform_ParameterString(&text, argc >= 1 ? Value_RealToInt(args[0].val) : 0);
  result.SetString(text);
}

void F_EnvironmentGetVariable(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  const char* name = NameArgument(argc, args, 0);
  // getenv gives null for an unset variable, and that null goes to SetString as it is.
  const char* value = name != nullptr ? std::getenv(name) : nullptr;
  result.SetString(value);
}
