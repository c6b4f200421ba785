// A small world for compiling and running code text: a few built-in
// functions that record what they get, fake instances with their own
// variable lists, a script table, and both engines.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Code/Code_Code.h"
#include "Code/Code_Constant.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Interpreter.h"
#include "Code/VM.h"
#include "Function/Function_Services.h"
#include "Steam/Steam_Services.h"
#include "Variable/Code_Variable.h"
#include "Variable/Variable_Class.h"
#include "Variable/Variable_Main.h"

namespace compiler_test {

struct FakeInstance {
  CVariableList variables;
  int32_t id = 0;
  int32_t object = 0;
};

inline std::vector<FakeInstance*>& Instances() {
  static std::vector<FakeInstance*> instances;
  return instances;
}
inline CInstance* AsInstance(FakeInstance* f) { return reinterpret_cast<CInstance*>(f); }

// What the recording built-in "log" was given, as text: each call appends
// its arguments joined by "," and then ";".
inline std::string& Log() {
  static std::string log;
  return log;
}

inline void AppendValue(std::string* out, const CValue& v) {
  if (v.kind == VALUE_STRING) {
    *out += v.Text();
  } else {
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%.17g", v.val);
    *out += buffer;
  }
}

inline void F_Log(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  for (int i = 0; i < argc; ++i) {
    if (i > 0) Log() += ",";
    AppendValue(&Log(), args[i]);
  }
  Log() += ";";
  result.SetReal(argc);
}
inline void F_Two(CValue& result, CInstance*, CInstance*, int, CValue* args) {
  result.SetReal(args[0].val * 10 + args[1].val);
}
// The id of the calling instance.
inline void F_SelfId(CValue& result, CInstance* self, CInstance*, int, CValue*) {
  result.SetReal(self != nullptr ? reinterpret_cast<FakeInstance*>(self)->id : -1);
}
inline void F_OtherId(CValue& result, CInstance*, CInstance* other, int, CValue*) {
  result.SetReal(other != nullptr ? reinterpret_cast<FakeInstance*>(other)->id : -1);
}

struct Script {
  std::string name;
  std::string text;
  std::unique_ptr<CCode> code;
};
inline std::vector<Script>& Scripts() {
  static std::vector<Script> scripts;
  return scripts;
}

inline int32_t FindScript(const char* name) {
  for (size_t i = 0; i < Scripts().size(); ++i) {
    if (Scripts()[i].name == name) return static_cast<int32_t>(i);
  }
  return -1;
}

inline bool LookupScript(int32_t index, CCode** code, const char** name) {
  if (index < 0 || static_cast<size_t>(index) >= Scripts().size()) return false;
  *code = Scripts()[static_cast<size_t>(index)].code.get();
  *name = Scripts()[static_cast<size_t>(index)].name.c_str();
  return true;
}

// The tree interpreter's script call: arguments into the slots, the
// script's code run, the slots put back.
inline bool PerformScript(int32_t index, CInstance* self, CInstance* other, int32_t argc, CValue* result,
                          CValue* args) {
  if (index < 0 || static_cast<size_t>(index) >= Scripts().size()) return false;
  CValue saved[kArgumentSlots];
  for (int i = 0; i < kArgumentSlots; ++i) {
    saved[i].Move(g_Arguments[i]);
    if (i < argc) g_Arguments[i].Copy(args[i]);
  }
  const bool ok = Code_Evaluate(self, other, Scripts()[static_cast<size_t>(index)].code.get(), result);
  for (int i = 0; i < kArgumentSlots; ++i) g_Arguments[i].Move(saved[i]);
  return ok;
}

inline bool GetArgument(CInstance*, int32_t, CValue* out) { return false; }

inline CVariableList* OwnVariables(CInstance* instance) {
  return &reinterpret_cast<FakeInstance*>(instance)->variables;
}

inline void ForEachTarget(int32_t target, bool (*visit)(CInstance*, void*), void* context) {
  for (FakeInstance* f : Instances()) {
    const bool match = target == -3 || (target >= 100000 ? f->id == target : f->object == target);
    if (match && !visit(AsInstance(f), context)) return;
  }
}

class CompilerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Error_Reset();
    g_UseVM = 1;
    g_ErrorOnUnsetVariable = false;
    // The platform-services group's constants and variables come last, as in
    // the program (which holds that group, whose code installs these).
    g_ConstantPlatformGroup = TobuFunctions_InitConstants;
    g_VariablePlatformGroup = TobuFunctions_InitVariables;
    Variable_BuiltIn_Init();
    Variable_BuiltIn_Provide("argument0", g_CodeArgumentGetters[0], nullptr);
    Variable_BuiltIn_Provide("argument1", g_CodeArgumentGetters[1], nullptr);
    Variable_BuiltIn_Provide("argument2", g_CodeArgumentGetters[2], nullptr);
    Variable_Init();
    Code_Constant_Free();
    Code_Constant_Init();
    Code_Function_Free();
    Code_Function_Add("log", F_Log, -1);
    Code_Function_Add("two", F_Two, 2);
    Code_Function_Add("self_id", F_SelfId, 0);
    Code_Function_Add("other_id", F_OtherId, 0);
    Code_Function_SetScriptLookup(FindScript);
    g_VMScriptLookup = LookupScript;
    g_TreeScriptPerform = PerformScript;
    static const VariableInstanceSeam seam = {OwnVariables, ForEachTarget};
    Variable_SetInstanceSeam(&seam);
    Log().clear();
    Scripts().clear();
    Instances().clear();
    selfInstance.id = 100001;
    otherInstance.id = 100002;
  }
  void TearDown() override {
    Scripts().clear();
    Instances().clear();
    Code_Function_SetScriptLookup(nullptr);
    g_UseVM = 1;
  }

  // Adds a script (compiled for the current engine).
  void AddScript(const char* name, const char* text) {
    Scripts().push_back(Script{name, text, nullptr});
    Script& s = Scripts().back();
    s.code = std::make_unique<CCode>(s.text.c_str(), false);
    ASSERT_TRUE(s.code->Compile((std::string("Script.") + name).c_str())) << g_LastError;
  }

  // Compiles and runs a program for self and other on the chosen engine;
  // false with the error text in *error when compiling or running fails.
  bool Run(const std::string& text, bool vm, std::string* error = nullptr) {
    g_UseVM = vm ? 1 : 0;
    programText = text;
    CCode code(programText.c_str(), false);
    bool ok = code.Compile("Test");
    if (ok) {
      CValue result;
      ok = Code_Execute(AsInstance(&selfInstance), AsInstance(&otherInstance), &code, &result);
    }
    if (!ok && error != nullptr) *error = g_LastError != nullptr ? g_LastError : "";
    g_UseVM = 1;
    return ok;
  }

  // Evaluates an expression text on the chosen engine.
  CValue Eval(const std::string& text, bool vm) {
    g_UseVM = vm ? 1 : 0;
    programText = text;
    CCode code(programText.c_str(), true);
    CValue result;
    if (!code.Compile("Expr")) {
      ADD_FAILURE() << "compile failed: " << text << "\n" << g_LastError;
    } else {
      Code_Execute(AsInstance(&selfInstance), AsInstance(&otherInstance), &code, &result);
    }
    g_UseVM = 1;
    return result;
  }

  std::string Global(const char* name) {
    CValue v;
    Variable_GetGlobal(Code_Variable_Add(name), 0, &v);
    std::string s;
    AppendValue(&s, v);
    return s;
  }

  FakeInstance selfInstance;
  FakeInstance otherInstance;
  std::string programText;
};

}  // namespace compiler_test
