// External calls.  The built-ins check a declaration, encode its argument
// kinds and hand it to the table; on this platform the table refuses every
// declaration, so definitions fail with their message and calls answer 0.
//
// x86-64 has one calling convention for what 32-bit code knew as cdecl and
// stdcall, so the convention of an entry changes nothing about the call.
#include "Function/Function_External.h"

#include <vector>

#include "Code/Code_Error.h"
#include "Extension/Extension_Services.h"
#include "Platform/Numbers.h"

namespace {

std::vector<DLLEntry> g_DLLTable;

int32_t Whole(const CValue& v) { return Num::RoundToInt32(v.val); }

template <typename R, typename... A>
R Invoke(void* function, A... arguments) {
  return reinterpret_cast<R (*)(A...)>(function)(arguments...);
}

// Up to four arguments of any mix: each kind picks the parameter type.
template <typename R, typename... Done>
R CallMixed(void* function, const int32_t* kinds, int32_t remaining, const CValue* args, Done... done) {
  if constexpr (sizeof...(Done) < 4) {
    if (remaining > 0) {
      if (kinds[0] == DLL_TY_STRING) {
        return CallMixed<R>(function, kinds + 1, remaining - 1, args + 1, done..., args[0].Text());
      }
      return CallMixed<R>(function, kinds + 1, remaining - 1, args + 1, done..., args[0].val);
    }
  }
  return Invoke<R, Done...>(function, done...);
}

// Five to sixteen arguments, all reals.
template <typename R, typename... Done>
R CallReals(void* function, int32_t remaining, const CValue* args, Done... done) {
  if constexpr (sizeof...(Done) < kExternalMaxArgs) {
    if (remaining > 0) return CallReals<R>(function, remaining - 1, args + 1, done..., args[0].val);
  }
  return Invoke<R, Done...>(function, done...);
}

template <typename R>
R Dispatch(const DLLEntry& entry, const CValue* args) {
  if (entry.argc <= 4) return CallMixed<R>(entry.function, entry.kinds, entry.argc, args);
  return CallReals<R>(entry.function, entry.argc, args);
}

// Reports a refused declaration; the result is then -1.
void Define(CValue& result, const CValue& library, const CValue& name, int32_t convention, int32_t argc,
            const int32_t* kinds, bool resultIsString) {
  int32_t id = DLL_Define(library.Text(), name.Text(), convention, argc, kinds, resultIsString);
  if (id == -1) Error_ReportRunTime("Error defining an external function.", false);
  result.SetReal(id);
}

// external_define0 .. external_define4: kinds from arguments 2 .. 1 + n,
// the result kind last.
void DefineMixed(CValue& result, int argc, CValue* args, int32_t n) {
  result.SetReal(0.0);
  if (argc < n + 3) return;
  int32_t kinds[kExternalMaxArgs + 1] = {};
  for (int32_t i = 0; i < n; ++i) kinds[i] = Whole(args[2 + i]) == DLL_TY_STRING ? 1 : 0;
  Define(result, args[0], args[1], DLL_CDECL, n, kinds, Whole(args[2 + n]) == DLL_TY_STRING);
}

// external_define5 .. external_define8: n reals, the result kind third.
void DefineReals(CValue& result, int argc, CValue* args, int32_t n) {
  result.SetReal(0.0);
  if (argc < 3) return;
  int32_t kinds[kExternalMaxArgs + 1] = {};
  Define(result, args[0], args[1], DLL_CDECL, n, kinds, Whole(args[2]) == DLL_TY_STRING);
}

// Calls with copies of arguments 1 .. count.
void CallWith(CValue& result, const CValue* args, int32_t count) {
  std::vector<CValue> copies(args + 1, args + 1 + count);
  DLL_Call(Whole(args[0]), count, copies.data(), &result);
}

void CallFixed(CValue& result, int argc, CValue* args, int32_t n) {
  result.SetReal(0.0);
  if (argc < n + 1) return;
  CallWith(result, args, n);
}

}  // namespace

int32_t DLL_Define(const char*, const char*, int32_t, int32_t, const int32_t*, bool) {
  // No library is loaded on this platform.
  return -1;
}

void DLL_Free(const char*) {}

int32_t DLL_AddEntry(const DLLEntry& entry) {
  if (entry.function == nullptr || entry.argc < 0 || entry.argc > kExternalMaxArgs) return -1;
  if (entry.argc > 4) {
    for (int32_t i = 0; i < entry.argc; ++i) {
      if (entry.kinds[i] != DLL_TY_REAL) return -1;
    }
  }
  g_DLLTable.push_back(entry);
  return static_cast<int32_t>(g_DLLTable.size()) - 1;
}

