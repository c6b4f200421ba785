#include "Extension/Extension_Class.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include "Base/Random.h"
#include "Platform/MemoryManager.h"
#include "Support/Linux/Support_FileM.h"
#include "Support/Support_Stream.h"

namespace {

// Resizes a list so that every slot below the count holds an entry.
template <typename T>
void Resize(std::vector<T>* list, int32_t count) {
  list->resize(count > 0 ? static_cast<size_t>(count) : 0);
}

template <typename T>
T* At(std::vector<T>& list, int32_t index) {
  return index >= 0 && static_cast<size_t>(index) < list.size() ? &list[static_cast<size_t>(index)] : nullptr;
}

bool Named(const std::string& text, const char* name) { return name != nullptr && text == name; }

// Characters up to the blank (control characters included) are trimmed
// from both ends.
std::string Trim(const std::string& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ') ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
  return text.substr(begin, end - begin);
}

constexpr char kDefine[] = "#define";
constexpr size_t kDefineLength = sizeof kDefine - 1;

bool IsDefine(const std::string& line) { return line.compare(0, kDefineLength, kDefine) == 0; }

std::string TempFolder() { return "temp" + std::to_string(Random_Int(999)); }

// --- Stream records --------------------------------------------------------------

// How a record reader ended: an enclosing reader goes on after a record of
// another version, and stops at a record that the stream cuts short.
enum class Read { kOk, kOtherVersion, kShort };

int64_t Left(const CStream* stream) { return int64_t(stream->GetSize()) - stream->GetPosition(); }

bool ReadWord(CStream* stream, int32_t* out) {
  if (Left(stream) < 4) return false;
  *out = stream->ReadInteger();
  return true;
}

// A text: its byte count, then the bytes (a count of 0 is the empty text).
bool ReadText(CStream* stream, std::string* out) {
  int32_t length;
  if (!ReadWord(stream, &length) || length < 0 || length > Left(stream)) return false;
  out->assign(static_cast<size_t>(length), '\0');
  stream->ReadBuffer(out->data(), length);
  return true;
}

// The count of the records that follow, each at least its version word
// long; a negative count reads as none.
bool ReadCount(CStream* stream, int32_t* count) {
  if (!ReadWord(stream, count)) return false;
  if (*count < 0) *count = 0;
  return int64_t(*count) * 4 <= Left(stream);
}

// Whether a length word and that many bytes lie at the position; nothing
// is read.
bool HoldsBlock(CStream* stream) {
  if (Left(stream) < 4) return false;
  const int32_t at = stream->GetPosition();
  const int32_t length = stream->ReadInteger();
  stream->SetPosition(at);
  return length >= 0 && length <= Left(stream) - 4;
}

Read ReadVersion(CStream* stream) {
  int32_t version;
  if (stream == nullptr || !ReadWord(stream, &version)) return Read::kShort;
  return version == kExtensionStreamVersion ? Read::kOk : Read::kOtherVersion;
}

Read LoadConstant(CStream* stream, CExtensionConstant* constant) {
  *constant = CExtensionConstant();
  const Read version = ReadVersion(stream);
  if (version != Read::kOk) return version;
  return ReadText(stream, &constant->name) && ReadText(stream, &constant->value) ? Read::kOk : Read::kShort;
}

Read LoadFunction(CStream* stream, CExtensionFunction* function) {
  *function = CExtensionFunction();
  const Read version = ReadVersion(stream);
  if (version != Read::kOk) return version;
  bool ok = ReadText(stream, &function->name) && ReadText(stream, &function->externalName) &&
            ReadWord(stream, &function->kind) && ReadWord(stream, &function->id) &&
            ReadWord(stream, &function->argCount);
  for (int32_t& argKind : function->argKinds) ok = ok && ReadWord(stream, &argKind);
  int32_t unused;
  int32_t resultKind;
  if (!ok || !ReadWord(stream, &unused) || !ReadWord(stream, &resultKind)) return Read::kShort;
  function->resultKind = resultKind == EXTENSION_KIND_STRING ? resultKind : EXTENSION_KIND_REAL;
  return Read::kOk;
}

// Reads `count` records into the list, sized first; a record of another
// version stays at its defaults.
template <typename T>
bool LoadList(CStream* stream, std::vector<T>* list, Read (*load)(CStream*, T*)) {
  int32_t count;
  if (!ReadCount(stream, &count)) return false;
  Resize(list, count);
  for (T& item : *list)
    if (load(stream, &item) == Read::kShort) return false;
  return true;
}

Read LoadFile(CStream* stream, CExtensionFile* file) {
  file->Clear();
  const Read version = ReadVersion(stream);
  if (version != Read::kOk) return version;
  const bool ok = ReadText(stream, &file->fileName) && ReadWord(stream, &file->kind) &&
                  ReadText(stream, &file->initFunction) && ReadText(stream, &file->finalFunction) &&
                  LoadList(stream, &file->functions, LoadFunction) && LoadList(stream, &file->constants, LoadConstant);
  return ok ? Read::kOk : Read::kShort;
}

// The stored names become the names game code calls: trimmed, and standing
// as the external names too (the package's name for a nameless function);
// a function of more than 4 arguments takes and answers reals only.
void NameFunctions(CExtensionPackage* package) {
  for (CExtensionFile& file : package->files) {
    for (CExtensionFunction& function : file.functions) {
      function.name = Trim(function.name);
      function.externalName = function.name.empty() ? package->name : function.name;
      if (function.argCount > 4) {
        for (int32_t& argKind : function.argKinds) argKind = EXTENSION_KIND_REAL;
        function.resultKind = EXTENSION_KIND_REAL;
      }
    }
  }
}

// Files are written through a buffer of this many bytes, the path's NUL
// included.
constexpr size_t kPathBuffer = 1024;

// A name that stands for one entry of its folder: not empty, not ".", and
// without "..", separators or NULs.  The names come from the game data, and
// a file must not land outside its package's folder.
bool PlainName(const std::string& name) {
  static const std::string kSeparators("/\\\0", 3);
  return !name.empty() && name != "." && name.find("..") == std::string::npos &&
         name.find_first_of(kSeparators) == std::string::npos;
}

// The package's folder under the temporary folder, created; empty when
// there is none or it cannot be made.
std::string MakePackageFolder(const CExtensionPackage& package) {
  char* temp = GetTempDirectory();
  std::string path = temp != nullptr ? temp : "";
  MemoryManager::Free(temp);
  if (path.empty() || !PlainName(package.folder)) return "";
  path += "/" + package.folder;
  if (path.size() >= kPathBuffer || !ForceDirectories(path.c_str())) return "";
  return path;
}

// Writes the whole block as the file `name` of the folder.  Neither the
// folder nor the file is followed when it is a symbolic link.
void WritePackageFile(const std::string& folder, const std::string& name, const CStream& block) {
  char path[kPathBuffer];
  if (folder.empty() || !PlainName(name)) return;
  const int length = std::snprintf(path, sizeof path, "%s/%s", folder.c_str(), name.c_str());
  if (length < 0 || static_cast<size_t>(length) >= sizeof path) return;
  const int directory = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (directory < 0) return;
  const int fd = openat(directory, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0664);
  close(directory);
  if (fd < 0) return;
  const uint8_t* bytes = block.GetMemory();
  size_t left = static_cast<size_t>(block.GetSize());
  while (left > 0) {
    const ssize_t written = write(fd, bytes, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;
    bytes += written;
    left -= static_cast<size_t>(written);
  }
  close(fd);
}

// The data part: a length and that many bytes, the seed word first; the
// bytes after the fifth are scrambled (the byte after the seed, the low
// byte of the first block's length, is stored as it is).  After the seed
// come the compressed blocks, one per file whose kind is not 3.  A block
// that does not inflate is passed over.
bool LoadFileData(CStream* stream, CExtensionPackage* package, int64_t inflateLimit) {
  if (!HoldsBlock(stream)) return false;
  const std::unique_ptr<CStream> data(stream->ReadStream());
  const int32_t seed = data->ReadInteger();
  data->Descramble(seed, 5, 0);
  const std::string folder = MakePackageFolder(*package);
  for (CExtensionFile& file : package->files) {
    if (file.kind == EXTENSION_FILE_EMPTY) continue;
    if (!HoldsBlock(data.get())) return false;
    const std::unique_ptr<CStream> block(data->ReadCompressedStream(inflateLimit));
    if (block == nullptr) continue;
    if (file.kind == EXTENSION_FILE_LIBRARY || file.kind == EXTENSION_FILE_DATA) {
      WritePackageFile(folder, file.fileName, *block);
    } else if (file.kind == EXTENSION_FILE_SCRIPT) {
      file.ApplyScriptText(block->GetMemory(), static_cast<size_t>(block->GetSize()));
    }
  }
  return true;
}

Read LoadPackage(CStream* stream, CExtensionPackage* package, int64_t inflateLimit) {
  package->Clear();
  const Read version = ReadVersion(stream);
  if (version != Read::kOk) return version;
  if (!ReadText(stream, &package->name) || !ReadText(stream, &package->folder) ||
      !LoadList(stream, &package->files, LoadFile))
    return Read::kShort;
  NameFunctions(package);
  return LoadFileData(stream, package, inflateLimit) ? Read::kOk : Read::kShort;
}

}  // namespace

// --- CExtensionConstant ----------------------------------------------------------

bool CExtensionConstant::LoadFromStream(CStream* stream) { return LoadConstant(stream, this) == Read::kOk; }

// --- CExtensionFunction ----------------------------------------------------------

CExtensionFunction::CExtensionFunction() {
  for (int32_t& argKind : argKinds) argKind = EXTENSION_KIND_REAL;
}

bool CExtensionFunction::LoadFromStream(CStream* stream) { return LoadFunction(stream, this) == Read::kOk; }

int32_t CExtensionFunction::GetArgKind(int32_t index) const {
  return index >= 0 && index < kExtensionArgKinds ? argKinds[index] : EXTENSION_KIND_REAL;
}

void CExtensionFunction::SetArgKind(int32_t index, int32_t argKind) {
  if (index >= 0 && index < kExtensionArgKinds) argKinds[index] = argKind;
}

// --- CExtensionFile ----------------------------------------------------------------

void CExtensionFile::SetFunctionCount(int32_t count) { Resize(&functions, count); }

void CExtensionFile::SetConstantCount(int32_t count) { Resize(&constants, count); }

CExtensionFunction* CExtensionFile::GetFunction(int32_t index) { return At(functions, index); }

CExtensionConstant* CExtensionFile::GetConstant(int32_t index) { return At(constants, index); }

CExtensionFunction* CExtensionFile::FindFunction(const char* name) {
  for (CExtensionFunction& function : functions)
    if (Named(function.name, name)) return &function;
  return nullptr;
}

CExtensionFunction* CExtensionFile::FindFunctionById(int32_t id) {
  for (CExtensionFunction& function : functions)
    if (function.id == id) return &function;
  return nullptr;
}

CExtensionConstant* CExtensionFile::FindConstant(const char* name) {
  for (CExtensionConstant& constant : constants)
    if (Named(constant.name, name)) return &constant;
  return nullptr;
}

void CExtensionFile::ApplyScriptText(const uint8_t* text, size_t length) {
  for (CExtensionFunction& function : functions) function.scriptText.clear();
  if (kind != EXTENSION_FILE_SCRIPT) return;

  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < length; ++i) {
    const uint8_t c = text[i];
    if (c == '\r') {
      lines.push_back(std::move(line));
      line.clear();
    } else if (c != '\n') {
      line += static_cast<char>(c);
    }
  }

