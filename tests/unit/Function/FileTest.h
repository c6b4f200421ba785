// Built-ins of the File group called by name under temporary file roots
// (save area HOME/.config/game/, bundle prog/assets/).
#pragma once

#include <string>

#include "../IO/FileRootsFixture.h"
#include "BuiltinTest.h"
#include "Function/Function_File.h"
#include "Function/Function_Services.h"
#include "Support/Linux/LoadSave.h"

class FileBuiltins : public FileRootsTestOn<BuiltinTest> {
 protected:
  void SetUp() override {
    FileRootsTestOn<BuiltinTest>::SetUp();
    InitFileFunctions();
    GetSavePrePend();
    mark_ = Console().size();
  }
  void TearDown() override {
    File_CloseAll();
    FileFind_Close(&g_FileFind);
    Ini_CloseAtEnd();
    Registry_Free();
    FileRootsTestOn<BuiltinTest>::TearDown();
  }

  // What the console printed since the last call.
  std::string NewConsole() {
    std::string text = Console().substr(mark_);
    mark_ = Console().size();
    return text;
  }

  std::string Bundle(const std::string& name) const { return m_Prog + "/assets/" + name; }
  std::string Saved(const std::string& name) const { return SaveDir() + name; }

 private:
  size_t mark_ = 0;
};
