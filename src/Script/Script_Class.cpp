/*
 * Holds one script read from the SCPT chunk: its name points into the game image, and its body is
 * either a code index (compiled games) or an owned copy of the source text. LoadFromChunk fills
 * these fields, and Compile then turns them into a CCode. The destructor releases the code and the
 * text.
 */
#include <cstdio>
#include <cstring>

#include "Code/Code_Code.h"
#include "Platform/MemoryManager.h"
#include "Script/Script_Main.h"
#include "Support/Runner_GameImage.h"
#include "Support/Support_GameData.h"

namespace {
// The text handed out for scripts that have none.
char g_EmptyText[1] = {'\0'};
}  // namespace

CScript::~CScript() {
  delete code;
  code = nullptr;
  MemoryManager::Free(text);
  text = nullptr;
  name = nullptr;
  codeIndex = -1;
}

// The name is at the record and the second field is at record+4. Any earlier code and text are
// dropped before reading, so loading a record into a script twice does not keep the old body.
bool CScript::LoadFromChunk(uint32_t record, const GameImage& image) {
  if (!image.StringField(record, &name)) return false;
  delete code;
  code = nullptr;
  MemoryManager::Free(text);
  text = nullptr;
  // In a compiled game the second field is the code index, and no text is copied.
  if (g_HasBytecode) {
    return image.ReadI32(record + 4, &codeIndex);
  }
  const char* source = nullptr;
  if (!image.StringField(record + 4, &source)) return false;
  if (source != nullptr) {
    size_t length = std::strlen(source);
    text = static_cast<char*>(MEM_ALLOC(static_cast<int>(length + 1), true));
    std::memcpy(text, source, length);
  }
  return true;
}

// A script without text gets the shared one-byte empty buffer, so callers never receive null.
const char* CScript::GetText() const { return text != nullptr ? text : g_EmptyText; }

// A compiled game only wraps the code index and always answers true. Otherwise the text is
// compiled under "Script.<name>", so a script named scr_move compiles as "Script.scr_move".
bool CScript::Compile() {
  if (g_HasBytecode) {
    delete code;
    code = new CCode(codeIndex, false);
    return true;
  }
  delete code;
  code = new CCode(GetText(), false);
  // The whole code name, prefix included, is cut at 255 characters.
  char compileName[256];
  std::snprintf(compileName, sizeof compileName, "Script.%s", name != nullptr ? name : "");
  return code->Compile(compileName);
}
