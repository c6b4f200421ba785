/*
 * Reads a FORM game image in two passes over its chunks. LoadGameHeader runs first: it checks the
 * container, reads the header, builds the code entries from CODE, loads the STRG table and binds
 * VARI references into the bytecode. ProcessGameChunks then frees and reinitialises every resource
 * kind, reads TPAG before everything else, and hands each chunk to its loader, FUNC binding
 * included. g_CodeRanges and g_BoundOperands carry over from the first pass to the second, so VARI
 * and FUNC reference chains are checked against the same code and no operand is bound twice.
 * Loader_Reset clears all of this state.
 */
#include "Runner/Runner_Load.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/VMBuffer.h"
#include "Code/VM_Bytecode.h"
#include "Graphics/Graphics_Services.h"
#include "Graphics_API/Graphics_Texture.h"
#include "Option/Option_Main.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Run/Run_Game.h"
#include "Runner/Runner_Services.h"
#include "Script/Script_Main.h"
#include "Sound/Sound_Services.h"
#include "Steam/Steam_Services.h"
#include "Support/Linux/LoadSave.h"
#include "Variable/Code_Variable.h"

// HeaderPassCode reads the line records that g_DebugLineTable points to from this image.
GameImage g_DebugImage;

// Built by the header pass, one entry per CODE list entry; g_CodeCount mirrors its size.
std::vector<CodeEntryInfo> g_CodeEntries;
int32_t g_CodeCount = 0;
// Owned here: each STRG header pass and Loader_Reset delete it.
VMStringPool* g_StringTable = nullptr;
int32_t g_StringCount = 0;

// One id per TXTR entry, -1 where the entry offset is 0.
std::vector<int32_t> g_TextureIds;

// Per code index: the offset of a line record in g_DebugImage, or 0 for none.
std::vector<uint32_t> g_DebugLineTable;
std::vector<const char*> g_DebugSourceTable;
std::vector<const char*> g_DebugStrings;

// Set once ReportUnbound has shown its fatal message; a FUNC failure with this set ends the second
// pass at once.
bool g_LoadFatalShown = false;

// When set, called at the end of the header pass.
void (*g_LoaderInitFunctions)() = nullptr;

