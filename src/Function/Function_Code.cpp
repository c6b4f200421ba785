// The code execution built-ins.  Each call compiles its text into a fresh
// CCode under a generated name, runs it with the caller as self, and
// destroys it.  The caller's argument slots are saved around the run, so
// the calls nest.
#include "Function/Function_Code.h"

#include "Code/Code_Code.h"
#include "Code/Code_Error.h"
#include "Function/Function_Services.h"
#include "Function/Function_String.h"
#include "Platform/MemoryManager.h"
#include "Support/Linux/LoadSave.h"

int32_t g_ExecuteCount = 0;
int32_t g_ExecuteFileCount = 0;

namespace {

// Slots 0 .. n-2 receive arguments 1 .. n-1 (n = min(argc, 16)); the other
// slots become real 0.  The caller's slots are kept aside meanwhile.
class ArgumentHandOver {
 public:
  ArgumentHandOver(int argc, const CValue* args) {
    int n = argc < kArgumentSlots ? argc : kArgumentSlots;
    for (int i = 0; i < kArgumentSlots; ++i) {
      saved_[i].Move(g_Arguments[i]);
      if (i < n - 1) g_Arguments[i].Copy(args[i + 1]);
    }
    g_ArgumentsLive = 0xFFFFu;  // written directly
  }
  ~ArgumentHandOver() {
    for (int i = 0; i < kArgumentSlots; ++i) g_Arguments[i].Move(saved_[i]);
    g_ArgumentsLive = 0xFFFFu;  // written directly
  }
  ArgumentHandOver(const ArgumentHandOver&) = delete;
  ArgumentHandOver& operator=(const ArgumentHandOver&) = delete;

 private:
  CValue saved_[kArgumentSlots];
};

// Compiles and runs text under the name; on a compile error shows the
// heading followed by the compiler's message.  The result is what the code returns.
void CompileAndRun(const char* text, const std::string& name, const char* heading, CInstance* self, CInstance* other,
                   int argc, const CValue* args, CValue& result) {
  ArgumentHandOver handOver(argc, args);
  CCode* code = new CCode(text, false);
  if (code->Compile(name.c_str())) {
    Code_ExecuteWithErrors(self, other, code, &result);
  } else {
    // The message is kept whole, however long the compiler's text is.
    std::string message = heading;
    if (g_LastError != nullptr) message += g_LastError;
    Error_Show(message.c_str(), false);
  }
  delete code;
}

}  // namespace

std::string Code_ExecuteFileText(const char* data, size_t size) {
  std::string text;
  size_t position = 0;
  for (;;) {
    size_t start = position;
    bool lineFeed = false;
    while (position < size) {
      if (data[position++] == '\n') {
        lineFeed = true;
        break;
      }
    }
    text.append(data + start, position - start);
    text.push_back('\n');
    if (!lineFeed) break;  // this pass met the end of the file
  }
  return text;
}

void F_ExecuteString(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args) {
  result.SetReal(0.0);
  if (argc <= 0) return;
  std::string name = String_FormatC("Execute.%d", g_ExecuteCount);
  ++g_ExecuteCount;
  CompileAndRun(args[0].Text(), name, "COMPILATION ERROR in string to be executed\n", self, other, argc, args,
                result);
}

void F_ExecuteFile(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args) {
  result.SetReal(0.0);
  if (argc <= 0) return;
  const char* fileName = args[0].Text();
  if (!FileExists(fileName)) {
    Error_ReportRunTime("Trying to execute non-existing file.", false);
    return;
  }
  // Read from where the existence test found the file: the save area
  // first, then the bundle.
  int size = 0;
  void* data = LoadSave_ReadSaveFile(fileName, &size);
  if (data == nullptr) data = LoadSave_ReadBundleFile(fileName, &size);
  if (data == nullptr) {
    Error_ReportRunTime("Trying to execute non-existing file.", false);
    return;
  }
  std::string text = Code_ExecuteFileText(static_cast<const char*>(data), size > 0 ? static_cast<size_t>(size) : 0);
  MemoryManager::Free(data);
  std::string name = String_FormatC("ExecuteFile.%d", g_ExecuteFileCount);
  ++g_ExecuteFileCount;
  CompileAndRun(text.c_str(), name, "COMPILATION ERROR in file to be executed\n", self, other, argc, args, result);
}
