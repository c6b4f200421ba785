// Extension packages: reading the EXTN chunk, preparing the functions
// (library functions defined in the external-call table, script-coded ones
// compiled), finding and calling them, and the initialisation and
// finalisation functions around the game.
//
// Function ids come from the game data and need not be dense: the table is
// an array for the low ids and a hash for the rest, so a package whose
// functions have ids like 100000 costs no more than one numbered from 0.
#include "Extension/Extension_Main.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_map>

#include "Code/Code_Code.h"
#include "Code/Code_Constant.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Extension/Extension_Class.h"
#include "Object/Object_Instance.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Run/Run_Game.h"
#include "Runner/Runner_Load.h"
#include "Script/Script_Main.h"
#include "Support/Linux/LoadSave.h"
#include "Support/Runner_GameImage.h"
#include "Support/Support_DLL.h"

std::vector<CExtensionPackage*> g_ExtensionPackages;
int32_t g_ExtensionMaxId = 0;

namespace {

// What preparation made of one function id.
struct ExtensionSlot {
  int32_t externalIndex = -1;  // the external-call table's entry, -1 for none
  bool isScript = false;       // script-coded and compiled
  CCode* code = nullptr;       // owned, with its text
  char* text = nullptr;
};

const ExtensionSlot kNoSlot;
std::vector<ExtensionSlot> g_DenseSlots;  // ids 0 .. size - 1
std::unordered_map<int32_t, ExtensionSlot> g_SparseSlots;

// Ids below this many times the number of functions (and below the floor)
// live in the array.
constexpr int32_t kDenseFloor = 1024;
constexpr int32_t kDensePerFunction = 8;

inline const ExtensionSlot& SlotOf(int32_t id) {
  if (static_cast<uint32_t>(id) < g_DenseSlots.size()) return g_DenseSlots[static_cast<uint32_t>(id)];
  if (g_SparseSlots.empty()) return kNoSlot;
  auto found = g_SparseSlots.find(id);
  return found != g_SparseSlots.end() ? found->second : kNoSlot;
}

ExtensionSlot& SlotFor(int32_t id) {
  if (static_cast<uint32_t>(id) < g_DenseSlots.size()) return g_DenseSlots[static_cast<uint32_t>(id)];
  return g_SparseSlots[id];
}

void FreeCode(ExtensionSlot* slot) {
  delete slot->code;
  MemoryManager::Free(slot->text);
  slot->code = nullptr;
  slot->text = nullptr;
}

void FreeSlots() {
  for (ExtensionSlot& slot : g_DenseSlots) FreeCode(&slot);
  for (auto& entry : g_SparseSlots) FreeCode(&entry.second);
  g_DenseSlots.clear();
  g_SparseSlots.clear();
  g_ExtensionMaxId = 0;
}

bool Callable(int32_t id) { return id >= 0 && id <= kExtensionMaxId; }

// The maker's own packages take part in nothing, from the load on: the
// function binding of compiled code, before preparation drops them, must
// find what code compiled after it finds.
bool Visible(const CExtensionPackage* package) {
  return package != nullptr && package->folder != kExtensionMakerFolder;
}

const char* Text(const std::string& text) { return text.c_str(); }

// --- The EXTN chunk ------------------------------------------------------------

// Reads the string whose offset is at `field` into out (offset 0: empty).
bool ReadString(const GameImage& image, uint32_t field, std::string* out) {
  const char* text = nullptr;
  if (!image.StringField(field, &text)) return false;
  out->assign(text != nullptr ? text : "");
  return true;
}

// A count at `at` followed by that many offsets: the offsets (a negative
// count gives none).  False when the list leaves the image.
bool ReadOffsets(const GameImage& image, uint32_t at, std::vector<uint32_t>* out) {
  out->clear();
  int32_t count;
  if (!image.ReadI32(at, &count)) return false;
  if (count <= 0) return true;
  if (static_cast<uint64_t>(count) * 4 > image.Size() || !image.Has(at + 4, static_cast<uint32_t>(count) * 4))
    return false;
  out->resize(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) image.ReadU32(at + 4 + 4 * static_cast<uint32_t>(i), &(*out)[static_cast<size_t>(i)]);
  return true;
}

// Function record: name, id, kind, result kind, external name, argument
// count and one kind per argument (the first 16 are kept).
bool ReadFunction(const GameImage& image, uint32_t at, CExtensionFunction* function) {
  int32_t argCount;
  if (at == 0 || !image.Has(at, 24) || !ReadString(image, at, &function->name) ||
      !image.ReadI32(at + 4, &function->id) || !image.ReadI32(at + 8, &function->kind) ||
      !image.ReadI32(at + 12, &function->resultKind) || !ReadString(image, at + 16, &function->externalName) ||
      !image.ReadI32(at + 20, &argCount))
    return false;
  function->argCount = argCount;
  if (argCount <= 0) return true;
  if (static_cast<uint64_t>(argCount) * 4 > image.Size() || !image.Has(at + 24, static_cast<uint32_t>(argCount) * 4))
    return false;
  for (int32_t a = 0; a < argCount && a < kExtensionArgKinds; ++a) {
    int32_t kind;
    image.ReadI32(at + 24 + 4 * static_cast<uint32_t>(a), &kind);
    function->SetArgKind(a, kind);
  }
  return true;
}

// File record: file name, final and init function names, kind, then the
// function records.
bool ReadFile(const GameImage& image, uint32_t at, CExtensionFile* file) {
  std::vector<uint32_t> functions;
  if (!image.Has(at, 20) || !ReadString(image, at, &file->fileName) || !ReadString(image, at + 4, &file->finalFunction) ||
      !ReadString(image, at + 8, &file->initFunction) || !image.ReadI32(at + 12, &file->kind) ||
      !ReadOffsets(image, at + 16, &functions))
    return false;
  file->SetFunctionCount(static_cast<int32_t>(functions.size()));
  for (size_t k = 0; k < functions.size(); ++k)
    if (!ReadFunction(image, functions[k], &file->functions[k])) return false;
  return true;
}

// Package record: folder, name, then the file records (offset 0: a file
// left at its defaults).
bool ReadPackage(const GameImage& image, uint32_t at, CExtensionPackage* package) {
  std::vector<uint32_t> files;
  if (!image.Has(at, 12) || !ReadString(image, at, &package->folder) || !ReadString(image, at + 4, &package->name) ||
      !ReadOffsets(image, at + 8, &files))
    return false;
  package->SetFileCount(static_cast<int32_t>(files.size()));
  for (size_t j = 0; j < files.size(); ++j)
    if (files[j] != 0 && !ReadFile(image, files[j], &package->files[j])) return false;
  return true;
}

void InstallLookups() { Code_Function_SetExtensionLookup(Extension_FindFunction, Extension_GetArgCount); }

// --- Preparation -----------------------------------------------------------------

template <typename Visit>
void ForEachFunction(Visit visit) {
  for (CExtensionPackage* package : g_ExtensionPackages) {
    if (package == nullptr) continue;
    for (CExtensionFile& file : package->files)
      for (CExtensionFunction& function : file.functions) visit(*package, file, function);
  }
}

void DefineLibraryFunction(const CExtensionFile& file, const CExtensionFunction& function, ExtensionSlot* slot) {
  char path[1024];
  std::snprintf(path, sizeof path, "%s%s", GetBundlePrePend(), Text(file.fileName));
  int32_t stringArgs[kExtensionArgKinds + 1] = {};
  for (int32_t i = 0; i < kExtensionArgKinds; ++i) stringArgs[i] = function.GetArgKind(i) == EXTENSION_KIND_STRING;
  slot->externalIndex =
      DLL_Define(path, Text(function.externalName), function.kind == kExtensionCallCdecl ? DLL_CDECL : DLL_STDCALL,
                 function.argCount, stringArgs, function.resultKind == EXTENSION_KIND_STRING);
  slot->isScript = false;
}

bool CompileScriptFunction(const CExtensionPackage& package, CExtensionFunction& function, ExtensionSlot* slot) {
  FreeCode(slot);
  if (function.scriptText.empty()) return true;
  // The code keeps its text; the function's copy goes.
  slot->text = Value_DupString(function.scriptText.c_str());
  slot->code = new CCode(slot->text, false);
  function.scriptText.clear();
  char name[256];
  std::snprintf(name, sizeof name, "Extension.%s.%s", Text(package.name), Text(function.name));
  if (slot->code->Compile(name)) {
    slot->isScript = true;
    return true;
  }
  char message[1024];
  std::snprintf(message, sizeof message, "COMPILATION ERROR in extension package %s\n%s", Text(package.name),
                g_LastError != nullptr ? g_LastError : "");
  Error_Show(message, true);
  return false;
}

// --- Initialisation and finalisation ----------------------------------------------

// Runs one file's init or final function with a temporary instance (at 0, 0,
// id 0, object 0, outside every list) as self and other: a game script of
// that name first, else the package's own function of that name.
bool RunFileFunction(CExtensionPackage& package, const std::string& functionName, const char* missingFormat) {
  CInstance* temporary = new CInstance(0.0f, 0.0f, 0, 0, false);
  bool ok = true;
  CValue result;
  const int32_t script = Script_Find(functionName.c_str());
  if (script >= 0) {
    ok = Script_Perform(script, temporary, temporary, 0, &result, nullptr);
    if (!ok) Error_Show(g_LastError != nullptr ? g_LastError : "", true);
  } else if (const CExtensionFunction* function = package.FindFunction(functionName.c_str())) {
    if (function->id >= 0 && function->id <= g_ExtensionMaxId) {
      // A script-coded function runs as the tree interpreter runs it; a
      // library function is called without arguments.
      const ExtensionSlot& slot = SlotOf(function->id);
      if (slot.isScript) {
        ok = Extension_CallScript(function->id, temporary, temporary, 0, nullptr, &result);
        if (!ok) Error_Show(g_LastError != nullptr ? g_LastError : "", true);
      } else {
        DLL_Call(slot.externalIndex, 0, nullptr, &result);
      }
    }
  } else {
    char message[1024];
    std::snprintf(message, sizeof message, missingFormat, functionName.c_str());
    Error_Show(message, true);
    ok = false;
  }
  delete temporary;
  return ok;
}

bool RunFileFunctions(bool init) {
  for (CExtensionPackage* package : g_ExtensionPackages) {
    if (package == nullptr) continue;
    for (const CExtensionFile& file : package->files) {
      const std::string& name = init ? file.initFunction : file.finalFunction;
      if (name.empty()) continue;
      if (!RunFileFunction(*package, name,
                           init ? "Could not locate initialization function %s"
                                : "Could not locate finalization function %s"))
        return false;
    }
  }
  return true;
}

}  // namespace