namespace {

// The bytecode ranges [start, end) of the code entries, sorted, so that a
// reference chain can be checked to stay inside the code.
struct CodeRange {
  uint32_t start;
  // One past the last bytecode byte.
  uint32_t end;
};
std::vector<CodeRange> g_CodeRanges;
// One flag per word of the image: the operand word was bound already.  A
// chain that comes back to a bound operand loops or crosses another chain.
std::vector<uint8_t> g_BoundOperands;

// Returns the filled buffer so the tag text can be used inside a call.
const char* TagText(uint32_t tag, char buffer[5]) {
  GameChunkTagText(tag, buffer);
  return buffer;
}

// Checks that an instruction and its 4-byte operand at `offset` lie inside
// one code entry's bytecode and that the operand was not bound before.
bool ReferenceInsideCode(uint32_t offset) {
  // Instructions are word-aligned, so an unaligned reference is rejected outright.
  if ((offset & 3) != 0) return false;
  auto it = std::upper_bound(g_CodeRanges.begin(), g_CodeRanges.end(), offset,
                             [](uint32_t value, const CodeRange& range) { return value < range.start; });
  // No range starts at or before the offset, which is also what happens when no CODE entry has
  // been read yet.
  if (it == g_CodeRanges.begin()) return false;
  --it;
  // upper_bound finds the first range starting after the offset, and stepping back gives the one
  // that may hold it; 8 bytes must remain for the instruction word and its operand. In [100,120),
  // offset 112 passes (8 left) and 116 fails (4 left). Checking offset <= end first keeps the
  // subtraction from wrapping.
  return offset >= it->start && offset <= it->end && it->end - offset >= 8;
}

bool MarkOperand(uint32_t operandOffset) {
  size_t word = operandOffset / 4;
  // An operand beyond the flag table cannot be bound.
  if (word >= g_BoundOperands.size()) return false;
  if (g_BoundOperands[word]) return false;
  g_BoundOperands[word] = 1;
  return true;
}

// The fatal report for a name that cannot be bound.
void ReportUnbound(const char* format, const char* name) {
  char text[1024];
  // A null name is reported as an empty one.
  std::snprintf(text, sizeof text, format, name != nullptr ? name : "");
  Error_Show(text, true);
  g_LoadFatalShown = true;
}

// Reads the room order of the header for the data version into `order`.
bool ReadRoomOrder(uint32_t body, uint32_t size, const GameImage& image, std::vector<int32_t>* order) {
  order->clear();
  // Where the room order starts in the header depends on the data version.
  uint32_t at = Loader_RoomOrderOffset(g_DataVersion);
  int32_t count;
  // at > size is checked first so size - at cannot wrap.
  if (at > size || size - at < 4 || !image.ReadI32(body + at, &count)) {
    Loader_Error("the header has no room order");
    return false;
  }
  if (count <= 0) {
    Loader_Error("the room order is empty");
    return false;
  }
  // Widened to 64 bits so a huge count cannot overflow; a count of 3 needs 12 bytes after the
  // count word.
  if (static_cast<uint64_t>(count) * 4 > size - at - 4) {
    Loader_Error("the room order runs past the end of the header");
    return false;
  }
  for (int32_t i = 0; i < count; i++) {
    int32_t room;
    // The count check above keeps every entry inside the header.
    image.ReadI32(body + at + 4 + 4 * static_cast<uint32_t>(i), &room);
    order->push_back(room);
  }
  return true;
}

// The header fields that both passes read.
bool ReadHeaderNumbers(uint32_t body, uint32_t size, const GameImage& image) {
  // 44 bytes reach the name field at offset 40; data version 8 and later read fields up to offset
  // 68, so they need 72.
  if (size < 44) {
    Loader_Error("the header chunk is too short (%u bytes)", size);
    return false;
  }
  uint8_t version;
  // Byte 0 is the debug flag, byte 1 the data version.
  image.ReadU8(body, &g_GameHeaderDebug);
  image.ReadU8(body + 1, &version);
  g_DataVersion = version;
  image.ReadI32(body + 20, &g_GameId);
  if (g_DataVersion >= 8) {
    if (size < 72) {
      Loader_Error("the header chunk is too short for data version %d", g_DataVersion);
      return false;
    }
    image.ReadI32(body + 60, &g_WindowWidth);
    image.ReadI32(body + 64, &g_WindowHeight);
    image.ReadU32(body + 68, &g_GameOptionFlags);
  }
  return true;
}

bool HeaderPassHeader(uint32_t body, uint32_t size, const GameImage& image) {
  g_DebugConsole->Output("Get Header Information\n");
  if (!ReadHeaderNumbers(body, size, image)) return false;
  const char* gameName = nullptr;
  if (!image.StringField(body + 4, &g_HeaderFileName) || !image.StringField(body + 8, &g_ConfigName) ||
      !image.StringField(body + 40, &gameName)) {
    Loader_Error("a name of the header lies outside the file or is not terminated");
    return false;
  }
  // Replaces the name of any earlier load with a fresh copy of the one in this header.
  MemoryManager::Free(g_GameName);
  g_GameName = nullptr;
  if (gameName != nullptr) {
    size_t length = std::strlen(gameName);
    g_GameName = static_cast<char*>(MEM_ALLOC(static_cast<int>(length + 1), true));
    std::memcpy(g_GameName, gameName, length);
  }
  uint32_t flags = 0;
  // Bit 12 of the word at offset 68 turns Steam on, taken only from a header of at least 72 bytes;
  // nothing here ever turns it off.
  if (image.ReadU32(body + 68, &flags) && size >= 72 && (flags & (1u << 12)) != 0) g_SteamEnabled = true;
  if (g_DataVersion >= 10) {
    // From data version 10 the header must carry a display name at offset 100.
    if (size < 104 || !image.StringField(body + 100, &g_DisplayName)) {
      Loader_Error("the header's display name is missing or malformed");
      return false;
    }
  }
  // Field 120 is the Steam app id, read only by the Steam start-up; a header
  // that ends before it leaves it 0.
  g_SteamAppId = 0;
  if (g_DataVersion >= 13 && size >= 124) image.ReadI32(body + 120, &g_SteamAppId);
  std::vector<int32_t> order;
  // This pass only checks the room order; GEN8_Load keeps it in the second pass.
  if (!ReadRoomOrder(body, size, image, &order)) return false;
  // GEN7 and GENL headers lower this to 700 in the second pass.
  g_GameFileVersion = 800;
  g_DebugConsole->Output("InitBLSFunctions\n");
  if (g_LoaderInitFunctions != nullptr) g_LoaderInitFunctions();
  return true;
}

// The CODE chunk: one entry per code index over the bytecode in the image.
bool HeaderPassCode(uint32_t body, uint32_t size, GameImage& image) {
  g_DebugConsole->Output("Code_Load()\n");
  g_HasBytecode = true;
  std::vector<uint32_t> list;
  if (!image.OffsetList(body, body + size, &list)) {
    Loader_Error("the CODE offset list is malformed");
    return false;
  }
  g_CodeEntries.clear();
  g_CodeRanges.clear();
  for (size_t i = 0; i < list.size(); i++) {
    CodeEntryInfo info{};
    info.strings = g_StringTable;
    uint32_t entry = list[i];
    // A 0 offset still adds an empty entry, so entry indices keep matching code indices.
    if (entry != 0) {
      int32_t length;
      if (!image.StringField(entry, &info.name) || !image.ReadI32(entry + 4, &length)) {
        Loader_Error("CODE entry %zu is malformed", i);
        return false;
      }
      // Bytecode length and start must be word multiples, as ReferenceInsideCode and the word
      // reads over it assume.
      if (length < 0 || (length & 3) != 0 || ((entry + 8) & 3) != 0 ||
          !image.Has(entry + 8, static_cast<uint32_t>(length))) {
        Loader_Error("CODE entry %zu has bytecode of %d bytes that does not fit the file", i, length);
        return false;
      }
      info.size = length;
      info.address = entry + 8;
      info.words = length > 0 ? image.Words(entry + 8, static_cast<uint32_t>(length)) : nullptr;
      // Empty bytecode gets no range, so no reference can land in it.
      if (length > 0) g_CodeRanges.push_back({entry + 8, entry + 8 + static_cast<uint32_t>(length)});
    }
    // What the debug side file says about this code index.
    if (i < g_DebugLineTable.size() && g_DebugLineTable[i] != 0) {
      int32_t count;
      uint32_t record = g_DebugLineTable[i];
      // The count cap of 1 << 26 keeps count * 8 within 32 bits; each line record entry is 8
      // bytes.
      if (g_DebugImage.ReadI32(record, &count) && count > 0 && count <= (1 << 26)) {
        uint32_t* lines = g_DebugImage.Words(record + 4, static_cast<uint32_t>(count) * 8);
        if (lines != nullptr) {
          info.debugLines = lines;
          info.debugLineCount = count;
        }
      }
    }
    // A source entry is attached even when it is null.
    if (i < g_DebugSourceTable.size()) info.sourceText = g_DebugSourceTable[i];
    g_CodeEntries.push_back(info);
  }
  std::sort(g_CodeRanges.begin(), g_CodeRanges.end(),
            [](const CodeRange& a, const CodeRange& b) { return a.start < b.start; });
  // After sorting, any overlap shows between neighbours: [100,140) followed by [120,160) fails
  // because 120 < 140.
  for (size_t i = 1; i < g_CodeRanges.size(); i++) {
    if (g_CodeRanges[i].start < g_CodeRanges[i - 1].end) {
      Loader_Error("two CODE entries share bytecode");
      return false;
    }
  }
  g_CodeCount = static_cast<int32_t>(g_CodeEntries.size());
  Code_SetGameCode(g_CodeEntries.data(), g_CodeCount);
  return true;
}

// The STRG chunk: the game's string table, borrowed from the image.
bool HeaderPassStrings(uint32_t body, uint32_t size, const GameImage& image) {
  g_DebugConsole->Output("ID_STRG\n");
  std::vector<uint32_t> list;
  if (!image.OffsetList(body, body + size, &list)) {
    Loader_Error("the STRG offset list is malformed");
    return false;
  }
  delete g_StringTable;
  g_StringTable = new VMStringPool();
  for (size_t i = 0; i < list.size(); i++) {
    const char* text = nullptr;
    // A list entry points at the string's length word; the characters start 4 bytes later.
    if (list[i] != 0 && !image.String(list[i] + 4, &text)) {
      Loader_Error("string %zu lies outside the file or is not terminated", i);
      return false;
    }
    // A 0 entry adds a null string, so indices keep matching the list.
    g_StringTable->AddBorrowed(text);
  }
  g_StringCount = g_StringTable->Count();
  // A CODE chunk read before STRG made entries holding the old table, so each one is pointed at
  // the new one.
  for (CodeEntryInfo& info : g_CodeEntries) info.strings = g_StringTable;
  return true;
}

}  // namespace

