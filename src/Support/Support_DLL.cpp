// The external-call table and its dispatch.
//
// A call of up to four arguments takes the shape its signature picks: each
// argument a double or a text pointer, the result a double or a text
// pointer (31 argument shapes, each with either result: 62 calls).  Five to
// sixteen arguments are all reals and the count alone picks the shape.  The
// shapes are made by the templates below, one instantiation per shape.
#include "Support/Support_DLL.h"

#include "Support/Code_Value.h"

std::vector<DLLFunction> g_DLLFunctions;
bool g_NoExternalCalls = false;

namespace {

// Calls with the parameters gathered so far (`done`), taking the next from
// the reals or the texts as its kind says.
template <typename R, typename... Done>
R CallMixed(void* address, const int32_t* kinds, int32_t remaining, const double* reals, const char* const* strings,
            Done... done) {
  if constexpr (sizeof...(Done) < 4) {
    if (remaining > 0) {
      if (kinds[0] == DLL_TY_STRING)
        return CallMixed<R>(address, kinds + 1, remaining - 1, reals + 1, strings + 1, done..., strings[0]);
      return CallMixed<R>(address, kinds + 1, remaining - 1, reals + 1, strings + 1, done..., reals[0]);
    }
  }
  return reinterpret_cast<R (*)(Done...)>(address)(done...);
}

template <typename R, typename... Done>
R CallReals(void* address, int32_t remaining, const double* reals, Done... done) {
  if constexpr (sizeof...(Done) < kDLLMaxArgs) {
    if (remaining > 0) return CallReals<R>(address, remaining - 1, reals + 1, done..., reals[0]);
  }
  return reinterpret_cast<R (*)(Done...)>(address)(done...);
}

// The entry a dispatcher may call: defined, inside the table.
const DLLFunction* Callable(int32_t index) {
  if (g_NoExternalCalls || index < 0 || index >= static_cast<int32_t>(g_DLLFunctions.size())) return nullptr;
  const DLLFunction& entry = g_DLLFunctions[static_cast<size_t>(index)];
  return entry.handle != nullptr && entry.address != nullptr ? &entry : nullptr;
}

// The result takes the entry's kind: a text result is copied (the library
// keeps what it returned), a null one is the empty string.
void CallFour(int32_t index, const double* reals, const char* const* strings, CValue* result) {
  const DLLFunction* entry = Callable(index);
  if (entry == nullptr || entry->argc < 0 || entry->argc > 4) return;
  if (entry->resultKind == DLL_TY_STRING) {
    const char* text = CallMixed<const char*>(entry->address, entry->kinds, entry->argc, reals, strings);
    result->SetString(text);
  } else {
    result->SetReal(CallMixed<double>(entry->address, entry->kinds, entry->argc, reals, strings));
  }
}

void CallSixteen(int32_t index, const double* reals, CValue* result) {
  const DLLFunction* entry = Callable(index);
  if (entry == nullptr || entry->argc < 5 || entry->argc > kDLLMaxArgs) return;
  if (entry->resultKind == DLL_TY_STRING) {
    result->SetString(CallReals<const char*>(entry->address, entry->argc, reals));
  } else {
    result->SetReal(CallReals<double>(entry->address, entry->argc, reals));
  }
}

}  // namespace

void DLL_CallStdcall4(int32_t index, const double* reals, const char* const* strings, CValue* result) {
  CallFour(index, reals, strings, result);
}

void DLL_CallCdecl4(int32_t index, const double* reals, const char* const* strings, CValue* result) {
  CallFour(index, reals, strings, result);
}

void DLL_CallStdcall16(int32_t index, const double* reals, CValue* result) { CallSixteen(index, reals, result); }

void DLL_CallCdecl16(int32_t index, const double* reals, CValue* result) { CallSixteen(index, reals, result); }

void DLL_Call(int32_t index, int32_t argc, const CValue* args, CValue* result) {
  result->SetReal(0.0);
  if (index < 0 || index >= static_cast<int32_t>(g_DLLFunctions.size())) return;
  const DLLFunction& entry = g_DLLFunctions[static_cast<size_t>(index)];
  if (entry.handle == nullptr || argc != entry.argc || argc < 0 || argc > kDLLMaxArgs) return;
  double reals[kDLLMaxArgs + 1] = {};
  const char* strings[kDLLMaxArgs + 1] = {};
  for (int32_t i = 0; i < argc; ++i) {
    reals[i] = args[i].val;
    // Native code that expects text gets text, whatever the argument held.
    strings[i] = args[i].Text();
  }
  if (entry.convention == DLL_STDCALL) {
    if (argc < 5)
      DLL_CallStdcall4(index, reals, strings, result);
    else
      DLL_CallStdcall16(index, reals, result);
  } else if (argc > 4) {
    DLL_CallCdecl16(index, reals, result);
  } else {
    DLL_CallCdecl4(index, reals, strings, result);
  }
}

int32_t DLL_AddEntry(const DLLFunction& entry) {
  if (entry.address == nullptr || entry.argc < 0 || entry.argc > kDLLMaxArgs) return -1;
  DLLFunction added = entry;
  for (int32_t i = 0; i <= kDLLMaxArgs; ++i) {
    added.kinds[i] = i < entry.argc && entry.kinds[i] == DLL_TY_STRING ? DLL_TY_STRING : DLL_TY_REAL;
    if (entry.argc > 4 && added.kinds[i] != DLL_TY_REAL) return -1;
  }
  added.resultKind = entry.resultKind == DLL_TY_STRING ? DLL_TY_STRING : DLL_TY_REAL;
  if (added.handle == nullptr) added.handle = added.address;
  g_DLLFunctions.push_back(std::move(added));
  return static_cast<int32_t>(g_DLLFunctions.size()) - 1;
}

void DLL_DestroyTable() { g_DLLFunctions.clear(); }
