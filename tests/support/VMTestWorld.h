// A stand-in for the instance world that variable access and with-loops
// reach through their seam, plus a runner that assembles and runs bytecode
// and catches the VM's fatal errors.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Support/Code_Value.h"
#include "TestSupport.h"
#include "VMAssembler.h"
#include "Variable/Variable_Class.h"

class CInstance;

struct FakeInstance {
  int32_t id = 0;
  int32_t objectIndex = 0;
  bool marked = false;
  bool deactivated = false;
  bool inChangeList = false;  // waiting in the pending object-change list
  float real = 1.5f;          // a float that a test's built-in row can name as its field
  CVariableList variables;

  CInstance* AsInstance() { return reinterpret_cast<CInstance*>(this); }
  static FakeInstance* Of(CInstance* i) { return reinterpret_cast<FakeInstance*>(i); }
};

// Installs itself as the variable seam while it lives; resets the variable
// layer, the error state and the VM's hooks.
class VMTestWorld {
 public:
  VMTestWorld();
  ~VMTestWorld();

  // Adds an instance to the room's active list (in order).
  FakeInstance* Add(int32_t id, int32_t objectIndex);

  // Assembles and runs the text for self and other; the result value is
  // what the code left (untouched when nothing).
  CValue Run(const std::string& assembly, FakeInstance* self = nullptr, FakeInstance* other = nullptr);
  // A user variable id by name.
  static int32_t Var(const char* name);

  // What the last runs reported: the fatal error texts and the exit status.
  bool exited = false;
  int exitStatus = 0;
  std::string Console() const { return m_Capture.Text(); }

  std::vector<std::unique_ptr<FakeInstance>> instances;

 private:
  ConsoleCapture m_Capture;
};

// The text of the last fatal VM error caught by the world ("" when none).
std::string VMTestWorld_LastError(const VMTestWorld& world);