uint32_t Loader_RoomOrderOffset(int32_t dataVersion) {
  switch (dataVersion) {
    case 10: return 104;
    case 11: return 112;
    case 12: return 120;
    case 13: return 124;
    // Versions 10 to 13 each have their own offset; version 7 and below use 36, and every other
    // version, 9 for example, uses 100.
    default: return dataVersion <= 7 ? 36 : 100;
  }
}

void Loader_Reset() {
  Code_SetGameCode(nullptr, 0);
  g_GameHeader = 0;
  g_GameHeaderSize = 0;
  g_GameHeaderDebug = 0;
  g_DataVersion = 0;
  g_GameFileVersion = 800;
  g_GameId = 0;
  g_HeaderFileName = nullptr;
  g_ConfigName = nullptr;
  g_DisplayName = nullptr;
  g_SteamAppId = 0;
  g_HeaderRoomOrder.clear();
  g_HasBytecode = false;
  g_CodeEntries.clear();
  g_CodeCount = 0;
  delete g_StringTable;
  g_StringTable = nullptr;
  g_StringCount = 0;
  TPage_Clear();
  g_TextureIds.clear();
  g_DebugLineTable.clear();
  g_DebugSourceTable.clear();
  g_DebugStrings.clear();
  g_CodeRanges.clear();
  g_BoundOperands.clear();
  g_LoadFatalShown = false;
  // Extension data is freed through the hook only when one is set.
  if (g_ExtensionHooks.free != nullptr) g_ExtensionHooks.free();
}

