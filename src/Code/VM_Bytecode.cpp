/*
 * Turns an opcode number into its lower-case mnemonic, with one case for each of the 33 opcodes
 * the encoding header names, so every defined opcode has a name and every other number falls to
 * the default. The names are string literals, so callers keep the pointer and never free it.
 */
#include "Code/VM_Bytecode.h"

const char* VM_OpcodeName(int opcode) {
  switch (opcode) {
    case eOp_Conv: return "conv";
    case eOp_Mul: return "mul";
    case eOp_Div: return "div";
    case eOp_Rem: return "rem";
    case eOp_Mod: return "mod";
    case eOp_Add: return "add";
    case eOp_Sub: return "sub";
    case eOp_And: return "and";
    case eOp_Or: return "or";
    case eOp_Xor: return "xor";
    case eOp_Neg: return "neg";
    case eOp_Not: return "not";
    case eOp_Shl: return "shl";
    case eOp_Shr: return "shr";
    case eOp_Slt: return "slt";
    case eOp_Sle: return "sle";
    case eOp_Seq: return "seq";
    case eOp_Sne: return "sne";
    case eOp_Sge: return "sge";
    case eOp_Sgt: return "sgt";
    case eOp_Pop: return "pop";
    case eOp_Dup: return "dup";
    case eOp_Ret: return "ret";
    case eOp_Exit: return "exit";
    case eOp_Popz: return "popz";
    case eOp_B: return "b";
    case eOp_Bt: return "bt";
    case eOp_Bf: return "bf";
    case eOp_PushEnv: return "pushenv";
    case eOp_PopEnv: return "popenv";
    case eOp_Push: return "push";
    case eOp_Call: return "call";
    case eOp_Break: return "break";
    // Any other value, including a negative one or one above 255, lands here without a range
    // check.
    default: return "unknown";
  }
}
