// The bytecode generator: turns the code tree of compiled text into
// bytecode for the virtual machine.  It keeps a stack of the static types
// the generated code leaves on the VM stack, inserts conversions where an
// instruction needs a particular type, and resolves forward branches
// through labels patched when they are defined.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Code/Code_Tree.h"

class VMBuffer;
class VMWriteBuffer;

struct CodeGen_Label {
  const char* name;  // for reading only
  int32_t offset = 0;
  bool defined = false;
  std::vector<int32_t> sites;  // branch words emitted before the label was defined
  int32_t uses = 0;            // breaks that target it
  explicit CodeGen_Label(const char* n) : name(n) {}
};

class CodeGen {
 public:
  // Allocates the type stack and clears the state.
  void InitTypes();
  // Creates the two buffers with their initial capacities in bytes.
  void Init(int32_t codeBytes, int32_t debugBytes);
  // A program root: the statements of a block, anything else generates
  // nothing.
  void Program(const CodeNode* root);
  // An expression root; its value is left as a whole value (.v).
  void Expression(const CodeNode* root);
  // Ends writing and hands the buffers over (the caller owns them).
  void Finish(VMBuffer** code, VMBuffer** debugInfo);
  void FreeTypes();

  ~CodeGen();

 private:
  void Emit(uint32_t word);
  void EmitOp(uint32_t opcode, int32_t type1, int32_t type2, int32_t immediate = 0);
  int32_t Offset() const;
  void Branch(uint32_t opcode, CodeGen_Label* label, uint32_t typesByte = 0);
  void Define(CodeGen_Label* label);

  void PushType(int32_t type) { m_Types.push_back(static_cast<uint8_t>(type)); }
  int32_t PopType();
  int32_t TopType() const { return m_Types.empty() ? 15 : m_Types.back(); }
  void Convert(int32_t type);

  void GenConstant(const CValue& value);
  void GenExpression(const CodeNode* node);
  void GenVariableAddress(const CodeNode* node, uint32_t* reference, int32_t* immediate);
  void GenRead(const CodeNode* node);
  void GenStore(const CodeNode* target, int32_t valueType);
  void GenUnary(const CodeNode* node);
  void GenBinary(const CodeNode* node);
  void GenCall(const CodeNode* node);
  void GenStatement(const CodeNode* node);
  void GenAssign(const CodeNode* node);
  void GenSwitch(const CodeNode* node);
  void GenWith(const CodeNode* node);

  // Installs a loop's labels; the previous ones come back with RestoreLoop.
  struct LoopState {
    CodeGen_Label* continueLabel;
    CodeGen_Label* breakLabel;
    std::vector<int32_t> pendingSwitches;
  };
  LoopState EnterLoop(CodeGen_Label* continueLabel, CodeGen_Label* breakLabel);
  void RestoreLoop(LoopState& saved);

  VMWriteBuffer* m_Code = nullptr;
  VMWriteBuffer* m_Debug = nullptr;
  std::vector<uint8_t> m_Types;
  size_t m_MaxTypes = 0;
  CodeGen_Label* m_Continue = nullptr;
  CodeGen_Label* m_Break = nullptr;
  // Types of the switch values on the VM stack between the innermost
  // continue label and the current position; a continue pops them.
  std::vector<int32_t> m_PendingSwitches;
};