bool VARI_Load(uint32_t body, uint32_t size, GameImage& image) {
  // Each entry is 12 bytes: a name field, a reference count and the offset of the first reference.
  if (size % 12 != 0) {
    Loader_Error("the VARI chunk is %u bytes, not a multiple of 12", size);
    return false;
  }
  for (uint32_t at = body; at < body + size; at += 12) {
    const char* name;
    int32_t count;
    uint32_t reference;
    if (!image.StringField(at, &name) || name == nullptr) {
      Loader_Error("a VARI entry names no string inside the file");
      return false;
    }
    image.ReadI32(at + 4, &count);
    image.ReadU32(at + 8, &reference);
    // An empty name gets -1 and so is reported as an unbound variable.
    int32_t id = name[0] != '\0' ? Code_Variable_Id(name) : -1;
    if (id < 0) {
      ReportUnbound("Error on load\nUnable to find variable %s\n", name);
      return false;
    }
    if (count < 0) {
      Loader_Error("variable %s has %d references", name, count);
      return false;
    }
    for (int32_t i = 0; i < count; i++) {
      uint32_t operand;
      // Each link is checked before use, so a chain leaving the code, or coming back to a bound
      // operand, fails instead of looping.
      if (!ReferenceInsideCode(reference) || !MarkOperand(reference + 4)) {
        Loader_Error("the references of variable %s leave the bytecode or loop", name);
        return false;
      }
      image.ReadU32(reference + 4, &operand);
      // The low 29 bits hold the signed distance to the next reference; the
      // top three bits belong to the operand and stay.
      int32_t distance = static_cast<int32_t>(operand << 3) >> 3;
      // Operand bits outside kVarRefIdMask are kept and the variable id goes into the mask bits.
      image.WriteU32(reference + 4, (operand & ~kVarRefIdMask) | (static_cast<uint32_t>(id) & kVarRefIdMask));
      // The unsigned add wraps, so a negative distance moves back through the code.
      reference += static_cast<uint32_t>(distance);
    }
  }
  return true;
}