// --- Entry points ------------------------------------------------------------------

void Extension_Free() {
  FreeSlots();
  for (CExtensionPackage* package : g_ExtensionPackages) delete package;
  g_ExtensionPackages.clear();
  Code_Function_SetExtensionLookup(nullptr, nullptr);
}

bool Extension_Load(uint32_t body, uint32_t size, const GameImage& image) {
  Extension_Free();
  InstallLookups();
  std::vector<uint32_t> packages;
  if (!image.OffsetList(body, body + size, &packages)) {
    Loader_Error("the EXTN offset list is malformed");
    return false;
  }
  g_ExtensionPackages.assign(packages.size(), nullptr);
  for (size_t i = 0; i < packages.size(); ++i) {
    if (packages[i] == 0) continue;
    g_ExtensionPackages[i] = new CExtensionPackage();
    if (!ReadPackage(image, packages[i], g_ExtensionPackages[i])) {
      Loader_Error("extension package %d is malformed", static_cast<int32_t>(i));
      return false;
    }
  }
  return true;
}

bool Extension_Prepare() {
  FreeSlots();
  InstallLookups();
  int64_t functionCount = 0;
  for (CExtensionPackage*& package : g_ExtensionPackages) {
    if (package == nullptr) continue;
    if (package->folder == kExtensionMakerFolder) {
      delete package;
      package = nullptr;
      continue;
    }
    for (const CExtensionFile& file : package->files) {
      functionCount += file.GetFunctionCount();
      for (const CExtensionConstant& constant : file.constants)
        Code_Constant_Define(Text(constant.name), constant.value.empty() ? "0" : Text(constant.value));
    }
  }

  int32_t maxId = 0;
  ForEachFunction([&](const CExtensionPackage& package, const CExtensionFile&, const CExtensionFunction& function) {
    if (Callable(function.id)) {
      maxId = std::max(maxId, function.id);
    } else {
      g_DebugConsole->Output("Extension function %s of package %s has the id %d, which cannot be called: skipped\n",
                             Text(function.name), Text(package.name), function.id);
    }
  });
  g_ExtensionMaxId = maxId;
  const int64_t dense = std::max<int64_t>(kDenseFloor, functionCount * kDensePerFunction);
  g_DenseSlots.resize(static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(maxId) + 1, dense)));

  for (CExtensionPackage* package : g_ExtensionPackages) {
    if (package == nullptr) continue;
    for (CExtensionFile& file : package->files) {
      for (CExtensionFunction& function : file.functions) {
        if (!Callable(function.id)) continue;
        if (file.kind == EXTENSION_FILE_LIBRARY) {
          DefineLibraryFunction(file, function, &SlotFor(function.id));
        } else if (file.kind == EXTENSION_FILE_SCRIPT) {
          if (!CompileScriptFunction(*package, function, &SlotFor(function.id))) return false;
        }
      }
    }
  }
  return true;
}

