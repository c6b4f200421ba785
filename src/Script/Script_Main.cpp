/*
 * Keeps the game's scripts in a global table indexed as in the SCPT chunk, with a parallel array
 * of owned name copies and a name-to-index map. Script_Load rebuilds the table from the chunk's
 * offset list and reinstalls the hooks through which the compiler, the interpreters and the
 * constant table reach it. Script_Prepare must then compile each script before any of them runs.
 * Script_Perform runs a script's code with arguments and puts the script's name in front of the
 * error text when the run fails.
 */
#include "Script/Script_Main.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "Code/Code_Code.h"
#include "Code/Code_Constant.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Interpreter.h"
#include "Code/VM.h"
#include "Platform/MemoryManager.h"
#include "Support/Runner_GameImage.h"
#include "Support/Support_GameData.h"

// g_Scripts holds g_ScriptCount slots, and a slot is null where the chunk's offset is 0.
// g_ScriptNames runs parallel to it and holds copies owned by the table.
int32_t g_ScriptCount = 0;
CScript** g_Scripts = nullptr;
int32_t g_ScriptNameCount = 0;
char** g_ScriptNames = nullptr;

namespace {

// Each script name with the lowest index that carries it, kept with the
// table: binding a game's function names and compiling its code look up
// names many times, and a walk over every script for each would make a
// game with many of both slow to load.
std::unordered_map<std::string, int32_t> s_ScriptIndex;

// Gives the VM the code and name of a script index. It answers false for an index out of range or
// a hole, and leaves the outputs untouched in that case.
bool VMScriptLookup(int32_t index, CCode** code, const char** name) {
  if (!Script_Exists(index)) return false;
  *code = g_Scripts[index]->GetCode();
  *name = g_Scripts[index]->name != nullptr ? g_Scripts[index]->name : "";
  return true;
}

// Copies a name into memory owned by the table, which Script_FreeAll frees. A null name gives
// null.
char* CopyName(const char* name) {
  if (name == nullptr) return nullptr;
  size_t length = std::strlen(name);
  char* copy = static_cast<char*>(MEM_ALLOC(static_cast<int>(length + 1), true));
  std::memcpy(copy, name, length);
  return copy;
}

}  // namespace

// Each step overwrites a single hook, so calling this again from both Script_Init and Script_Load
// leaves the same state.
void Script_InstallLookups() {
  Code_Function_SetScriptLookup(Script_Find);
  g_VMScriptLookup = VMScriptLookup;
  VM_ForgetScripts();
  g_TreeScriptPerform = Script_Perform;
  g_ConstantResourceFinders[eCRK_Script] = Script_Find;
}

// With an empty table the loops do nothing, so this can run before any load.
void Script_FreeAll() {
  for (int32_t i = 0; i < g_ScriptCount; i++) delete g_Scripts[i];
  for (int32_t i = 0; i < g_ScriptNameCount; i++) MemoryManager::Free(g_ScriptNames[i]);
  MemoryManager::Free(g_Scripts);
  MemoryManager::Free(g_ScriptNames);
  g_Scripts = nullptr;
  g_ScriptNames = nullptr;
  g_ScriptCount = 0;
  g_ScriptNameCount = 0;
  s_ScriptIndex.clear();
  VM_ForgetScripts();
}

void Script_Init() {
  Script_FreeAll();
  Script_InstallLookups();
}

void Script_Shutdown() { Script_FreeAll(); }

// The offset list is checked before anything is freed, so a malformed list leaves the previous
// table in place. The counts are set before the loop, so if a record fails, a later Script_FreeAll
// still reaches the scripts already made.
bool Script_Load(uint32_t body, uint32_t size, const GameImage& image) {
  std::vector<uint32_t> list;
  if (!image.OffsetList(body, body + size, &list)) {
    Loader_Error("the SCPT offset list is malformed");
    return false;
  }
  Script_FreeAll();
  Script_InstallLookups();
  int32_t count = static_cast<int32_t>(list.size());
  if (count == 0) return true;
  g_Scripts = static_cast<CScript**>(MEM_ALLOC(count * static_cast<int>(sizeof(CScript*)), true));
  g_ScriptNames = static_cast<char**>(MEM_ALLOC(count * static_cast<int>(sizeof(char*)), true));
  g_ScriptCount = count;
  g_ScriptNameCount = count;
  for (int32_t i = 0; i < count; i++) {
    // An offset of 0 leaves a null hole at that index.
    if (list[static_cast<size_t>(i)] == 0) continue;
    CScript* script = new CScript();
    g_Scripts[i] = script;
    if (!script->LoadFromChunk(list[static_cast<size_t>(i)], image) || script->name == nullptr) {
      Loader_Error("script %d is malformed", i);
      return false;
    }
    g_ScriptNames[i] = CopyName(script->name);
    // emplace keeps an existing key, so a duplicated name maps to its lowest index: with scripts
    // "a" at 0 and 2, Script_Find("a") answers 0.
    s_ScriptIndex.emplace(script->name, i);
  }
  return true;
}

// Compiles in index order and skips holes. The first failure shows "COMPILATION ERROR in Script:
// <name>" followed by the last error, and stops the pass.
bool Script_Prepare() {
  for (int32_t i = 0; i < g_ScriptCount; i++) {
    CScript* script = g_Scripts[i];
    if (script == nullptr) continue;
    if (!script->Compile()) {
      std::string text = "COMPILATION ERROR in Script: ";
      text += script->name != nullptr ? script->name : "";
      text += "\n";
      text += g_LastError != nullptr ? g_LastError : "";
      Error_Show(text.c_str(), true);
      return false;
    }
  }
  return true;
}

bool Script_Exists(int32_t index) { return index >= 0 && index < g_ScriptCount && g_Scripts[index] != nullptr; }

CScript* Script_Get(int32_t index) {
  if (index < 0 || index >= g_ScriptCount) return nullptr;
  return g_Scripts[index];
}

// "<undefined>" marks a missing index, while an existing script without a name gives the empty
// text.
const char* Script_GetName(int32_t index) {
  if (!Script_Exists(index)) return "<undefined>";
  return g_Scripts[index]->name != nullptr ? g_Scripts[index]->name : "";
}

// Answers -1 for a null name or an unknown one, without walking the table.
int32_t Script_Find(const char* name) {
  if (name == nullptr) return -1;
  auto found = s_ScriptIndex.find(name);
  return found != s_ScriptIndex.end() ? found->second : -1;
}

// A missing index answers false and leaves g_LastError unchanged. When the run fails, the error is
// rewritten as "In script <name>:\n<old error>", cut to 1023 characters by the buffer.
bool Script_Perform(int32_t index, CInstance* self, CInstance* other, int32_t argc, CValue* result, CValue* args) {
  if (!Script_Exists(index)) return false;
  CScript* script = g_Scripts[index];

  const bool ok = Code_EvaluateWithArguments(self, other, script->GetCode(), argc, args, result);
  if (!ok) {
    char text[1024];
    std::snprintf(text, sizeof text, "In script %s:\n%s", script->name != nullptr ? script->name : "",
                  g_LastError != nullptr ? g_LastError : "");
    MemoryManager::Free(g_LastError);
    g_LastError = Value_DupString(text);
  }

  return ok;
}