// Same 12-byte entries as VARI, but each operand holds the whole distance to the next reference
// and is replaced entirely by the function id.
bool FUNC_Load(uint32_t body, uint32_t size, GameImage& image) {
  if (size % 12 != 0) {
    Loader_Error("the FUNC chunk is %u bytes, not a multiple of 12", size);
    return false;
  }
  for (uint32_t at = body; at < body + size; at += 12) {
    const char* name;
    int32_t count;
    uint32_t reference;
    if (!image.StringField(at, &name) || name == nullptr) {
      Loader_Error("a FUNC entry names no string inside the file");
      return false;
    }
    image.ReadI32(at + 4, &count);
    image.ReadU32(at + 8, &reference);
    int32_t id = -1;
    if (!Code_Function_Find(name, &id) || id < 0) {
      ReportUnbound("Error on load\nUnable to find function %s\n", name);
      return false;
    }
    if (count < 0) {
      Loader_Error("function %s has %d references", name, count);
      return false;
    }
    for (int32_t i = 0; i < count; i++) {
      uint32_t operand;
      if (!ReferenceInsideCode(reference) || !MarkOperand(reference + 4)) {
        Loader_Error("the references of function %s leave the bytecode or loop", name);
        return false;
      }
      image.ReadU32(reference + 4, &operand);
      image.WriteU32(reference + 4, static_cast<uint32_t>(id));
      // The distance was read before the id overwrote it; the unsigned add wraps, so larger values
      // move backwards.
      reference += operand;
    }
  }
  return true;
}

bool Code_PatchStrings(const GameImage& image) {
  // push.s operands stay string indices (resolved through the code's string
  // table when they run); here every instruction is walked so that each
  // index is known to name a string and no operand runs past its code.
  for (size_t i = 0; i < g_CodeEntries.size(); i++) {
    const CodeEntryInfo& info = g_CodeEntries[i];
    uint32_t at = info.address;
    uint32_t end = info.address + static_cast<uint32_t>(info.size);
    if (info.size <= 0) continue;
    while (at < end) {
      uint32_t word;
      image.ReadU32(at, &word);
      uint32_t length = 4;
      // Bit 30 marks an instruction that carries an operand, whose size follows from its first
      // type.
      if ((word & 0x40000000u) != 0) length += static_cast<uint32_t>(VM_OperandSize(VM_Type1(word)));
      // Comparing against end - at keeps the check free of overflow.
      if (length > end - at) {
        Loader_Error("code %s: an instruction at offset %u runs past the end", info.name ? info.name : "",
                     at - info.address);
        return false;
      }
      if ((word & 0x40000000u) != 0 && VM_Type1(word) == eVMT_String) {
        int32_t index;
        image.ReadI32(at + 4, &index);
        // A string operand must name an entry of the table loaded from STRG.
        if (index < 0 || index >= g_StringCount) {
          Loader_Error("code %s: string index %d is outside the string table", info.name ? info.name : "", index);
          return false;
        }
      }
      at += length;
    }
  }
  return true;
}

