// External calls: the table of declared native functions and the
// external_* built-ins that declare, call and release them.  This platform
// loads no libraries, so every declaration is refused; a call only reaches a
// native function through an entry of the table.
#pragma once

#include <cstdint>

#include "Code/Code_Function.h"

constexpr int32_t kExternalMaxArgs = 16;

// Calling conventions and value kinds (the constants dll_cdecl, dll_stdcall,
// ty_real, ty_string).
enum : int32_t {
  DLL_CDECL = 0,
  DLL_STDCALL = 1,
  DLL_TY_REAL = 0,
  DLL_TY_STRING = 1,
};

// One declared function: its convention, its argument kinds (1 string, 0
// real) and whether it answers a text.
struct DLLEntry {
  void* function;
  int32_t convention;
  int32_t argc;
  int32_t kinds[kExternalMaxArgs + 1];
  bool resultIsString;
};

// Declares a function of a library; the new entry's id or -1.  This
// platform loads no libraries: always -1.
int32_t DLL_Define(const char* library, const char* name, int32_t convention, int32_t argc, const int32_t* kinds,
                   bool resultIsString);
// Calls entry `id` when it exists and was declared with `argc` arguments
// (and external calls are not switched off by "-ext"); the result is the
// real 0 otherwise.  Real arguments go as doubles, texts as pointers to
// their bytes, and a text result is copied.
void DLL_Call(int32_t id, int32_t argc, const CValue* args, CValue* result);
// Releases the entries of a library; nothing to release on this platform.
void DLL_Free(const char* library);

// The table itself, for the run's own entries: appends one and answers its
// id (-1 when the entry breaks the argument rules).
int32_t DLL_AddEntry(const DLLEntry& entry);
// Empties the table.
void DLL_FreeAll();

void F_ExternalDefine(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_ExternalCall(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_ExternalFree(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_ExternalDefine0(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_ExternalDefine1(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_ExternalDefine2(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_ExternalDefine3(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_ExternalDefine4(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_ExternalDefine5(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_ExternalDefine6(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_ExternalDefine7(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_ExternalDefine8(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_ExternalCall0(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_ExternalCall1(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_ExternalCall2(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_ExternalCall3(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_ExternalCall4(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_ExternalCall5(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_ExternalCall6(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_ExternalCall7(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_ExternalCall8(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
