// The external-call table: functions of native libraries, each defined once
// (library, symbol, calling convention, argument and result kinds) and then
// called by its index with an array of values.  The external_* built-ins and
// the library files of extension packages both go through it.
//
// Defining is the platform's part (Linux/Support_DLLM.cpp): this platform
// loads no libraries, so it refuses every definition and the table stays
// empty; the dispatch below is what a defined entry goes through.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CValue;

constexpr int32_t kDLLMaxArgs = 16;

// Calling conventions and value kinds (the constants dll_cdecl, dll_stdcall,
// ty_real, ty_string).
enum : int32_t {
  DLL_CDECL = 0,
  DLL_STDCALL = 1,
  DLL_TY_REAL = 0,
  DLL_TY_STRING = 1,
};

// One defined function.
struct DLLFunction {
  std::string name;         // the symbol in the library
  void* handle = nullptr;   // the opened library: non-null means defined and callable
  std::string libraryName;  // the library file
  void* address = nullptr;  // the entry point called
  int32_t convention = DLL_CDECL;
  int32_t argc = 0;  // 0 to 16; more than 4 only with real arguments
  int32_t kinds[kDLLMaxArgs + 1] = {};  // DLL_TY_STRING or DLL_TY_REAL per argument
  int32_t resultKind = DLL_TY_REAL;
};

// The table, indexed by what DLL_Define handed out.
extern std::vector<DLLFunction> g_DLLFunctions;

// "-ext": while set, no external function is ever entered.
extern bool g_NoExternalCalls;

// Defines a function of a library: the new entry's index, or -1.  kinds
// holds 17 entries, 1 for a string argument; every other value counts as a
// real.  On this platform: always -1, nothing added.
int32_t DLL_Define(const char* library, const char* name, int32_t convention, int32_t argc, const int32_t* kinds,
                   bool resultIsString);
// Releases the entries of a library; nothing to release on this platform.
void DLL_Free(const char* library);

// Calls entry `index`: the result becomes the real 0, and the function is
// called only when the entry exists, is defined, and was defined with exactly
// `argc` arguments.  Reals go as doubles, strings as pointers to their text
// (never null: a real or an empty string passes ""); a text result is copied
// (a null one gives the empty string).
void DLL_Call(int32_t index, int32_t argc, const CValue* args, CValue* result);

// The dispatchers DLL_Call picks by convention and count: up to 4 arguments
// of any mix (17 reals and 17 texts, one slot per argument), and 5 to 16
// arguments, all reals.  Each does nothing while g_NoExternalCalls is set.
// x86-64 has one calling convention for what 32-bit code knew as cdecl and
// stdcall, so the pairs call alike.
void DLL_CallStdcall4(int32_t index, const double* reals, const char* const* strings, CValue* result);
void DLL_CallCdecl4(int32_t index, const double* reals, const char* const* strings, CValue* result);
void DLL_CallStdcall16(int32_t index, const double* reals, CValue* result);
void DLL_CallCdecl16(int32_t index, const double* reals, CValue* result);

// Adds a defined entry (the platform's definition, and tests): its index, or
// -1 when it has no address, a count outside 0..16, or a string argument
// among more than 4.  The handle of an entry added without one is its
// address.
int32_t DLL_AddEntry(const DLLFunction& entry);
// Empties the table (program end; tests).
void DLL_DestroyTable();