bool TXTR_Load(uint32_t body, uint32_t size, const GameImage& image) {
  std::vector<uint32_t> list;
  if (!image.OffsetList(body, body + size, &list)) {
    Loader_Error("the TXTR offset list is malformed");
    return false;
  }
  g_TextureIds.assign(list.size(), -1);
  for (size_t i = 0; i < list.size(); i++) {
    if (list[i] == 0) continue;
    uint32_t flags, data;
    // Each entry is a flags word and the file offset of the image data; an offset of 0 or past the
    // file is rejected.
    if (!image.ReadU32(list[i], &flags) || !image.ReadU32(list[i] + 4, &data) || data == 0 || data >= image.Size()) {
      Loader_Error("texture %zu is malformed", i);
      return false;
    }
    // The image reader is given the bytes that really follow the data: at
    // most the chunk length, never past the end of the file.
    uint32_t available = std::min<uint32_t>(size, image.Size() - data);
    // Bit 0 of the flags goes to the texture creation as its last argument.
    g_TextureIds[i] = GR_Texture_Create_From_Data(image.Data() + data, static_cast<int>(available), 0, (flags & 1) != 0);
  }
  // Entries that were 0 reach the page module as -1.
  TPage_SetTextures(g_TextureIds.data(), static_cast<int>(g_TextureIds.size()));
  return true;
}

bool GEN8_Load(uint32_t body, uint32_t size, const GameImage& image) {
  // The header's position and size are kept for the rest of the run.
  g_GameHeader = body;
  g_GameHeaderSize = size;
  if (!ReadHeaderNumbers(body, size, image)) return false;
  // The last instance and tile ids sit at offsets 12 and 16.
  image.ReadI32(body + 12, &g_LastInstanceId);
  image.ReadI32(body + 16, &g_LastTileId);
  if (!ReadRoomOrder(body, size, image, &g_HeaderRoomOrder)) return false;
  return Room_LoadOrder(g_HeaderRoomOrder.data(), static_cast<int32_t>(g_HeaderRoomOrder.size()));
}

bool LoadGameHeader(GameImage& image) {
  g_LoadFatalShown = false;
  if (!image.IsForm()) {
    Loader_Error("the file does not start with FORM");
    return false;
  }
  if (!image.FormLengthMatches()) {
    Loader_Error("the FORM length does not match the file size %u", image.Size());
    return false;
  }
  std::vector<GameChunk> chunks;
  uint32_t bad = 0;
  if (!image.Chunks(&chunks, &bad)) {
    Loader_Error("the chunk at offset %u runs past the end of the file", bad);
    return false;
  }
  // One flag per image word plus one, so the word index Size()/4 is covered too.
  g_BoundOperands.assign(image.Size() / 4 + 1, 0);
  bool sawHeader = false;
  for (const GameChunk& chunk : chunks) {
    // Empty chunks are skipped; only header, CODE, STRG and VARI are read in this pass, in file
    // order.
    if (chunk.size == 0) continue;
    if (chunk.tag == GameChunkTag("GEN7") || chunk.tag == GameChunkTag("GEN8") || chunk.tag == GameChunkTag("GENL")) {
      if (!HeaderPassHeader(chunk.body, chunk.size, image)) return false;
      sawHeader = true;
    } else if (chunk.tag == GameChunkTag("CODE")) {
      if (!HeaderPassCode(chunk.body, chunk.size, image)) return false;
    } else if (chunk.tag == GameChunkTag("STRG")) {
      if (!HeaderPassStrings(chunk.body, chunk.size, image)) return false;
    } else if (chunk.tag == GameChunkTag("VARI")) {
      g_DebugConsole->Output("VARI_Load()\n");
      if (!VARI_Load(chunk.body, chunk.size, image)) return false;
    }
  }
  if (!sawHeader) {
    Loader_Error("the file has no header chunk");
    return false;
  }
  return true;
}

