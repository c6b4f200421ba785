// Text and binary file slots: file_text_* (slots 1 to 31), the older
// file_open_* family on the hidden slot 0, and file_bin_* (slots 1 to 31).
//
// Reading text slots and binary slots of mode 0 hold the whole file in memory
// (LoadSaveFile), so no read can pass the end of the data.  Writing slots are
// C streams on a save-area path.
#include <cstdio>
#include <cstring>
#include <string>

#include "Code/Code_Error.h"
#include "Function/Function_File.h"
#include "Function/Function_Services.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Support/Linux/LoadSave.h"
#include "Support/Linux/Support_FileM.h"
#include "Support/LoadSaveFOpen.h"

// Static storage starts zeroed, so every slot begins with mode 0, open false and null pointers,
// which is what "free" means to the slot scanners.
TextFileSlot g_TextFiles[kFileSlots];
BinaryFileSlot g_BinaryFiles[kFileSlots];

namespace {

// Size of the stack buffers that the LoadSave path helpers fill.
constexpr int kPathSize = 2048;
// When a line is longer than this, the rest stays unread for the next call.
constexpr size_t kLineLimit = 32767;  // the line readers' bytes per call

constexpr const char* kTooManyFiles = "Cannot open another file (maximum exceeded).";
constexpr const char* kNotForReading = "File is not opened for reading.";
constexpr const char* kNotForWriting = "File not opened for writing.";
constexpr const char* kBinNotOpen = "File is not opened.";
constexpr const char* kReadByteFailed = "Error reading byte.";

// Returns a memory-manager block of length+1 bytes holding the text's bytes, or null when the
// allocation fails; the holder releases it with MemoryManager::Free.
char* CopyName(const char* text) {
  size_t length = std::strlen(text);
  auto* copy = static_cast<char*>(MEM_ALLOC(static_cast<int>(length + 1), true));
  if (copy != nullptr) std::memcpy(copy, text, length);
  return copy;
}

// The old name is freed before the new copy is made, so a slot never holds two names; a null text
// leaves the holder null.
void SetName(char** holder, const char* text) {
  MemoryManager::Free(*holder);
  *holder = text != nullptr ? CopyName(text) : nullptr;
}

// A missing argument gives -1, which InRange rejects like any other bad slot.
int32_t SlotArgument(int argc, const CValue* args) { return argc >= 1 ? Value_RealToInt(args[0].val) : -1; }
// Slot 0 is excluded, so file_text_* and file_bin_* built-ins can never reach the older family's
// slot.
bool InRange(int32_t slot) { return slot >= 1 && slot < kFileSlots; }

// The save-area path of a name, or the empty text when it is refused.
std::string SavePath(const char* name) {
  char path[kPathSize];
  LoadSave_SavePath(path, kPathSize, name);
  return path;
}

// Where a file to be read lies: its save-area path when the save area has it,
// else its bundle path when the bundle has it; empty when neither has it.
std::string ReadPath(const char* name) {
  // The save area is tried first, so a file the game has written there shadows a bundle file of
  // the same name.
  char path[kPathSize];
  if (LoadSave_SaveFileExists(name)) {
    LoadSave_SavePath(path, kPathSize, name);
    return path;
  }
  if (LoadSave_BundleFileExists(name)) {
    LoadSave_BundlePath(path, kPathSize, name);
    return path;
  }
  return std::string();
}

// ---------------------------------------------------------------------------
// Text slots

// A slot found free, or -1 after the message of a full table.
int FreeSlot(int slot) {
  if (slot < 0) Error_ReportRunTime(kTooManyFiles, false);
  return slot;
}

// Scans from slot 1 upward; for example, with slots 1 and 2 open and 3 free it returns 3, and with
// all 31 open it returns -1.
int LowestFreeText() {
  for (int i = 1; i < kFileSlots; ++i)
    if (g_TextFiles[i].mode == 0) return i;
  return -1;
}

// Releases reader, stream and name, then zeroes the whole slot so mode is 0 again; it is also
// applied to slots that were never opened.
void CloseText(TextFileSlot& slot) {
  LoadSave_fclose(slot.reader);
  if (slot.stream != nullptr) std::fclose(slot.stream);
  MemoryManager::Free(slot.name);
  slot = TextFileSlot{};
}

// The slot of the first argument when it is open for reading, else null
// after the message.
TextFileSlot* ReadingSlot(int argc, const CValue* args) {
  // Only mode 1 with an in-memory reader qualifies; a writing slot, slot 0 or an out-of-range
  // number gets the message.
  int32_t slot = SlotArgument(argc, args);
  if (!InRange(slot) || g_TextFiles[slot].mode != 1 || g_TextFiles[slot].reader == nullptr) {
    Error_ReportRunTime(kNotForReading, false);
    return nullptr;
  }
  return &g_TextFiles[slot];
}

TextFileSlot* WritingSlot(int argc, const CValue* args) {
  int32_t slot = SlotArgument(argc, args);
  if (!InRange(slot) || g_TextFiles[slot].mode != 2 || g_TextFiles[slot].stream == nullptr) {
    Error_ReportRunTime(kNotForWriting, false);
    return nullptr;
  }
  return &g_TextFiles[slot];
}

// The result stays -1 on every failure path. A missing argument is mapped as the empty name, and
// the stored name is the mapped path rather than the name given.
void OpenTextForWriting(CValue& result, int argc, const CValue* args, const char* mode) {
  result.SetReal(-1.0);
  const int slot = FreeSlot(LowestFreeText());
  if (slot < 0) return;
  std::string path = SavePath(argc >= 1 ? args[0].Text() : "");
  if (path.empty()) return;
  // Creates the folders above the path, so a nested name such as "saves/a.txt" does not fail only
  // because its folder is missing.
  ForceParentDirectories(path.c_str());
  FILE* stream = std::fopen(path.c_str(), mode);
  if (stream == nullptr) return;
  TextFileSlot& s = g_TextFiles[slot];
  SetName(&s.name, path.c_str());
  s.stream = stream;
  s.mode = 2;
  result.SetReal(slot);
}

// ---------------------------------------------------------------------------
// Slot 0, the older family

TextFileSlot& Slot0() { return g_TextFiles[0]; }

// The requested mode must match the one slot 0 was opened with; file_read_string after
// file_open_write gets the message and a null stream.
FILE* Slot0Stream(int32_t mode, const char* message) {
  TextFileSlot& s = Slot0();
  if (s.mode != mode || s.stream == nullptr) {
    Error_ReportRunTime(message, false);
    return nullptr;
  }
  return s.stream;
}

// The older family keeps its files in the save area like the slots do: it
// writes the name's save-area path and reads where the name exists.
void OpenSlot0(const char* name, const std::string& path, const char* mode, int32_t slotMode) {
  // Whatever slot 0 held is closed first, even when the new open then fails; an empty path leaves
  // slot 0 closed without any message.
  CloseText(Slot0());
  if (path.empty()) return;
  FILE* stream = std::fopen(path.c_str(), mode);
  if (stream == nullptr) return;
  TextFileSlot& s = Slot0();
  // Unlike the numbered slots, slot 0 keeps the name as given rather than its mapped path.
  SetName(&s.name, name);
  s.stream = stream;
  s.mode = slotMode;
}

// Bytes from the stream up to and including the next LF, or with
// stopAtReturn up to the next CR or LF (consumed, not kept); at most
// kLineLimit of them.
std::string ReadStreamLine(FILE* stream, bool stopAtReturn) {
  // For the bytes "ab\r\ncd", stopAtReturn gives "ab" and leaves "\ncd", so the next such call
  // returns "" at once. Without stopAtReturn the same bytes give "ab\r\n".
  std::string line;
  while (line.size() < kLineLimit) {
    int c = std::fgetc(stream);
    if (c == EOF) break;
    if (stopAtReturn && (c == '\r' || c == '\n')) break;
    line.push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  return line;
}

// ---------------------------------------------------------------------------
// Binary slots

int LowestFreeBinary() {
  for (int i = 1; i < kFileSlots; ++i)
    if (!g_BinaryFiles[i].open) return i;
  return -1;
}

// The slot's name and open flag survive this call, which lets file_bin_rewrite reopen the same
// slot under the same name.
void CloseBinaryStream(BinaryFileSlot& slot) {
  LoadSave_fclose(slot.reader);
  slot.reader = nullptr;
  if (slot.stream != nullptr) std::fclose(slot.stream);
  slot.stream = nullptr;
  slot.lastAccess = 0;
}

void CloseBinary(BinaryFileSlot& slot) {
  CloseBinaryStream(slot);
  MemoryManager::Free(slot.name);
  slot = BinaryFileSlot{};
}

BinaryFileSlot* OpenBinarySlot(int argc, const CValue* args, const char* message) {
  int32_t slot = SlotArgument(argc, args);
  if (!InRange(slot) || !g_BinaryFiles[slot].open) {
    Error_ReportRunTime(message, false);
    return nullptr;
  }
  return &g_BinaryFiles[slot];
}

// A stream opened for reading and writing must be positioned between a read
// and a write.
void SwitchAccess(BinaryFileSlot& slot, int32_t access) {
  // C requires a positioning call between output and input on an update stream, and a zero-offset
  // fseek satisfies that rule. A lastAccess of 0 means the stream was just positioned, so no seek
  // is needed. For example, a write (2) followed by a read (1) triggers the seek.
  if (slot.lastAccess != 0 && slot.lastAccess != access) std::fseek(slot.stream, 0, SEEK_CUR);
  slot.lastAccess = access;
}

// Copies a bundle file into the save area so that it can be changed there.
bool CopyToSaveArea(const std::string& from, const std::string& to) {
  // Returns false when the source cannot be read or the write fails; the source buffer is freed in
  // both cases once it was read.
  int size = 0;
  void* data = LoadSave_ReadFile(from.c_str(), &size);
  if (data == nullptr) return false;
  ForceParentDirectories(to.c_str());
  bool ok = _WriteFile(to.c_str(), data, size) != 0;
  MemoryManager::Free(data);
  return ok;
}

// Opens the slot's stream for a mode: 0 reads the whole file, 1 writes it
// from empty, anything else reads and writes keeping what is there.
bool OpenBinaryStream(BinaryFileSlot& slot, const char* name, int32_t mode) {
  // When neither place has the file, the save path is still recorded as the name; a refused name
  // leaves no path, so the result is false.
  if (mode == 0) {
    std::string path = ReadPath(name);
    if (path.empty()) path = SavePath(name);
    SetName(&slot.name, path.c_str());
    slot.reader = path.empty() ? nullptr : LoadSave_fopen(path.c_str(), "rb");
    return slot.reader != nullptr;
  }
  // Writing happens in the save area only; a file that only the bundle has
  // is copied there first when its content is kept.
  std::string path = SavePath(name);
  SetName(&slot.name, path.c_str());
  if (path.empty()) return false;
  ForceParentDirectories(path.c_str());
  if (mode == 1) {
    // "wb" truncates, so mode 1 always starts from an empty file.
    slot.stream = std::fopen(path.c_str(), "wb");
    return slot.stream != nullptr;
  }
  // The copy must come before the open, so that "r+b" sees the bundle content instead of a missing
  // file.
  if (!LoadSave_SaveFileExists(name) && LoadSave_BundleFileExists(name)) CopyToSaveArea(ReadPath(name), path);
  // "r+b" fails on a missing file and "w+b" would truncate an existing one, so this probe decides
  // which of the two keeps the content.
  FILE* probe = std::fopen(path.c_str(), "rb");
  if (probe != nullptr) {
    std::fclose(probe);
    slot.stream = std::fopen(path.c_str(), "r+b");
  } else {
    slot.stream = std::fopen(path.c_str(), "w+b");
  }
  return slot.stream != nullptr;
}

}  // namespace

// Overwrites both tables with zero slots without releasing any names, readers or streams they
// still hold.
void File_ClearSlots() {
  for (int i = 0; i < kFileSlots; ++i) {
    g_TextFiles[i] = TextFileSlot{};
    g_BinaryFiles[i] = BinaryFileSlot{};
  }
}

void File_CloseAllBinary() {
  for (BinaryFileSlot& slot : g_BinaryFiles) CloseBinary(slot);
}

// Unlike File_CloseAllBinary, this also closes text slot 0, the older family's file.
void File_CloseAll() {
  for (TextFileSlot& slot : g_TextFiles) CloseText(slot);
  File_CloseAllBinary();
}

// ---------------------------------------------------------------------------
// Text slots

void F_FileTextOpenRead(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  // The slot is chosen before the argument is checked. Failures only print to the console and
  // return -1, and the slot stays at mode 0, so it is still free.
  result.SetReal(-1.0);
  const int slot = FreeSlot(LowestFreeText());
  if (slot < 0) return;
  TextFileSlot& s = g_TextFiles[slot];
  SetName(&s.name, nullptr);
  if (argc < 1 || args[0].kind != VALUE_STRING) {
    g_Console.Output("ERROR!!! :: wrong type for filename\n");
    return;
  }
  const char* name = args[0].Text();
  std::string path = ReadPath(name);
  if (path.empty()) {
    g_Console.Output("ERROR!!! :: Failed to open file: %s\n", name);
    return;
  }
  s.reader = LoadSave_fopen(path.c_str(), "rt");
  if (s.reader == nullptr) {
    g_Console.Output("ERROR!!! :: Failed to open file: %s\n", path.c_str());
    return;
  }
  SetName(&s.name, path.c_str());
  s.mode = 1;
  result.SetReal(slot);
}

// The length comes from strlen, so the readable text ends at the first NUL byte; the slot's name
// holds the text itself.
void F_FileTextOpenFromString(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(-1.0);
  const int slot = FreeSlot(LowestFreeText());
  if (slot < 0) return;
  if (argc < 1 || args[0].kind != VALUE_STRING) {
    g_Console.Output("ERROR!!! :: wrong type for filename\n");
    return;
  }
  // The text itself is the file: it reads like any text slot.
  const char* text = args[0].Text();
  TextFileSlot& s = g_TextFiles[slot];
  s.reader = LoadSave_FromBytes(text, static_cast<int32_t>(std::strlen(text)));
  if (s.reader == nullptr) return;
  SetName(&s.name, text);
  s.mode = 1;
  result.SetReal(slot);
}

void F_FileTextOpenWrite(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  OpenTextForWriting(result, argc, args, "w");
}

void F_FileTextOpenAppend(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  OpenTextForWriting(result, argc, args, "a+");
}

// Closing a slot in range that is already closed is accepted silently; only slot 0 and
// out-of-range numbers report.
void F_FileTextClose(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  int32_t slot = SlotArgument(argc, args);
  if (!InRange(slot)) {
    Error_ReportRunTime("Trying to close unexisting text file.", false);
    return;
  }
  CloseText(g_TextFiles[slot]);
}

// Stops where LoadSave_feol reports a line end without consuming it, so calling this twice without
// file_text_readln returns "" the second time.
void F_FileTextReadString(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  TextFileSlot* s = ReadingSlot(argc, args);
  if (s == nullptr) return;
  // The line end stays unread.
  std::string text;
  while (!LoadSave_feol(s->reader)) text.push_back(static_cast<char>(LoadSave_fgetc(s->reader)));
  result.SetString(text.c_str());
}

// The LF is kept in the result; for "ab\ncd" the first call gives "ab\n" and the second gives
// "cd".
void F_FileTextReadln(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  TextFileSlot* s = ReadingSlot(argc, args);
  if (s == nullptr) return;
  LoadSaveFile* f = s->reader;
  std::string line;
  while (line.size() < kLineLimit && !LoadSave_feof(f)) {
    char c = static_cast<char>(LoadSave_fgetc(f));
    line.push_back(c);
    if (c == '\n') break;
  }
  result.SetString(line.c_str());
}

void F_FileTextReadReal(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  TextFileSlot* s = ReadingSlot(argc, args);
  if (s == nullptr) return;
  double value = 0.0;
  // When LoadSave_ReadReal reports 0, the result is 0 whatever it may have stored.
  if (LoadSave_ReadReal(s->reader, &value) == 0) value = 0.0;
  result.SetReal(value);
}

void F_FileTextEof(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  TextFileSlot* s = ReadingSlot(argc, args);
  // On a bad slot the result is left as the caller set it.
  if (s != nullptr) result.SetReal(LoadSave_feof(s->reader) ? 1.0 : 0.0);
}

void F_FileTextEoln(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  TextFileSlot* s = ReadingSlot(argc, args);
  if (s != nullptr) result.SetReal(LoadSave_feol(s->reader) ? 1.0 : 0.0);
}

void F_FileTextWriteString(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  TextFileSlot* s = WritingSlot(argc, args);
  // Only string values are written; any other kind of value is ignored without a message.
  if (s != nullptr && argc >= 2 && args[1].kind == VALUE_STRING) std::fputs(args[1].Text(), s->stream);
}

void F_FileTextWriteReal(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  TextFileSlot* s = WritingSlot(argc, args);
  // The trailing space separates consecutive numbers, for example 3.5 becomes "3.5 " and 1e20
  // becomes "1e+20 ".
  if (s != nullptr && argc >= 2) std::fprintf(s->stream, "%g ", args[1].val);
}

void F_FileTextWriteln(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  TextFileSlot* s = WritingSlot(argc, args);
  if (s != nullptr) std::fputc('\n', s->stream);
}

// ---------------------------------------------------------------------------
// The older family

void F_FileOpenRead(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  const char* name = argc >= 1 ? args[0].Text() : "";
  // A name that FileExists rejects gives an empty path, which leaves slot 0 closed.
  OpenSlot0(name, FileExists(name) ? ReadPath(name) : std::string(), "rt", 1);
}

void F_FileOpenWrite(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  const char* name = argc >= 1 ? args[0].Text() : "";
  // "w+" truncates an existing file, while file_open_append's "a+" keeps it and adds at the end.
  OpenSlot0(name, SavePath(name), "w+", 2);
}

void F_FileOpenAppend(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  const char* name = argc >= 1 ? args[0].Text() : "";
  OpenSlot0(name, SavePath(name), "a+", 2);
}

void F_FileClose(CValue&, CInstance*, CInstance*, int, CValue*) { CloseText(Slot0()); }

void F_FileReadString(CValue& result, CInstance*, CInstance*, int, CValue*) {
  FILE* stream = Slot0Stream(1, "File not opened for reading.");
  if (stream == nullptr) return;
  result.SetString(ReadStreamLine(stream, true).c_str());
}

void F_FileReadln(CValue& result, CInstance*, CInstance*, int, CValue*) {
  FILE* stream = Slot0Stream(1, "File not opened for reading.");
  if (stream == nullptr) return;
  result.SetString(ReadStreamLine(stream, false).c_str());
}

void F_FileReadReal(CValue& result, CInstance*, CInstance*, int, CValue*) {
  FILE* stream = Slot0Stream(1, "File not opened for reading.");
  if (stream == nullptr) return;
  double value = 0.0;
  // %lf skips leading whitespace, including line ends; when no number is parsed the result is 0.
  if (std::fscanf(stream, "%lf", &value) != 1) value = 0.0;
  result.SetReal(value);
}

void F_FileEof(CValue& result, CInstance*, CInstance*, int, CValue*) {
  FILE* stream = Slot0Stream(1, kNotForReading);
  // feof only becomes true after a read has hit the end, not when the position merely reaches it.
  if (stream != nullptr) result.SetReal(std::feof(stream) != 0 ? 1.0 : 0.0);
}

void F_FileWriteString(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  FILE* stream = Slot0Stream(2, kNotForWriting);
  if (stream != nullptr && argc >= 1 && args[0].kind == VALUE_STRING) std::fputs(args[0].Text(), stream);
}

void F_FileWriteReal(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  FILE* stream = Slot0Stream(2, kNotForWriting);
  // Fixed width with no separator, for example 3.5 becomes "    3.5000", ten characters.
  if (stream != nullptr && argc >= 1) std::fprintf(stream, "%10.4f", args[0].val);
}

void F_FileWriteln(CValue&, CInstance*, CInstance*, int, CValue*) {
  FILE* stream = Slot0Stream(2, kNotForWriting);
  if (stream != nullptr) std::fputc('\n', stream);
}

// ---------------------------------------------------------------------------
// Binary slots

void F_FileBinOpen(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  // A missing mode means 0, that is reading. The chosen free slot is cleared first, and on failure
  // it is cleared again, so it stays free and the result stays -1.
  result.SetReal(-1.0);
  const int slot = FreeSlot(LowestFreeBinary());
  if (slot < 0) return;
  BinaryFileSlot& s = g_BinaryFiles[slot];
  CloseBinary(s);
  const char* name = argc >= 1 ? args[0].Text() : "";
  const int32_t mode = argc >= 2 ? Value_RealToInt(args[1].val) : 0;
  if (!OpenBinaryStream(s, name, mode)) {
    g_Console.Output("Error opening binary file %s\n", name);
    CloseBinary(s);
    return;
  }
  s.mode = mode;
  s.open = true;
  result.SetReal(slot);
}

void F_FileBinRewrite(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  BinaryFileSlot* s = OpenBinarySlot(argc, args, "Trying to rewrite unopened file.");
  if (s == nullptr) return;
  // The file starts again from empty, written in the save area whichever
  // place it was read from.
  std::string name = s->name != nullptr ? s->name : "";
  CloseBinaryStream(*s);
  if (!OpenBinaryStream(*s, name.c_str(), 1)) {
    g_Console.Output("Error opening binary file %s\n", name.c_str());
    CloseBinary(*s);
    return;
  }
  s->mode = 1;
}

void F_FileBinClose(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  BinaryFileSlot* s = OpenBinarySlot(argc, args, "Trying to close unopened file.");
  if (s != nullptr) CloseBinary(*s);
}

void F_FileBinPosition(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  BinaryFileSlot* s = OpenBinarySlot(argc, args, kBinNotOpen);
  if (s == nullptr) return;
  // Nothing is set when the slot has neither a reader nor a stream.
  if (s->reader != nullptr)
    result.SetReal(s->reader->position);
  else if (s->stream != nullptr)
    result.SetReal(static_cast<double>(ftello(s->stream)));
}

void F_FileBinSize(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  BinaryFileSlot* s = OpenBinarySlot(argc, args, kBinNotOpen);
  if (s == nullptr) return;
  if (s->reader != nullptr) {
    result.SetReal(s->reader->size);
  } else if (s->stream != nullptr) {
    // The position is saved and restored around the seek to the end, and lastAccess is reset
    // because those seeks count as positioning for SwitchAccess.
    off_t position = ftello(s->stream);
    fseeko(s->stream, 0, SEEK_END);
    result.SetReal(static_cast<double>(ftello(s->stream)));
    fseeko(s->stream, position, SEEK_SET);
    s->lastAccess = 0;
  }
}

void F_FileBinSeek(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  BinaryFileSlot* s = OpenBinarySlot(argc, args, kBinNotOpen);
  if (s == nullptr) return;
  // A missing position means 0; the stream seek is absolute from the start of the file.
  const int32_t position = argc >= 2 ? Value_RealToInt(args[1].val) : 0;
  if (s->reader != nullptr) {
    // Any position is kept; reads outside the data find its end.
    s->reader->position = position;
  } else if (s->stream != nullptr) {
    std::fseek(s->stream, position, SEEK_SET);
    s->lastAccess = 0;
  }
}

void F_FileBinReadByte(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  BinaryFileSlot* s = OpenBinarySlot(argc, args, kBinNotOpen);
  if (s == nullptr) return;
  int byte = EOF;
  if (s->reader != nullptr) {
    LoadSaveFile* f = s->reader;
    // Positions outside 0..size-1, which a seek can set, read as EOF and so report the error.
    if (f->position >= 0 && f->position < f->size) byte = LoadSave_fgetc(f);
  } else if (s->stream != nullptr && s->mode != 1) {
    SwitchAccess(*s, 1);
    byte = std::fgetc(s->stream);
  }
  if (byte == EOF) {
    Error_ReportRunTime(kReadByteFailed, false);
    return;
  }
  result.SetReal(byte);
}

void F_FileBinWriteByte(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  BinaryFileSlot* s = OpenBinarySlot(argc, args, kBinNotOpen);
  // A slot of mode 0 has no stream, so writes to it are ignored without a message.
  if (s == nullptr || s->stream == nullptr || argc < 2) return;
  SwitchAccess(*s, 2);
  // Only the low byte is written, for example 257 becomes 1 and -1 becomes 255.
  std::fputc(Value_RealToInt(args[1].val) & 0xFF, s->stream);
}