bool Extension_RunInitFunctions() { return RunFileFunctions(true); }

bool Extension_RunFinalFunctions() { return RunFileFunctions(false); }

int32_t Extension_FindFunction(const char* name) {
  for (CExtensionPackage* package : g_ExtensionPackages) {
    if (!Visible(package)) continue;
    const CExtensionFunction* function = package->FindFunction(name);
    if (function != nullptr && Callable(function->id)) return function->id;
  }
  return -1;
}

int32_t Extension_GetArgCount(int32_t id) {
  bool found = false;
  int32_t count = -100;
  for (CExtensionPackage* package : g_ExtensionPackages) {
    if (!Visible(package)) continue;
    const CExtensionFunction* function = package->FindFunctionById(id);
    if (function == nullptr) continue;
    if (function->argCount >= 0) return function->argCount;
    found = true;
    count = function->argCount;
  }
  return found ? count : -100;
}

const char* Extension_GetFunctionName(int32_t id) {
  for (CExtensionPackage* package : g_ExtensionPackages) {
    if (!Visible(package)) continue;
    const CExtensionFunction* function = package->FindFunctionById(id);
    if (function != nullptr && !function->name.empty()) return function->name.c_str();
  }
  return nullptr;
}

bool Extension_IsScript(int32_t id) { return SlotOf(id).isScript; }