bool ProcessGameChunks(GameImage& image) {
  g_DebugConsole->Output("initialise everything!\n");
  Sound_FreeAll();
  Sprite_DeleteAll();
  Background_DeleteAll();
  Path_FreeAll();
  Script_Init();
  Font_DeleteAll();
  TimeLine_FreeAll();
  Object_Init();
  Room_Init();
  Option_SetDefaults();

  if (!image.IsForm() || !image.FormLengthMatches()) {
    Loader_Error("the FORM length does not match the file size %u", image.Size());
    return false;
  }
  std::vector<GameChunk> chunks;
  uint32_t bad = 0;
  if (!image.Chunks(&chunks, &bad)) {
    Loader_Error("the chunk at offset %u runs past the end of the file", bad);
    return false;
  }
  // The flags are rebuilt only when the image size changed, so operands bound by VARI in the
  // header pass stay marked and FUNC cannot bind them again.
  if (g_BoundOperands.size() != image.Size() / 4 + 1) g_BoundOperands.assign(image.Size() / 4 + 1, 0);

  bool result = true;
  std::vector<uint32_t> list;
  // Sprite, background and font records name their texture page entries by
  // file offset, so the page entries are read before any other chunk,
  // wherever TPAG lies in the file.
  bool pagesRead = false;
  TPage_Clear();
  for (const GameChunk& chunk : chunks) {
    // Only the first non-empty TPAG is read here; later ones are only checked as offset lists in
    // the main loop.
    if (chunk.tag != GameChunkTag("TPAG") || chunk.size == 0 || pagesRead) continue;
    pagesRead = image.OffsetList(chunk.body, chunk.body + chunk.size, &list) &&
                TPage_Load(image, list.data(), static_cast<int>(list.size()));
    // A bad TPAG makes the result false but the other chunks are still processed.
    if (!pagesRead) {
      Loader_Error("the TPAG chunk is malformed");
      result = false;
    }
    pagesRead = true;
  }
  for (const GameChunk& chunk : chunks) {
    char tag[5];
    TagText(chunk.tag, tag);
    g_DebugConsole->Output("Process Chunk: %s   %d\n", tag, static_cast<int32_t>(chunk.size));
    if (chunk.size == 0) continue;
    uint32_t body = chunk.body;
    uint32_t size = chunk.size;
    uint32_t t = chunk.tag;
    bool ok = true;
    // Chunks whose body is an offset list have it checked before their
    // loader reads it.
    auto listed = [&](bool (*loader)(uint32_t, uint32_t, const GameImage&)) {
      if (!image.OffsetList(body, body + size, &list)) {
        Loader_Error("the offset list of chunk %s is malformed", tag);
        return false;
      }
      return loader(body, size, image);
    };
    if (t == GameChunkTag("GEN7") || t == GameChunkTag("GENL")) {
      // GEN7 and GENL mark the file version 700; GEN8 keeps the 800 of the header pass.
      g_GameFileVersion = 700;
      ok = GEN8_Load(body, size, image);
    } else if (t == GameChunkTag("GEN8")) {
      ok = GEN8_Load(body, size, image);
    } else if (t == GameChunkTag("OPTN")) {
      ok = OPTN_Load(body, size, image);
    } else if (t == GameChunkTag("EXTN")) {
      // With no extension hook the chunk is accepted unread.
      ok = g_ExtensionHooks.load == nullptr || listed(g_ExtensionHooks.load);
    } else if (t == GameChunkTag("SOND")) {
      // g_UseNewAudio picks the loader for both the sound and the audio chunk.
      ok = listed(g_UseNewAudio ? Audio_Load : Sound_Init);
    } else if (t == GameChunkTag("AUDO")) {
      ok = listed(g_UseNewAudio ? Audio_WAVs : Wave_Init);
    } else if (t == GameChunkTag("SPRT")) {
      ok = listed(Sprite_Load);
    } else if (t == GameChunkTag("BGND")) {
      ok = listed(Background_Load);
    } else if (t == GameChunkTag("PATH")) {
      ok = listed(Path_Load);
    } else if (t == GameChunkTag("SCPT")) {
      ok = listed(Script_Load);
    } else if (t == GameChunkTag("FONT")) {
      ok = listed(Font_Load);
    } else if (t == GameChunkTag("TMLN")) {
      ok = listed(TimeLine_Load);
    } else if (t == GameChunkTag("OBJT")) {
      ok = listed(Object_Load);
    } else if (t == GameChunkTag("ROOM")) {
      ok = listed(Room_Load);
    } else if (t == GameChunkTag("DAFL")) {
      // DAFL is only checked as an offset list.
      ok = image.OffsetList(body, body + size, &list);
      if (!ok) Loader_Error("the offset list of chunk %s is malformed", tag);
    } else if (t == GameChunkTag("TPAG")) {
      // Read before the pass (above).
      ok = image.OffsetList(body, body + size, &list);
      if (!ok) Loader_Error("the offset list of chunk %s is malformed", tag);
    } else if (t == GameChunkTag("CODE")) {
      // The CODE entries were built by the header pass; this only checks their instructions'
      // string operands.
      ok = Code_PatchStrings(image);
    } else if (t == GameChunkTag("FUNC")) {
      ok = FUNC_Load(body, size, image);
      // An unbound function stops the pass at once; every other failure lets the loop go on and
      // only makes the result false.
      if (!ok && g_LoadFatalShown) return false;
    } else if (t == GameChunkTag("TXTR")) {
      ok = TXTR_Load(body, size, image);
    } else if (t == GameChunkTag("STRG") || t == GameChunkTag("VARI") || t == GameChunkTag("HELP")) {
      // Read by the header pass, or not used.
    } else {
      g_DebugConsole->Output("unknown Chunk %s:%d\n", tag, static_cast<int32_t>(t));
      // An unknown tag makes the result false without stopping the loop.
      ok = false;
    }
    if (!ok) result = false;
  }
  return result;
}