void DLL_FreeAll() { g_DLLTable.clear(); }

void DLL_Call(int32_t id, int32_t argc, const CValue* args, CValue* result) {
  result->SetReal(0.0);
  if (g_NoExternalCalls) return;
  if (id < 0 || id >= static_cast<int32_t>(g_DLLTable.size())) return;
  const DLLEntry& entry = g_DLLTable[static_cast<size_t>(id)];
  if (entry.argc != argc) return;
  if (entry.resultIsString) {
    result->SetString(Dispatch<const char*>(entry, args));
  } else {
    result->SetReal(Dispatch<double>(entry, args));
  }
}

void F_ExternalDefine(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  if (argc <= 4 || argc != static_cast<int64_t>(Whole(args[4])) + 5) {
    Error_ReportRunTime("Wrong number of arguments to external_define()", false);
    return;
  }
  int32_t n = Whole(args[4]);
  if (n > kExternalMaxArgs) {
    Error_ReportRunTime("DLL functions can have at most 16 arguments", false);
    return;
  }
  int32_t kinds[kExternalMaxArgs + 1] = {};
  for (int32_t i = 0; i < n; ++i) {
    int32_t kind = Whole(args[5 + i]);
    if (n > 4 && kind != DLL_TY_REAL) {
      Error_ReportRunTime("DLL functions with more than 4 arguments cannot have string arguments", false);
      return;
    }
    kinds[i] = kind == DLL_TY_STRING ? 1 : 0;
  }
  Define(result, args[0], args[1], Whole(args[2]), n, kinds, Whole(args[3]) == DLL_TY_STRING);
}

void F_ExternalCall(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  if (argc <= 0) return;
  CallWith(result, args, argc - 1);
}

void F_ExternalFree(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  if (argc >= 1) DLL_Free(args[0].Text());
}

void F_ExternalDefine0(CValue& r, CInstance*, CInstance*, int argc, CValue* args) { DefineMixed(r, argc, args, 0); }
void F_ExternalDefine1(CValue& r, CInstance*, CInstance*, int argc, CValue* args) { DefineMixed(r, argc, args, 1); }
void F_ExternalDefine2(CValue& r, CInstance*, CInstance*, int argc, CValue* args) { DefineMixed(r, argc, args, 2); }
void F_ExternalDefine3(CValue& r, CInstance*, CInstance*, int argc, CValue* args) { DefineMixed(r, argc, args, 3); }
void F_ExternalDefine4(CValue& r, CInstance*, CInstance*, int argc, CValue* args) { DefineMixed(r, argc, args, 4); }
void F_ExternalDefine5(CValue& r, CInstance*, CInstance*, int argc, CValue* args) { DefineReals(r, argc, args, 5); }
void F_ExternalDefine6(CValue& r, CInstance*, CInstance*, int argc, CValue* args) { DefineReals(r, argc, args, 6); }
void F_ExternalDefine7(CValue& r, CInstance*, CInstance*, int argc, CValue* args) { DefineReals(r, argc, args, 7); }
void F_ExternalDefine8(CValue& r, CInstance*, CInstance*, int argc, CValue* args) { DefineReals(r, argc, args, 8); }

void F_ExternalCall0(CValue& r, CInstance*, CInstance*, int argc, CValue* args) { CallFixed(r, argc, args, 0); }
void F_ExternalCall1(CValue& r, CInstance*, CInstance*, int argc, CValue* args) { CallFixed(r, argc, args, 1); }
void F_ExternalCall2(CValue& r, CInstance*, CInstance*, int argc, CValue* args) { CallFixed(r, argc, args, 2); }
void F_ExternalCall3(CValue& r, CInstance*, CInstance*, int argc, CValue* args) { CallFixed(r, argc, args, 3); }
void F_ExternalCall4(CValue& r, CInstance*, CInstance*, int argc, CValue* args) { CallFixed(r, argc, args, 4); }
void F_ExternalCall5(CValue& r, CInstance*, CInstance*, int argc, CValue* args) { CallFixed(r, argc, args, 5); }
void F_ExternalCall6(CValue& r, CInstance*, CInstance*, int argc, CValue* args) { CallFixed(r, argc, args, 6); }
void F_ExternalCall7(CValue& r, CInstance*, CInstance*, int argc, CValue* args) { CallFixed(r, argc, args, 7); }
void F_ExternalCall8(CValue& r, CInstance*, CInstance*, int argc, CValue* args) { CallFixed(r, argc, args, 8); }