CCode* Extension_GetCode(int32_t id) { return SlotOf(id).code; }

namespace {

// Calls with more arguments than the sixteen slots use the first sixteen.
inline int32_t KeptArguments(int32_t argc) { return argc < 0 ? 0 : (argc > kArgumentSlots ? kArgumentSlots : argc); }

}  // namespace

bool Extension_CallExternal(int32_t id, int32_t argc, CValue* args, CValue* result) {
  if (id < 0 || id > g_ExtensionMaxId) return false;
  const ExtensionSlot& slot = SlotOf(id);
  if (slot.isScript) return false;
  DLL_Call(slot.externalIndex, KeptArguments(argc), args, result);
  return true;
}

bool Extension_CallScript(int32_t id, CInstance* self, CInstance* other, int32_t argc, CValue* args,
                          CValue* result) {
  if (id < 0 || id > g_ExtensionMaxId) return false;
  const ExtensionSlot& slot = SlotOf(id);
  if (!slot.isScript) {
    DLL_Call(slot.externalIndex, KeptArguments(argc), args, result);
    return true;
  }
  if (slot.code == nullptr) return false;
  const bool ok = Code_EvaluateWithArguments(self, other, slot.code, argc, args, result);
  if (!ok) {
    char text[1024];
    const char* name = Extension_GetFunctionName(id);
    std::snprintf(text, sizeof text, "In extension function %s: \n%s", name != nullptr ? name : "",
                  g_LastError != nullptr ? g_LastError : "");
    MemoryManager::Free(g_LastError);
    g_LastError = Value_DupString(text);
  }
  return ok;
}

namespace {

// Whatever links this code has the hooks installed when it starts.
struct ExtensionCallsInstaller {
  ExtensionCallsInstaller() { Extension_InstallHooks(); }
} s_ExtensionCallsInstaller;

}  // namespace

void Extension_InstallHooks() {
  g_ExtensionCalls.isScript = Extension_IsScript;
  g_ExtensionCalls.getCode = Extension_GetCode;
  g_ExtensionCalls.callScript = Extension_CallScript;
  g_ExtensionCalls.callExternal = Extension_CallExternal;
  g_ExtensionHooks.free = Extension_Free;
  g_ExtensionHooks.load = Extension_Load;
  g_ExtensionHooks.prepare = Extension_Prepare;
  g_ExtensionHooks.runInit = Extension_RunInitFunctions;
  g_ExtensionHooks.runFinal = Extension_RunFinalFunctions;
}
