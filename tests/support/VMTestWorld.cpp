/*
 * Builds a test world that stands in for the live instance list. One file-level pointer lets the
 * plain-function seam callbacks and the exit hook reach the current world's instances and exit
 * fields. The constructor resets error, variable and VM state and installs the seam and exit hook;
 * the destructor removes them. Run assembles text and runs it through VM_Exec for the given self
 * and other.
 */
#include "VMTestWorld.h"

#include <gtest/gtest.h>

#include "Code/Code_Code.h"
#include "Code/Code_Error.h"
#include "Code/VM.h"
#include "Variable/Code_Variable.h"
#include "Variable/Variable_Main.h"

namespace {

// Only one world is reachable at a time: a second world overwrites this, and destroying either one
// clears it.
VMTestWorld* s_World = nullptr;

CVariableList* OwnVariables(CInstance* instance) { return &FakeInstance::Of(instance)->variables; }

bool Live(const FakeInstance& i) { return !i.marked && !i.deactivated; }

// Target -3 visits every live instance not in the change list; ids from 100000 match one instance
// by id; other non-negative values are object indices, visiting live instances outside the change
// list first, then those in it. A false return from visit stops the walk, and any other negative
// target visits nothing.
void ForEachTarget(int32_t target, bool (*visit)(CInstance*, void*), void* context) {
  if (s_World == nullptr) return;
  auto& all = s_World->instances;
  if (target == -3) {
    for (auto& i : all)
      if (!i->inChangeList && Live(*i) && !visit(i->AsInstance(), context)) return;
  } else if (target >= 100000) {
    // An id match visits at most one instance and stops whatever visit returns.
    for (auto& i : all)
      if (i->id == target && Live(*i)) {
        visit(i->AsInstance(), context);
        return;
      }
  } else if (target >= 0) {
    for (auto& i : all)
      if (!i->inChangeList && i->objectIndex == target && Live(*i) && !visit(i->AsInstance(), context)) return;
    for (auto& i : all)
      if (i->inChangeList && i->objectIndex == target && Live(*i) && !visit(i->AsInstance(), context)) return;
  }
}

const VariableInstanceSeam kSeam = {OwnVariables, ForEachTarget};

// Records the status on the world instead of ending the process, so a test can check it after the
// run.
void ExitHook(int status) {
  if (s_World != nullptr) {
    s_World->exited = true;
    s_World->exitStatus = status;
  }
}

}  // namespace

VMTestWorld::VMTestWorld() {
  s_World = this;
  Error_Reset();
  g_ErrorHooks.exitProcess = ExitHook;
  Variable_BuiltIn_Init();
  Variable_Init();
  Variable_SetInstanceSeam(&kSeam);
  VM_Init();
  g_VMSilentErrors = 0;
  g_MathEpsilon = 1e-05;
  Code_FreeArguments();
}

VMTestWorld::~VMTestWorld() {
  Variable_SetInstanceSeam(nullptr);
  g_ErrorHooks.exitProcess = nullptr;
  Code_FreeArguments();
  Variable_Free();
  Error_Reset();
  VM_ClearBreakpoints();
  s_World = nullptr;
}

FakeInstance* VMTestWorld::Add(int32_t id, int32_t objectIndex) {
  instances.push_back(std::make_unique<FakeInstance>());
  instances.back()->id = id;
  instances.back()->objectIndex = objectIndex;
  return instances.back().get();
}

// The result starts as "untouched" so a test can tell when the code left no value; if assembly
// fails, the expectation reports the assembler's error and the code is not run.
CValue VMTestWorld::Run(const std::string& assembly, FakeInstance* self, FakeInstance* other) {
  VMAssembly program(assembly);
  EXPECT_NE(program.Buffer(), nullptr) << program.Error();
  CValue result;
  result.SetString("untouched");
  if (program.Buffer() == nullptr) return result;
  VM_Exec("test", self != nullptr ? self->AsInstance() : nullptr, other != nullptr ? other->AsInstance() : nullptr,
          program.Buffer(), &result, nullptr, "");
  return result;
}

int32_t VMTestWorld::Var(const char* name) { return Code_Variable_Add(name); }

std::string VMTestWorld_LastError(const VMTestWorld& world) {
  const std::string text = world.Console();
  const std::string mark = "ERROR!!! :: ";
  // rfind picks the latest error; everything after the marker up to the end of the console is
  // returned, including any trailing newline.
  size_t at = text.rfind(mark);
  return at == std::string::npos ? std::string() : text.substr(at + mark.size());
}
