#include "Extension/Extension_Class.h"


#include "Base/Random.h"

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

}  // namespace

// --- CExtensionFunction ----------------------------------------------------------

CExtensionFunction::CExtensionFunction() {
  for (int32_t& argKind : argKinds) argKind = EXTENSION_KIND_REAL;
}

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
