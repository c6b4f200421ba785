// The INI built-ins over the one open IniFile.  Opening another file or
// closing writes the open one back to the save area when it changed; so does
// the end of the game.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Code/Code_Error.h"
#include "Function/Function_File.h"
#include "Platform/MemoryManager.h"
#include "Support/IniFile.h"

// The one open INI file, owned by this file: null when none is open, replaced by each open,
// deleted by ini_close and at the end of the game.
IniFile* g_IniFile = nullptr;

namespace {

constexpr const char* kNoFileToRead = "Trying to read from undefined INI file";
constexpr const char* kNoFileToChange = "Trying to change undefined INI file";

// Flushes and destroys the open file; answers the text it was written as
// (empty when none was open).
std::string CloseIni() {
  // With nothing open, ini_close answers an empty string.
  if (g_IniFile == nullptr) return std::string();
  // Flush's buffer comes from MemoryManager, so it is copied into a std::string before being
  // freed, and the caller keeps the text.
  char* text = g_IniFile->Flush();
  std::string kept = text != nullptr ? text : "";
  MemoryManager::Free(text);
  delete g_IniFile;
  g_IniFile = nullptr;
  return kept;
}

// True only when at least count arguments exist and the first count are all strings; three strings
// and a real pass a count of 3.
bool AllTexts(int argc, const CValue* args, int count) {
  if (argc < count) return false;
  for (int i = 0; i < count; ++i)
    if (args[i].kind != VALUE_STRING) return false;
  return true;
}

// Reports the message as a non-fatal run-time error when no file is open; callers then return with
// the result they preset.
bool IniOpen(const char* message) {
  if (g_IniFile != nullptr) return true;
  Error_ReportRunTime(message, false);
  return false;
}


}  // namespace

void Ini_CloseAtEnd() { CloseIni(); }

void F_IniOpenFromString(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  // The previous file is closed first, so its changes are written and it is freed before the new
  // one replaces the pointer.
  CloseIni();
  g_IniFile = new IniFile();
  g_IniFile->LoadFromString(argc >= 1 ? args[0].Text() : "");
}

void F_IniOpen(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  CloseIni();
  g_IniFile = new IniFile(argc >= 1 ? args[0].Text() : "", false);
}

void F_IniClose(CValue& result, CInstance*, CInstance*, int, CValue*) { result.SetString(CloseIni().c_str()); }

void F_IniReadString(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  if (!IniOpen(kNoFileToRead)) return;
  if (!AllTexts(argc, args, 3)) {
    Error_ReportRunTime("ini_read_string wrong type of arguments", false);
    result.SetString("");
    return;
  }
  result.SetString(g_IniFile->ReadString(args[0].Text(), args[1].Text(), args[2].Text()));
}

void F_IniReadReal(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  if (!AllTexts(argc, args, 2) || argc < 3) {
    Error_ReportRunTime("ini_read_real wrong type of arguments", false);
    return;
  }
  // Section and key must be text, but the default may be text or a real; a text default goes
  // through strtod, so "2.5abc" gives 2.5.
  const double fallback = args[2].kind == VALUE_STRING ? std::strtod(args[2].Text(), nullptr) : args[2].val;
  // Unlike the other readers, a missing file still answers the default rather than 0.
  if (!IniOpen(kNoFileToRead)) {
    result.SetReal(fallback);
    return;
  }
  IniKey* key = g_IniFile->FindKey(args[0].Text(), args[1].Text());
  // A key that is present but has no value also gives the default; a value strtod cannot read
  // gives 0.
  result.SetReal(key != nullptr && key->value != nullptr ? std::strtod(key->value, nullptr) : fallback);
}

void F_IniWriteString(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  if (!IniOpen(kNoFileToRead)) return;
  if (!AllTexts(argc, args, 3)) {
    Error_ReportRunTime("Wrong argument types for ini_write_string", false);
    return;
  }
  g_IniFile->WriteString(args[0].Text(), args[1].Text(), args[2].Text());
}

void F_IniWriteReal(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  if (!IniOpen(kNoFileToRead)) return;
  if (!AllTexts(argc, args, 2) || argc < 3 || args[2].kind != VALUE_REAL) {
    Error_ReportRunTime("Wrong argument types for ini_write_real", false);
    return;
  }
  char text[512];
  // "%f" keeps six decimals, so 3 is stored as "3.000000".
  std::snprintf(text, sizeof text, "%f", args[2].val);
  g_IniFile->WriteString(args[0].Text(), args[1].Text(), text);
}

void F_IniKeyExists(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  // Too few arguments answer 0 without an error.
  if (!IniOpen(kNoFileToRead) || argc < 2) return;
  result.SetReal(g_IniFile->FindKey(args[0].Text(), args[1].Text()) != nullptr ? 1.0 : 0.0);
}

void F_IniSectionExists(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  if (!IniOpen(kNoFileToRead) || argc < 1) return;
  result.SetReal(g_IniFile->FindSection(args[0].Text()) != nullptr ? 1.0 : 0.0);
}

void F_IniKeyDelete(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  if (!IniOpen(kNoFileToChange) || argc < 2) return;
  g_IniFile->DeleteKey(args[0].Text(), args[1].Text());
}

void F_IniSectionDelete(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  if (!IniOpen(kNoFileToChange) || argc < 1) return;
  g_IniFile->DeleteSection(args[0].Text());
}
