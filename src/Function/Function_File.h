// The File group of built-ins: text and binary file slots, the file system,
// path and environment built-ins, the registry, INI files, HTTP and JSON.
// InitFileFunctions (declared in Function/Function_Services.h) clears the
// slot tables and registers the group.
//
// Every name a game gives is mapped by the file layer (Support/Linux/LoadSave.h)
// into the save area or the read-only bundle folder; names that would leave
// them are refused there, so an open of such a name fails like an open of a
// missing file.  Everything written goes to the save area.
#pragma once

#include <cstdint>
#include <cstdio>

#include "Code/Code_Function.h"

struct LoadSaveFile;

// ---------------------------------------------------------------------------
// Text and binary file slots

constexpr int kFileSlots = 32;  // slot 0 of the text table is the older family's

struct TextFileSlot {
  int32_t mode;          // 0 closed, 1 reading, 2 writing
  char* name;            // mapped path, the name as given (slot 0) or the text opened
  LoadSaveFile* reader;  // mode 1 of slots 1..31: the whole text in memory
  FILE* stream;          // mode 2, and slot 0 in either mode
};

struct BinaryFileSlot {
  bool open;
  char* name;            // mapped path
  int32_t mode;          // as given to file_bin_open
  LoadSaveFile* reader;  // mode 0: the whole file in memory
  FILE* stream;          // any other mode
  int32_t lastAccess;    // 1 read, 2 write: a stream needs a seek between the two
};

extern TextFileSlot g_TextFiles[kFileSlots];
extern BinaryFileSlot g_BinaryFiles[kFileSlots];

// Marks every slot free without closing anything (the group's registration).
void File_ClearSlots();
// Closes every text slot and every binary slot (tests; the shutdown closes
// only the binary ones, File_CloseAllBinary).
void File_CloseAll();

void F_FileBinOpen(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_FileBinRewrite(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_FileBinClose(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_FileBinPosition(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_FileBinSize(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_FileBinSeek(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_FileBinReadByte(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_FileBinWriteByte(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_FileTextOpenFromString(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_FileTextOpenRead(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_FileTextOpenWrite(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_FileTextOpenAppend(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_FileTextClose(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_FileTextReadString(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_FileTextReadReal(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_FileTextReadln(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_FileTextEof(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_FileTextEoln(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_FileTextWriteString(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_FileTextWriteReal(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_FileTextWriteln(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_FileOpenRead(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_FileOpenWrite(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_FileOpenAppend(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_FileClose(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_FileReadString(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_FileReadReal(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_FileReadln(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_FileEof(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_FileWriteString(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_FileWriteReal(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_FileWriteln(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);

// ---------------------------------------------------------------------------
// File system, path and environment

// The state of file_find_first / file_find_next.
struct FileFindState {
  bool active;
  int32_t position;
  int32_t count;
  char** names;  // file names without folder, memory-manager texts
};
extern FileFindState g_FileFind;

// Adds a copy of name unless it is "." or ".." or already listed.
void FileFind_AddName(FileFindState* find, const char* name);
// Releases the names; the search becomes inactive.
void FileFind_Close(FileFindState* find);

void F_FileExists(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_FileDelete(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_FileRename(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_FileCopy(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_DirectoryExists(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_DirectoryCreate(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_FileFindFirst(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_FileFindNext(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_FileFindClose(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_FileAttributes(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_FilenameName(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_FilenamePath(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_FilenameDir(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_FilenameDrive(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_FilenameExt(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_FilenameChangeExt(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_ExecuteProgram(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_ExecuteShell(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_ParameterCount(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_ParameterString(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_EnvironmentGetVariable(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);

// ---------------------------------------------------------------------------
// Registry: a key-value store in memory for the run, keys without regard to
// case.

void Registry_Free();

void F_RegistryWriteString(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_RegistryWriteReal(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_RegistryReadString(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_RegistryReadReal(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_RegistryExists(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_RegistryWriteStringExt(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_RegistryWriteRealExt(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_RegistryReadStringExt(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_RegistryReadRealExt(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_RegistryExistsExt(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_RegistrySetRoot(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);

// ---------------------------------------------------------------------------
// INI files: one open at a time, written back to the save area when closed.

class IniFile;
extern IniFile* g_IniFile;

// Flushes and closes the open INI file (the end of the game).
void Ini_CloseAtEnd();

void F_IniOpenFromString(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_IniOpen(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_IniClose(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_IniReadString(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_IniReadReal(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_IniWriteString(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_IniWriteReal(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_IniKeyExists(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_IniSectionExists(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_IniKeyDelete(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_IniSectionDelete(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