bool LoadDebugInfo(GameImage& image) {
  g_DebugLineTable.clear();
  g_DebugSourceTable.clear();
  g_DebugStrings.clear();
  // An image that is not a valid FORM, an empty one for example, leaves the debug tables empty and
  // is not an error.
  if (!image.IsForm() || !image.FormLengthMatches()) return true;
  std::vector<GameChunk> chunks;
  uint32_t bad = 0;
  bool ok = image.Chunks(&chunks, &bad);
  std::vector<uint32_t> list;
  // The loop stops at the first failure, and a chunk list that failed to read stops it before it
  // starts.
  for (size_t c = 0; ok && c < chunks.size(); c++) {
    const GameChunk& chunk = chunks[c];
    char tag[5];
    g_DebugConsole->Output("Process Chunk: %s   %d\n", TagText(chunk.tag, tag), static_cast<int32_t>(chunk.size));
    if (chunk.size == 0) continue;
    if (chunk.tag == GameChunkTag("DBGI")) {
      // The DBGI list becomes the line table directly, one line record offset per code index.
      ok = image.OffsetList(chunk.body, chunk.body + chunk.size, &g_DebugLineTable);
    } else if (chunk.tag == GameChunkTag("SCPT")) {
      ok = image.OffsetList(chunk.body, chunk.body + chunk.size, &list);
      for (size_t i = 0; ok && i < list.size(); i++) {
        const char* text = nullptr;
        // Source entries are name fields that point at the text, unlike STRG entries, which point
        // at its length word.
        if (list[i] != 0) ok = image.StringField(list[i], &text);
        g_DebugSourceTable.push_back(text);
      }
    } else if (chunk.tag == GameChunkTag("STRG")) {
      ok = image.OffsetList(chunk.body, chunk.body + chunk.size, &list);
      for (size_t i = 0; ok && i < list.size(); i++) {
        const char* text = nullptr;
        if (list[i] != 0) ok = image.String(list[i] + 4, &text);
        g_DebugStrings.push_back(text);
      }
    }
  }
  if (!ok) {
    // The side file only adds line numbers and source texts to error
    // reports: a malformed one is dropped and the game runs without it.
    g_DebugConsole->Output("Bad debug file: ignored\n");
    g_DebugLineTable.clear();
    g_DebugSourceTable.clear();
    g_DebugStrings.clear();
  }
  return true;
}
