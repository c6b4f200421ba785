// The game-info reply of the debugger link: the code pieces, the objects
// with their events, the scripts, and the names of built-in functions,
// built-in and user variables and the game's strings.
//
// Each section starts with a word whose bytes, from the most significant,
// spell its name.  Fields that name memory carry the synthetic 32-bit
// addresses the breakpoints use: a piece of code is named by its code
// address, a string of the game by its offset in the game data file (the
// string table itself by 0).
#include <cstring>

#include "Code/Code_Code.h"
#include "Code/Code_Function.h"
#include "Code/VMBuffer.h"
#include "Debug/Debug_Link.h"
#include "Object/Object_Class.h"
#include "Object/Object_Main.h"
#include "Runner/Runner_Load.h"
#include "Script/Script_Main.h"
#include "Support/Support_Buffer.h"
#include "Variable/Code_Variable.h"
#include "Variable/Variable_Main.h"

namespace {

constexpr uint32_t Tag(char a, char b, char c, char d) {
  return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(b) << 16 | static_cast<uint32_t>(c) << 8 |
         static_cast<uint32_t>(d);
}

// Copies count bytes at the buffer's position and moves the position past them; a count of zero or
// less writes nothing, so a null pointer with count 0 passes through, as it does for null text and
// code with no words.
void PutRaw(IBuffer* reply, const void* bytes, int32_t count) {
  if (count <= 0) return;
  CopyMemoryToBuffer(reply, static_cast<const uint8_t*>(bytes), count, 0, count, reply->position, true, false, false);
  reply->position += count;
}

// A count not known until the items are written: its place, filled later.
int32_t CountPlace(IBuffer* reply) {
  const int32_t at = reply->position;
  // The zero word holds four bytes whose offset is returned; FillCount later overwrites them in
  // place without moving the position.
  Debug_WriteWord(reply, 0);
  return at;
}

void FillCount(IBuffer* reply, int32_t at, uint32_t count) {
  // Poke writes at the fixed offset, so the items already written after the placeholder stay where
  // they are.
  reply->Poke(at, eBuffer_U32, CValue(static_cast<double>(count)));
}

uint32_t CodeAddress(const CCode* code) {
  // Code that is missing, or not compiled into words, is named by address 0.
  return code != nullptr && code->code != nullptr ? code->code->address : 0;
}

uint32_t FileOffsetOf(const char* text) {
  const uint8_t* base = g_GameImage.Data();
  const auto* at = reinterpret_cast<const uint8_t*>(text);
  // A text outside the loaded game image, or null, gives 0, the same value that names the string
  // table itself; a text at byte 100 of the image gives 100.
  if (text == nullptr || base == nullptr || at < base || at >= base + g_GameImage.Size()) return 0;
  return static_cast<uint32_t>(at - base);
}

}  // namespace

void Debug_WriteWord(IBuffer* reply, uint32_t word) { reply->Write(eBuffer_U32, CValue(static_cast<double>(word))); }

void Debug_WriteText(IBuffer* reply, const char* text) {
  const size_t length = text != nullptr ? std::strlen(text) : 0;
  // The length word counts the terminating zero: "abc" writes 4, then the three bytes and a zero;
  // null text writes 1 and a lone zero.
  Debug_WriteWord(reply, static_cast<uint32_t>(length + 1));
  PutRaw(reply, text, static_cast<int32_t>(length));
  const uint8_t zero = 0;
  PutRaw(reply, &zero, 1);
}

void Debug_WriteBytes(IBuffer* reply, const void* bytes, int32_t count) {
  if (count < 0) count = 0;
  Debug_WriteWord(reply, static_cast<uint32_t>(count));
  PutRaw(reply, bytes, count);
  static const uint8_t zeros[4] = {};
  // Pads to a multiple of four: a count of 5 adds (4 - 1) % 4 = 3 zeros, and a count of 8 adds (4
  // - 0) % 4 = 0.
  PutRaw(reply, zeros, (4 - count % 4) % 4);
}

void Debug_WriteCodeSection(IBuffer* reply) {
  Debug_WriteWord(reply, Tag('C', 'O', 'D', 'E'));
  const int32_t countAt = CountPlace(reply);
  uint32_t count = 0;
  // The list is linked, so its length is known only after the walk; that is why the count goes
  // into a placeholder.
  for (const CCode* code = g_CodeList; code != nullptr; code = code->next) {
    Debug_WriteWord(reply, static_cast<uint32_t>(code->codeIndex));
    Debug_WriteText(reply, code->name);
    const VMBuffer* words = code->code;
    Debug_WriteBytes(reply, words != nullptr ? words->data : nullptr, words != nullptr ? words->size : 0);
    ++count;
  }
  FillCount(reply, countAt, count);
}

