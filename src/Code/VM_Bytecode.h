// The instruction encoding of the virtual machine.
//
// Code is an array of little-endian 32-bit words.  Each instruction is one
// word: opcode in bits 24-31, the type of the top operand (type1) in bits
// 16-19, the type of the operand below it (type2) in bits 20-23 and a signed
// 16-bit immediate in bits 0-15 (branches use bits 0-23 as a signed word
// count).  Opcodes with bit 0x40 set are followed by an operand whose size
// is given by type1.
#pragma once

#include <cstdint>

// Type codes of stack slots and operands.
enum : uint8_t {
  eVMT_Double = 0,    // .d  64-bit real
  eVMT_Float = 1,     // .f  32-bit real
  eVMT_Int = 2,       // .i  32-bit integer
  eVMT_Long = 3,      // .l  64-bit integer
  eVMT_Bool = 4,      // .b  boolean in the low byte
  eVMT_Variable = 5,  // .v  16-byte value on the stack; variable reference as operand
  eVMT_String = 6,    // .s  string handle on the stack; string index as operand
  eVMT_Error = 15,    // .e  no type: the immediate is the value
};

// Opcodes.
enum : uint8_t {
  eOp_Conv = 0x03,
  eOp_Mul = 0x04,
  eOp_Div = 0x05,
  eOp_Rem = 0x06,
  eOp_Mod = 0x07,
  eOp_Add = 0x08,
  eOp_Sub = 0x09,
  eOp_And = 0x0A,
  eOp_Or = 0x0B,
  eOp_Xor = 0x0C,
  eOp_Neg = 0x0D,
  eOp_Not = 0x0E,
  eOp_Shl = 0x0F,
  eOp_Shr = 0x10,
  eOp_Slt = 0x11,
  eOp_Sle = 0x12,
  eOp_Seq = 0x13,
  eOp_Sne = 0x14,
  eOp_Sge = 0x15,
  eOp_Sgt = 0x16,
  eOp_Pop = 0x41,
  eOp_Dup = 0x82,
  eOp_Ret = 0x9D,
  eOp_Exit = 0x9E,
  eOp_Popz = 0x9F,
  eOp_B = 0xB7,
  eOp_Bt = 0xB8,
  eOp_Bf = 0xB9,
  eOp_PushEnv = 0xBB,
  eOp_PopEnv = 0xBC,
  eOp_Push = 0xC0,
  eOp_Call = 0xDA,
  eOp_Break = 0xFF,
};

// Bits of a variable reference operand (push.v, pop.v, pop.i).
constexpr uint32_t kVarRefNoIndex = 0x80000000u;     // no array index on the stack
constexpr uint32_t kVarRefInstanceId = 0x40000000u;  // instance value is 100000 + value
constexpr uint32_t kVarRefImmediate = 0x20000000u;   // instance value is the immediate
constexpr uint32_t kVarRefIdMask = 0x1FFFFFFFu;

// The word that a breakpoint writes over an instruction: break.e with
// immediate 0.
constexpr uint32_t kVMBreakWord = 0xFFFF0000u;

// Instance selectors.
enum : int32_t {
  eVMInst_Self = -1,
  eVMInst_Other = -2,
  eVMInst_All = -3,
  eVMInst_Noone = -4,
  eVMInst_Global = -5,
  eVMInst_GlobalOrSelf = -6,
  eVMInst_Local = -7,
};

// Bytes that an item of each type occupies on the VM stack (8,4,4,8,4,16,4
// for codes 0-6, 0 for the rest).
inline int VM_SlotSize(int type) {
  static const int8_t kSizes[16] = {8, 4, 4, 8, 4, 16, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  return kSizes[type & 15];
}

// Instruction word helpers.
inline uint32_t VM_Opcode(uint32_t word) { return word >> 24; }
inline uint32_t VM_Type1(uint32_t word) { return (word >> 16) & 15; }
inline uint32_t VM_Type2(uint32_t word) { return (word >> 20) & 15; }
inline int32_t VM_Immediate(uint32_t word) { return static_cast<int16_t>(word & 0xFFFF); }
inline int32_t VM_BranchCount(uint32_t word) {
  // Sign-extend the 24-bit field.
  return static_cast<int32_t>(word << 8) >> 8;
}
inline uint32_t VM_MakeWord(uint32_t opcode, uint32_t type1, uint32_t type2, int32_t immediate) {
  return (opcode << 24) | ((type2 & 15) << 20) | ((type1 & 15) << 16) | (static_cast<uint32_t>(immediate) & 0xFFFF);
}
inline uint32_t VM_MakeBranch(uint32_t opcode, int32_t wordCount) {
  return (opcode << 24) | (static_cast<uint32_t>(wordCount) & 0xFFFFFF);
}

// The opcode name table, 253 names for opcodes 3 to 255 ("unknown" where no
// instruction exists).  Opcodes outside 3..255 give "unknown".
const char* VM_OpcodeName(int opcode);