  size_t at = 0;
  while (at < lines.size() && !IsDefine(lines[at])) ++at;
  while (at < lines.size()) {
    const std::string name = Trim(lines[at].substr(kDefineLength));
    std::string body;
    for (++at; at < lines.size() && !IsDefine(lines[at]); ++at) {
      if (!body.empty()) body += '\n';
      body += lines[at];
    }
    for (CExtensionFunction& function : functions)
      if (function.externalName == name) function.scriptText = body;
  }
}

bool CExtensionFile::LoadFromStream(CStream* stream) { return LoadFile(stream, this) == Read::kOk; }

void CExtensionFile::Clear() { *this = CExtensionFile(); }

// --- CExtensionPackage -------------------------------------------------------------

CExtensionPackage::CExtensionPackage() : folder(TempFolder()) {}

void CExtensionPackage::SetFileCount(int32_t count) { Resize(&files, count); }

CExtensionFile* CExtensionPackage::GetFile(int32_t index) { return At(files, index); }

CExtensionFunction* CExtensionPackage::FindFunction(const char* name) {
  for (CExtensionFile& file : files)
    if (CExtensionFunction* function = file.FindFunction(name)) return function;
  return nullptr;
}

CExtensionFunction* CExtensionPackage::FindFunctionById(int32_t id) {
  for (CExtensionFile& file : files)
    if (CExtensionFunction* function = file.FindFunctionById(id)) return function;
  return nullptr;
}

CExtensionConstant* CExtensionPackage::FindConstant(const char* name) {
  for (CExtensionFile& file : files)
    if (CExtensionConstant* constant = file.FindConstant(name)) return constant;
  return nullptr;
}

void CExtensionPackage::Clear() {
  name.clear();
  folder = TempFolder();
  files.clear();
}

bool CExtensionPackage::LoadFromStream(CStream* stream, int64_t inflateLimit) {
  return LoadPackage(stream, this, inflateLimit) == Read::kOk;
}
