// External calls.  The built-ins check a declaration, encode its argument
// kinds and hand it to the external-call table; on this platform the table
// refuses every declaration, so definitions fail with their message and
// calls answer 0.
#include "Function/Function_External.h"

#include <vector>

#include "Code/Code_Error.h"
#include "Platform/Numbers.h"
#include "Support/Support_DLL.h"

namespace {

constexpr int32_t kExternalMaxArgs = kDLLMaxArgs;

// Kinds, counts, ids and conventions are all read by rounding the real to a 32-bit integer.
int32_t Whole(const CValue& v) { return Num::RoundToInt32(v.val); }

// Reports a refused declaration; the result is then -1.
void Define(CValue& result, const CValue& library, const CValue& name, int32_t convention, int32_t argc,
            const int32_t* kinds, bool resultIsString) {
  int32_t id = DLL_Define(library.Text(), name.Text(), convention, argc, kinds, resultIsString);
  // An id of -1 is a refusal; it is reported and still stored as the result.
  if (id == -1) Error_ReportRunTime("Error defining an external function.", false);
  result.SetReal(id);
}

// external_define0 .. external_define4: kinds from arguments 2 .. 1 + n,
// the result kind last.
void DefineMixed(CValue& result, int argc, CValue* args, int32_t n) {
  result.SetReal(0.0);
  // Library, name, n kinds and the result kind need n + 3 arguments, for example 5 for
  // external_define2; fewer leaves the result 0 without a report.
  if (argc < n + 3) return;
  // One slot more than the maximum; zero-filled so every kind not set counts as real.
  int32_t kinds[kExternalMaxArgs + 1] = {};
  // Encoded as 1 for a string kind and 0 for any other value.
  for (int32_t i = 0; i < n; ++i) kinds[i] = Whole(args[2 + i]) == DLL_TY_STRING ? 1 : 0;
  // These forms always use the cdecl convention, with the result kind right after the n argument
  // kinds.
  Define(result, args[0], args[1], DLL_CDECL, n, kinds, Whole(args[2 + n]) == DLL_TY_STRING);
}

// external_define5 .. external_define8: n reals, the result kind third.
void DefineReals(CValue& result, int argc, CValue* args, int32_t n) {
  result.SetReal(0.0);
  // Only library, name and result kind are read; all n argument kinds stay 0, meaning real.
  if (argc < 3) return;
  int32_t kinds[kExternalMaxArgs + 1] = {};
  Define(result, args[0], args[1], DLL_CDECL, n, kinds, Whole(args[2]) == DLL_TY_STRING);
}

// Calls with copies of arguments 1 .. count.
void CallWith(CValue& result, const CValue* args, int32_t count) {
  // Argument 0 is the function id and is not passed on; the caller must guarantee at least count +
  // 1 arguments.
  std::vector<CValue> copies(args + 1, args + 1 + count);
  DLL_Call(Whole(args[0]), count, copies.data(), &result);
}

void CallFixed(CValue& result, int argc, CValue* args, int32_t n) {
  result.SetReal(0.0);
  // The id plus n arguments, so external_call3 needs 4; fewer returns 0 without calling.
  if (argc < n + 1) return;
  CallWith(result, args, n);
}

}  // namespace

void F_ExternalDefine(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  // Exactly 5 + n arguments are required, with n read from argument 4: n = 2 needs 7. The argc
  // test comes first so args[4] is read only when present, and the 64-bit sum cannot overflow;
  // together the two tests also keep n from being negative.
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
    // Above four arguments every kind must be real; up to four, any value other than the string
    // kind is treated as real.
    if (n > 4 && kind != DLL_TY_REAL) {
      Error_ReportRunTime("DLL functions with more than 4 arguments cannot have string arguments", false);
      return;
    }
    kinds[i] = kind == DLL_TY_STRING ? 1 : 0;
  }
  // The convention comes from argument 2 and the result kind from argument 3, both rounded.
  Define(result, args[0], args[1], Whole(args[2]), n, kinds, Whole(args[3]) == DLL_TY_STRING);
}

void F_ExternalCall(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  // With no arguments at all the result stays 0; otherwise every argument after the id is passed
  // on.
  if (argc <= 0) return;
  CallWith(result, args, argc - 1);
}

void F_ExternalFree(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  // The library is named by the text of argument 0; with no arguments nothing is freed.
  if (argc >= 1) DLL_Free(args[0].Text());
}

// external_define0 to external_define4 take one kind per argument; external_define5 to
// external_define8 below take reals only.
void F_ExternalDefine0(CValue& r, CInstance*, CInstance*, int argc, CValue* args) { DefineMixed(r, argc, args, 0); }
void F_ExternalDefine1(CValue& r, CInstance*, CInstance*, int argc, CValue* args) { DefineMixed(r, argc, args, 1); }
void F_ExternalDefine2(CValue& r, CInstance*, CInstance*, int argc, CValue* args) { DefineMixed(r, argc, args, 2); }
void F_ExternalDefine3(CValue& r, CInstance*, CInstance*, int argc, CValue* args) { DefineMixed(r, argc, args, 3); }
void F_ExternalDefine4(CValue& r, CInstance*, CInstance*, int argc, CValue* args) { DefineMixed(r, argc, args, 4); }
void F_ExternalDefine5(CValue& r, CInstance*, CInstance*, int argc, CValue* args) { DefineReals(r, argc, args, 5); }
void F_ExternalDefine6(CValue& r, CInstance*, CInstance*, int argc, CValue* args) { DefineReals(r, argc, args, 6); }
void F_ExternalDefine7(CValue& r, CInstance*, CInstance*, int argc, CValue* args) { DefineReals(r, argc, args, 7); }
void F_ExternalDefine8(CValue& r, CInstance*, CInstance*, int argc, CValue* args) { DefineReals(r, argc, args, 8); }

// Each fixed form passes exactly n arguments after the id and ignores any extra ones.
void F_ExternalCall0(CValue& r, CInstance*, CInstance*, int argc, CValue* args) { CallFixed(r, argc, args, 0); }
void F_ExternalCall1(CValue& r, CInstance*, CInstance*, int argc, CValue* args) { CallFixed(r, argc, args, 1); }
void F_ExternalCall2(CValue& r, CInstance*, CInstance*, int argc, CValue* args) { CallFixed(r, argc, args, 2); }
void F_ExternalCall3(CValue& r, CInstance*, CInstance*, int argc, CValue* args) { CallFixed(r, argc, args, 3); }
void F_ExternalCall4(CValue& r, CInstance*, CInstance*, int argc, CValue* args) { CallFixed(r, argc, args, 4); }
void F_ExternalCall5(CValue& r, CInstance*, CInstance*, int argc, CValue* args) { CallFixed(r, argc, args, 5); }
void F_ExternalCall6(CValue& r, CInstance*, CInstance*, int argc, CValue* args) { CallFixed(r, argc, args, 6); }
void F_ExternalCall7(CValue& r, CInstance*, CInstance*, int argc, CValue* args) { CallFixed(r, argc, args, 7); }
void F_ExternalCall8(CValue& r, CInstance*, CInstance*, int argc, CValue* args) { CallFixed(r, argc, args, 8); }
