// Scripts: named pieces of game code that other code calls like functions,
// with up to 16 arguments through the global argument slots.  The table is
// filled from the SCPT chunk; callable ids of scripts are 100000 + index.
#pragma once

#include <cstdint>

#include "Support/Code_Value.h"

class CCode;
class CInstance;
class GameImage;

class CScript {
 public:
  CScript() = default;
  virtual ~CScript();
  CScript(const CScript&) = delete;
  CScript& operator=(const CScript&) = delete;

  // Fills the script from its record at a file offset: the name, and the
  // code index (compiled games) or a copy of the source text.  False when
  // the record lies outside the image.
  bool LoadFromChunk(uint32_t record, const GameImage& image);
  // Makes the compiled code: from the code index, or by compiling the text
  // as "Script.<name>".
  bool Compile();
  // The source text, owned by the script; the empty text for a script
  // without one (every script of a compiled game).
  const char* GetText() const;
  CCode* GetCode() const { return code; }

  CCode* code = nullptr;
  char* text = nullptr;       // owned source text, when the game has no compiled code
  int32_t codeIndex = -1;     // code entry, when it has
  const char* name = nullptr; // inside the game image, not owned
};

extern int32_t g_ScriptCount;
extern CScript** g_Scripts;
extern int32_t g_ScriptNameCount;
extern char** g_ScriptNames;

void Script_Init();
bool Script_Load(uint32_t body, uint32_t size, const GameImage& image);
bool Script_Prepare();
bool Script_Exists(int32_t index);
CScript* Script_Get(int32_t index);
const char* Script_GetName(int32_t index);
int32_t Script_Find(const char* name);
bool Script_Perform(int32_t index, CInstance* self, CInstance* other, int32_t argc, CValue* result, CValue* args);
void Script_FreeAll();
void Script_Shutdown();
// Connects the table to the compiler, the interpreters and the constant
// table (script names, calls).  Script_Init does it too.
void Script_InstallLookups();
