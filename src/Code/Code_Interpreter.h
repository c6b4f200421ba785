// The tree interpreter: runs compiled code text straight from its code tree
// when the virtual machine is switched off ("-oldexec").
#pragma once

#include <cstdint>

#include "Code/Code_Tree.h"
#include "Support/Code_Value.h"

class CCode;
class CInstance;
class CVariableList;

// Statement return codes.
enum : int32_t {
  eTR_Normal = 0,
  eTR_Error = -1,
  eTR_Exit = -2,  // also after return
  eTR_Break = -3,
  eTR_Continue = -4,
};

// One per execution of a piece of code.
class TreeContext {
 public:
  TreeContext(CInstance* self, CInstance* other, CCode* code) : self(self), other(other), code(code) {}
  ~TreeContext();
  TreeContext(const TreeContext&) = delete;
  TreeContext& operator=(const TreeContext&) = delete;

  int32_t EvalExpression(const CodeNode* node, CValue* out);
  int32_t RunStatement(const CodeNode* node, CValue* result);
  // Runs the statements of a block root in order (the program form).
  int32_t RunBlock(const CodeNode* node, CValue* result);

  CInstance* self;
  CInstance* other;
  CVariableList* locals = nullptr;  // created on the first local write
  CCode* code;

 private:
  struct Target {
    int32_t instance;
    int32_t id;
    int32_t arrayIndex;
  };
  int32_t ResolveTarget(const CodeNode* node, Target* target);
  bool ReadVariable(const Target& target, CValue* out);
  bool WriteVariable(const Target& target, const CValue* value);
  int32_t ReadNode(const CodeNode* node, CValue* out);
  int32_t Call(const CodeNode* node, CValue* out);
  int32_t Assign(const CodeNode* node);
  int32_t Switch(const CodeNode* node, CValue* result);
  int32_t With(const CodeNode* node, CValue* result);
  void Error(int32_t position, const char* message);
};

// Runs a script for the tree interpreter's calls; installed by the script
// table.  Unset, a script call fails.
typedef bool (*TreeScriptPerform)(int32_t index, CInstance* self, CInstance* other, int32_t argc, CValue* result,
                                  CValue* args);
extern TreeScriptPerform g_TreeScriptPerform;

// Whether an instance collected by a with-loop may still run the body: not
// destroyed and not deactivated since the loop began.  Installed by the
// instance world; unset, every collected instance runs it.
typedef bool (*TreeInstanceLive)(CInstance* instance);
extern TreeInstanceLive g_TreeInstanceLive;

// Visits the instances a with-loop of the tree interpreter runs its body for
// (all, an object index or an instance id), in visiting order, until visit
// answers false.  An object index names only the instances already in the
// lists of the object and its descendants: an instance whose change into the
// object still waits for the end of the phase is not among them.  Installed
// by the instance world; unset, the variable seam's target walk is used.
typedef void (*TreeWithTargets)(int32_t target, bool (*visit)(CInstance*, void*), void* context);
extern TreeWithTargets g_TreeWithTargets;
