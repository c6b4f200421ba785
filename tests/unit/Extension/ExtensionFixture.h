// Games with extension packages for the extension tests: an EXTN chunk
// written from a short description, with text scripts beside it, and a
// fixture that loads them through both passes of the loader.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "../Loader/LoaderFixture.h"
#include "Code/Code_Code.h"
#include "Code/VM.h"
#include "Extension/Extension_Class.h"
#include "Extension/Extension_Main.h"
#include "Object/Object_Instance.h"
#include "Run/Run_InstanceWorld.h"
#include "Run/Run_Variables.h"
#include "Support/Support_DLL.h"

struct FunctionSpec {
  std::string name;
  int32_t id = 0;
  std::vector<int32_t> kinds;  // the record's argument count is their number,
  bool anyCount = false;       // or -1 (any number) with no kinds
  int32_t kind = kExtensionCallCdecl;
  int32_t result = EXTENSION_KIND_REAL;
  std::string external;  // empty: the name
};

struct FileSpec {
  bool present = true;
  std::string file = "lib.so";
  int32_t kind = EXTENSION_FILE_LIBRARY;
  std::string init;
  std::string final;
  std::vector<FunctionSpec> functions;
};

struct PackageSpec {
  bool present = true;
  std::string name;
  std::string folder;
  std::vector<FileSpec> files;
};

// File offsets of some fields, for tests that break them afterwards.
struct ExtensionMarks {
  uint32_t packageList = 0;   // the first package offset of the chunk's list
  uint32_t fileCount = 0;     // the first package's file count
  uint32_t firstFile = 0;     // its first file offset
  uint32_t functionList = 0;  // the first function offset of its first file
  uint32_t argCount = 0;      // that function's argument count
  uint32_t packageName = 0;   // the first package's name field
};

inline void WriteExtensions(GameFileWriter& w, const std::vector<PackageSpec>& packages,
                            ExtensionMarks* marks = nullptr) {
  ExtensionMarks m;
  w.BeginChunk("EXTN");
  w.I32(static_cast<int32_t>(packages.size()));
  m.packageList = w.Here();
  std::vector<int> packageLabels;
  for (const PackageSpec& p : packages) {
    packageLabels.push_back(p.present ? w.NewLabel() : -1);
    if (p.present) {
      w.Offset(packageLabels.back());
    } else {
      w.U32(0);
    }
  }
  bool first = true;
  for (size_t i = 0; i < packages.size(); i++) {
    const PackageSpec& p = packages[i];
    if (!p.present) continue;
    w.Place(packageLabels[i]);
    w.Name(p.folder);
    if (first) m.packageName = w.Here();
    w.Name(p.name);
    if (first) m.fileCount = w.Here();
    w.I32(static_cast<int32_t>(p.files.size()));
    if (first) m.firstFile = w.Here();
    std::vector<int> fileLabels;
    for (const FileSpec& f : p.files) {
      fileLabels.push_back(f.present ? w.NewLabel() : -1);
      if (f.present) {
        w.Offset(fileLabels.back());
      } else {
        w.U32(0);
      }
    }
    for (size_t j = 0; j < p.files.size(); j++) {
      const FileSpec& f = p.files[j];
      if (!f.present) continue;
      w.Place(fileLabels[j]);
      w.Name(f.file);
      w.Name(f.final);
      w.Name(f.init);
      w.I32(f.kind);
      w.I32(static_cast<int32_t>(f.functions.size()));
      if (first && m.functionList == 0) m.functionList = w.Here();
      std::vector<int> functionLabels;
      for (size_t k = 0; k < f.functions.size(); k++) {
        functionLabels.push_back(w.NewLabel());
        w.Offset(functionLabels.back());
      }
      for (size_t k = 0; k < f.functions.size(); k++) {
        const FunctionSpec& fn = f.functions[k];
        w.Place(functionLabels[k]);
        w.Name(fn.name);
        w.I32(fn.id);
        w.I32(fn.kind);
        w.I32(fn.result);
        w.Name(fn.external.empty() ? fn.name : fn.external);
        if (first && m.argCount == 0) m.argCount = w.Here();
        w.I32(fn.anyCount ? -1 : static_cast<int32_t>(fn.kinds.size()));
        if (!fn.anyCount)
          for (int32_t kind : fn.kinds) w.I32(kind);
      }
    }
    first = false;
  }
  w.EndChunk();
  if (marks != nullptr) *marks = m;
}

// The SCPT chunk of text scripts (name, text).
inline void WriteTextScripts(GameFileWriter& w, const std::vector<std::pair<std::string, std::string>>& scripts) {
  w.BeginChunk("SCPT");
  const std::vector<int> records = w.OffsetList(scripts.size());
  for (size_t i = 0; i < scripts.size(); i++) {
    w.Place(records[i]);
    w.Name(scripts[i].first);
    w.Name(scripts[i].second);
  }
  w.EndChunk();
}

inline std::vector<uint8_t> ExtensionGame(const std::vector<PackageSpec>& packages,
                                          const std::vector<std::pair<std::string, std::string>>& scripts = {},
                                          ExtensionMarks* marks = nullptr) {
  GameFileWriter w;
  WriteHeader(w, HeaderSpec());
  WriteExtensions(w, packages, marks);
  if (!scripts.empty()) WriteTextScripts(w, scripts);
  return w.Finish();
}

class ExtensionTest : public LoaderTest {
 protected:
  void SetUp() override {
    LoaderTest::SetUp();
    // argument0 and the others read the slots through the run's getters,
    // and variables live in real instances.
    Run_ProvideVariables();
    Instance_InitSeams();
  }
  void TearDown() override {
    for (CValue& slot : g_Arguments) {
      slot.Free();
      slot.SetReal(0);
    }
    g_VMArgCount = 0;
    DLL_DestroyTable();
    g_NoExternalCalls = false;
    LoaderTest::TearDown();
  }
  // Loads the game through both passes and, when asked, compiles its
  // scripts and prepares the packages.
  void Load(const std::vector<PackageSpec>& packages,
            const std::vector<std::pair<std::string, std::string>>& scripts = {}) {
    ASSERT_TRUE(BothPasses(ExtensionGame(packages, scripts))) << capture.Text();
  }
  void LoadAndPrepare(const std::vector<PackageSpec>& packages,
                      const std::vector<std::pair<std::string, std::string>>& scripts = {}) {
    Load(packages, scripts);
    ASSERT_TRUE(Extension_Prepare()) << capture.Text();
    ASSERT_TRUE(Script_Prepare()) << capture.Text();
  }
  CExtensionPackage* Loaded(size_t i) { return g_ExtensionPackages.at(i); }
};