void Debug_WriteObjectSection(IBuffer* reply) {
  Debug_WriteWord(reply, Tag('O', 'B', 'J', '_'));
  const int32_t countAt = CountPlace(reply);
  uint32_t count = 0;
  for (int32_t index = 0; index < g_ObjectCount; ++index) {
    const CObject* object = Object_Get(index);
    // Indices with no object are skipped and not counted, so each entry carries the object's own
    // index to name it.
    if (object == nullptr) continue;
    Debug_WriteWord(reply, static_cast<uint32_t>(object->index));
    Debug_WriteWord(reply, static_cast<uint32_t>(object->flags));
    Debug_WriteWord(reply, static_cast<uint32_t>(object->spriteIndex));
    Debug_WriteWord(reply, static_cast<uint32_t>(object->maskIndex));
    Debug_WriteWord(reply, static_cast<uint32_t>(object->depth));
    Debug_WriteWord(reply, static_cast<uint32_t>(object->parentIndex));
    Debug_WriteText(reply, object->name);
    // Every object that is written gets eleven event lists, one per type, each led by its own
    // count and possibly empty.
    for (int32_t type = 0; type < 11; ++type) {
      const EventSlot& slot = object->events[type];
      const int32_t eventsAt = CountPlace(reply);
      uint32_t events = 0;
      for (int32_t number = 0; number < slot.count; ++number) {
        const CEvent* event = slot.events[number];
        if (event == nullptr || event->code == nullptr) continue;
        // The number is the slot position, so events skipped for having no code leave gaps in the
        // numbering.
        Debug_WriteWord(reply, static_cast<uint32_t>(number));
        Debug_WriteWord(reply, static_cast<uint32_t>(event->code->codeIndex));
        Debug_WriteWord(reply, CodeAddress(event->code));
        Debug_WriteText(reply, event->code->name);
        ++events;
      }
      FillCount(reply, eventsAt, events);
    }
    ++count;
  }
  FillCount(reply, countAt, count);
}

void Debug_WriteScriptSection(IBuffer* reply) {
  Debug_WriteWord(reply, Tag('S', 'C', 'R', 'T'));
  const int32_t countAt = CountPlace(reply);
  uint32_t count = 0;
  for (int32_t i = 0; i < g_ScriptCount; ++i) {
    const CScript* script = g_Scripts[i];
    // A script with a negative code index is left out entirely.
    if (script == nullptr || script->codeIndex < 0) continue;
    Debug_WriteWord(reply, static_cast<uint32_t>(script->codeIndex));
    Debug_WriteWord(reply, CodeAddress(script->code));
    Debug_WriteText(reply, script->name);
    ++count;
  }
  FillCount(reply, countAt, count);
}

void Debug_WriteNameSection(IBuffer* reply) {
  Debug_WriteWord(reply, Tag('F', 'U', 'N', 'C'));
  // The function count is known in advance, so it is written directly; a null name goes out as
  // empty text.
  Debug_WriteWord(reply, static_cast<uint32_t>(g_FunctionCount));
  for (int32_t i = 0; i < g_FunctionCount; ++i) Debug_WriteText(reply, g_FunctionTable[i].name);

  const int32_t variablesAt = CountPlace(reply);
  uint32_t variables = 0;
  for (int32_t i = 0; i < g_BuiltinVariableCount; ++i) {
    // Variables without names are skipped, so this count also needs a placeholder.
    if (g_BuiltinVariables[i].name == nullptr) continue;
    Debug_WriteText(reply, g_BuiltinVariables[i].name);
    ++variables;
  }
  FillCount(reply, variablesAt, variables);

  const int32_t names = Code_Variable_Count();
  Debug_WriteWord(reply, static_cast<uint32_t>(names));
  for (int32_t i = 0; i < names; ++i) {
    // User variables are named by id, counting up from kUserVariableBase: the first is
    // kUserVariableBase, the second kUserVariableBase + 1.
    Debug_WriteWord(reply, static_cast<uint32_t>(kUserVariableBase + i));
    Debug_WriteText(reply, Code_Variable_Name(kUserVariableBase + i));
  }

  const int32_t strings = g_StringTable != nullptr ? g_StringTable->Count() : 0;
  // The zero is the string table's own address and comes before the count; each string then gives
  // its offset in the game data and its text.
  Debug_WriteWord(reply, 0);
  Debug_WriteWord(reply, static_cast<uint32_t>(strings));
  for (int32_t i = 0; i < strings; ++i) {
    bool valid = false;
    const char* text = g_StringTable->Get(i, &valid);
    Debug_WriteWord(reply, FileOffsetOf(text));
    Debug_WriteText(reply, text);
  }
}
