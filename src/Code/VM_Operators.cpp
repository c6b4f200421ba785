// The VM's value instructions: arithmetic and bitwise operators,
// comparisons, conversions, negation and complement.  These have their own
// conversions, unlike the value operators of the compiler and the tree
// interpreter: reals are truncated toward zero, a real counts as true only
// above 0.5, and numbers compare within g_MathEpsilon.
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdarg>
#include <cstdlib>

#include "Code/VM_Bytecode.h"
#include "Code/VM_Stack.h"
#include "Platform/Inline.h"
#include "Platform/MemoryManager.h"
#include "Platform/Numbers.h"

namespace {

// Short aliases for the VM type codes carried in an instruction word. The switches below compare
// against these aliases, and Pair combines two of them into one key.
enum : int { D = eVMT_Double, F = eVMT_Float, I = eVMT_Int, L = eVMT_Long, B = eVMT_Bool, V = eVMT_Variable, S = eVMT_String };

// The left type goes in the high nibble and the right type in the low nibble, so Pair(D, I) and
// Pair(I, D) are different keys. Keys are distinct only while every type code is below 16. A
// switch on Pair(l.type, r.type) therefore picks one handler per ordered combination of operand
// types.
constexpr int Pair(int left, int right) { return right | (left << 4); }

// An operand taken off the stack; a .v is unpacked into .d or .s.
struct Operand {
  // Holds the type after unpacking, so the switches see D or S in place of a .v. Callers set it to
  // -1 on an operand that has not yet been popped, so that ReleaseOperand leaves it alone.
  int type;
  double d;
  int64_t l;
  int32_t i;
  uint32_t s;
  float f;
};

// Pops an operand of the given type; false when a .v holds a kind that is
// neither real nor string.
FORCE_INLINE inline bool PopOperand(uint8_t*& sp, int type, Operand* o) {
  // Reads the value at sp and then moves sp up past the slot. Slots are 8 bytes for D and L, 4
  // bytes for F, I, B and S, and 16 bytes for a .v.
  o->type = type;
  switch (type) {
    case D: o->d = VM_Load<double>(sp); sp += 8; return true;
    case F: o->f = VM_Load<float>(sp); sp += 4; return true;
    case I: o->i = VM_Load<int32_t>(sp); sp += 4; return true;
    case L: o->l = VM_Load<int64_t>(sp); sp += 8; return true;
    // Only the lowest byte of the 4-byte bool slot is read. VM_DoNot flips that same byte.
    case B: o->i = sp[0]; sp += 4; return true;
    case S: o->s = VM_Load<uint32_t>(sp); sp += 4; return true;
    // A .v slot keeps an int32 kind at offset 0, a real at offset 8 and a string handle at offset
    // 4.
    case V: {
      int32_t kind = VM_Load<int32_t>(sp);
      if (kind == VALUE_REAL) {
        o->type = D;
        o->d = VM_Load<double>(sp + 8);
      } else if (kind == VALUE_STRING) {
        o->type = S;
        o->s = VM_Load<uint32_t>(sp + 4);
      } else {
        // The 16 bytes are skipped even when the kind is rejected, so sp still moves past the bad
        // slot.
        sp += 16;
        return false;
      }
      sp += 16;
      return true;
    }
    // A type code not listed here consumes no bytes and leaves the fields as the caller
    // initialised them.
    default: return true;
  }
}

// Popping a string hands its reference to the handler, which must either push it again or drop it.
// This helper drops it for the error paths.
void ReleaseOperand(const Operand& o) {
  if (o.type == S) VMStrings::Release(o.s);
}

// The stack grows downward, so each push moves sp down first and writes at the new sp. With
// asValue the result is wrapped in a 16-byte .v slot; without it, a raw 8-byte double is written.
uint8_t* PushReal(uint8_t* sp, bool asValue, double d) {
  if (asValue) {
    sp -= 16;
    VM_StoreValueReal(sp, d);
  } else {
    sp -= 8;
    VM_Store<double>(sp, d);
  }
  return sp;
}

// As a .v the int widens to a real, because a .v here only holds reals or strings.
uint8_t* PushInt(uint8_t* sp, bool asValue, int32_t i) {
  if (asValue) {
    sp -= 16;
    VM_StoreValueReal(sp, static_cast<double>(i));
  } else {
    sp -= 4;
    VM_Store<int32_t>(sp, i);
  }
  return sp;
}

// As a .v the result is 1.0 or 0.0; otherwise it is a raw 4-byte 1 or 0.
uint8_t* PushBool(uint8_t* sp, bool asValue, bool b) {
  if (asValue) {
    sp -= 16;
    VM_StoreValueReal(sp, b ? 1.0 : 0.0);
  } else {
    sp -= 4;
    VM_Store<uint32_t>(sp, b ? 1u : 0u);
  }
  return sp;
}

// The handle passes into the slot as it is, so the stack now owns that reference.
uint8_t* PushString(uint8_t* sp, bool asValue, uint32_t handle) {
  if (asValue) {
    sp -= 16;
    VM_StoreValueString(sp, handle);
  } else {
    sp -= 4;
    VM_Store<uint32_t>(sp, handle);
  }
  return sp;
}

// One extra byte is allocated for the terminator. The length is narrowed to int for MEM_ALLOC.
char* NewText(size_t length) { return static_cast<char*>(MEM_ALLOC(static_cast<int>(length + 1), false)); }

// left then right; a null string counts as empty.
uint32_t Concat(uint32_t left, uint32_t right) {
  // The joined text is built before either handle is released, while the peeked pointers are still
  // backed by their strings.
  char* out = VM_JoinText(VMStrings::Peek(left), VMStrings::Peek(right));
  VMStrings::Release(left);
  VMStrings::Release(right);
  return VMStrings::Make(out);
}

// A negative count yields an empty string, and so does a total length above INT32_MAX - 16. For
// example, "ab" times 3 gives len 2 and total 6, copies at offsets 0, 2 and 4, and a terminator at
// out[6].
uint32_t Repeat(int32_t times, uint32_t text) {
  const char* s = VMStrings::Peek(text);
  size_t len = s != nullptr ? strlen(s) : 0;
  if (times < 0) times = 0;
  int64_t total = static_cast<int64_t>(len) * times;
  // The comma expression zeroes both the total and the count, so the loop copies nothing and only
  // the terminator is written.
  if (total > INT32_MAX - 16) total = 0, times = 0;
  char* out = NewText(static_cast<size_t>(total));
  // A null or empty text has len 0 and skips the copying entirely.
  if (len > 0)
    for (int32_t k = 0; k < times; ++k) memcpy(out + static_cast<size_t>(k) * len, s, len);
  out[total] = 0;
  VMStrings::Release(text);
  return VMStrings::Make(out);
}

struct OpNames {
  const char* name;        // "DoAdd" ...
  const char* stringError; // null: the string pairs are handled
  const char* error;
};

// The error messages of each operator, by opcode.
const OpNames* NamesFor(uint32_t opcode) {
  // kMul and kAdd have no stringError because their switches end in names->error without checking
  // for strings. A string pairing they do not handle therefore gets the generic error.
  static const OpNames kMul = {"DoMul", nullptr, "DoMul :: Execution Error"};
  static const OpNames kDiv = {"DoDiv", "DoDiv :: Execution Engine - Cannot operate on string type", "DoDiv :: Execution Error"};
  static const OpNames kRem = {"DoRem", "DoRem :: Execution Engine - Cannot operate on string type", "DoRem :: Execution Error"};
  static const OpNames kMod = {"DoMod", "DoMod :: Execution Engine - Cannot operate on string type", "DoMod :: Execution Error"};
  static const OpNames kAdd = {"DoAdd", nullptr, "DoAdd :: Execution Error"};
  static const OpNames kSub = {"DoSub", "DoSub :: Execution Engine - Cannot operate on string type", "DoSub:: Execution Error"};
  static const OpNames kAnd = {"DoAnd", "DoAnd :: Execution Engine - Cannot operate on string type", "DoAnd :: Execution Error"};
  static const OpNames kOr = {"DoOr", "DoOr :: Execution Engine - Cannot operate on string type", "DoOr :: Execution Error"};
  static const OpNames kXor = {"DoXor", "DoXor :: Execution Engine - Cannot operate on string type", "DoXor :: Execution Error"};
  static const OpNames kShl = {"DoShl", "DoShl :: Execution Engine - Cannot operate on string type", "DoShl :: Execution Error"};
  static const OpNames kShr = {"DoShr", "DoShr :: Execution Engine - Cannot operate on string type", "DoShr :: Execution Error"};
  switch (opcode) {
    case eOp_Mul: return &kMul;
    case eOp_Div: return &kDiv;
    case eOp_Rem: return &kRem;
    case eOp_Mod: return &kMod;
    case eOp_Add: return &kAdd;
    case eOp_Sub: return &kSub;
    case eOp_And: return &kAnd;
    case eOp_Or: return &kOr;
    case eOp_Xor: return &kXor;
    case eOp_Shl: return &kShl;
    // Any opcode not matched above, not only eOp_Shr, receives the kShr messages.
    default: return &kShr;
  }
}

// Divisors with a magnitude below 1e-10 count as zero. For example, 1e-11 triggers "Divide by
// zero". This threshold is separate from the g_MathEpsilon used by comparisons.
inline bool RealIsZero(double d) { return std::fabs(d) < 1e-10; }

// The shared error path of the arithmetic handlers.
uint8_t* Fail(VMFrame* frame, uint8_t* sp, const Operand& l, const Operand& r, const char* message) {
  ReleaseOperand(l);
  ReleaseOperand(r);
  VM_Error(frame, "%s", message);
  return sp;
}

}  // namespace

// Type1 describes the right operand on top of the stack and Type2 the left one, so the right
// operand is popped first.
uint8_t* VM_DoArithmetic(VMFrame* frame, uint32_t word, uint8_t* sp) {
  const uint32_t opcode = VM_Opcode(word);
  const int t1 = static_cast<int>(VM_Type1(word));
  const int t2 = static_cast<int>(VM_Type2(word));
  // This is decided from the declared types before popping, because PopOperand rewrites a .v into
  // D or S. If either input was a .v, the result is pushed as a .v.
  const bool asValue = t1 == V || t2 == V;
  Operand r{}, l{};
  // If popping r fails, l has not been touched yet, and -1 keeps ReleaseOperand(l) from releasing
  // a handle it never received.
  l.type = -1;
  if (!PopOperand(sp, t1, &r) || !PopOperand(sp, t2, &l)) {
    ReleaseOperand(l);
    ReleaseOperand(r);
    VM_Error(frame, "%s", opcode == eOp_Mul ? "Variable is malformed" : "Malformed variable");
    return sp;
  }
  const OpNames* names = NamesFor(opcode);
  // After unpacking, V never appears in pair. Any combination not listed in an operator's switch
  // reaches Fail. For example, I + L fails while D + L is accepted.
  const int pair = Pair(l.type, r.type);
  const bool anyString = l.type == S || r.type == S;

  switch (opcode) {
    case eOp_Add:
      switch (pair) {
        case Pair(D, D): return PushReal(sp, asValue, l.d + r.d);
        case Pair(D, I): return PushReal(sp, asValue, l.d + r.i);
        case Pair(D, L): return PushReal(sp, asValue, l.d + static_cast<double>(r.l));
        case Pair(I, D): return PushReal(sp, asValue, l.i + r.d);
        case Pair(L, D): return PushReal(sp, asValue, static_cast<double>(l.l) + r.d);
        case Pair(I, I): return PushInt(sp, asValue, Num::Add32(l.i, r.i));
        // Both handles are consumed by Concat, and its new handle is what gets pushed.
        case Pair(S, S): return PushString(sp, asValue, Concat(l.s, r.s));
        default: return Fail(frame, sp, l, r, names->error);
      }
    case eOp_Sub:
      switch (pair) {
        case Pair(D, D): return PushReal(sp, asValue, l.d - r.d);
        case Pair(D, I): return PushReal(sp, asValue, l.d - r.i);
        case Pair(I, D): return PushReal(sp, asValue, l.i - r.d);
        case Pair(I, I): return PushInt(sp, asValue, Num::Sub32(l.i, r.i));
        // When either side was a string, the string-specific message is chosen; otherwise the
        // generic one is used.
        default: return Fail(frame, sp, l, r, anyString ? names->stringError : names->error);
      }
    case eOp_Mul:
      switch (pair) {
        case Pair(D, D): return PushReal(sp, asValue, l.d * r.d);
        case Pair(D, I): return PushReal(sp, asValue, l.d * r.i);
        case Pair(I, D): return PushReal(sp, asValue, l.i * r.d);
        case Pair(I, I): return PushInt(sp, asValue, Num::Mul32(l.i, r.i));
        // The count must be on the left. A real count is truncated toward zero, so 2.9 * "ab"
        // gives "abab", while "ab" * 2 falls to Fail.
        case Pair(D, S): return PushString(sp, asValue, Repeat(Num::TruncToInt32(l.d), r.s));
        case Pair(I, S): return PushString(sp, asValue, Repeat(l.i, r.s));
        default: return Fail(frame, sp, l, r, names->error);
      }
    case eOp_Div:
      switch (pair) {
        // These two pairs share one zero test on the real divisor. For example, 5 / 0.0 reports
        // "Divide by zero" instead of producing infinity.
        case Pair(D, D):
        case Pair(I, D):
          if (RealIsZero(r.d)) return Fail(frame, sp, l, r, "DoDiv :: Divide by zero");
          return PushReal(sp, asValue, (pair == Pair(D, D) ? l.d : l.i) / r.d);
        case Pair(D, I):
          if (r.i == 0) return Fail(frame, sp, l, r, "DoDiv :: Divide by zero");
          return PushReal(sp, asValue, l.d / r.i);
        case Pair(I, I):
          if (r.i == 0) return Fail(frame, sp, l, r, "DoDiv :: Divide by zero");
          return PushInt(sp, asValue, Num::Div32(l.i, r.i));
        default: return Fail(frame, sp, l, r, anyString ? names->stringError : names->error);
      }
    case eOp_Rem:
      switch (pair) {
        case Pair(D, D):
        case Pair(D, I):
        case Pair(I, D): {
          // On this path the left side is truncated to int32, and the result is pushed as a real.
          int32_t a = l.type == D ? Num::TruncToInt32(l.d) : l.i;
          // A real divisor is rejected either if it is near zero or if it truncates to zero. For
          // example, r.d = 0.4 passes RealIsZero but truncates to 0, so it is refused.
          if (r.type == D && (RealIsZero(r.d) || Num::TruncToInt32(r.d) == 0))
            return Fail(frame, sp, l, r, "DoRem :: Divide by zero");
          int32_t b = r.type == D ? Num::TruncToInt32(r.d) : r.i;
          if (b == 0) return Fail(frame, sp, l, r, "DoRem :: Divide by zero");
          return PushReal(sp, asValue, static_cast<double>(Num::Div32(a, b)));
        }
        case Pair(I, I):
          if (r.i == 0) return Fail(frame, sp, l, r, "DoRem :: Divide by zero");
          return PushInt(sp, asValue, Num::Div32(l.i, r.i));
        default: return Fail(frame, sp, l, r, anyString ? names->stringError : names->error);
      }
    case eOp_Mod:
      switch (pair) {
        case Pair(D, D):
        case Pair(D, I):
        case Pair(I, D): {
          // The result comes from std::fmod, which keeps the sign of the dividend. For example,
          // 7.5 mod 2 gives 1.5, and -7 mod 3.0 gives -1.0.
          double a = l.type == D ? l.d : l.i;
          if (r.type == D ? RealIsZero(r.d) : r.i == 0) return Fail(frame, sp, l, r, "DoMod :: Divide by zero");
          double b = r.type == D ? r.d : r.i;
          return PushReal(sp, asValue, std::fmod(a, b));
        }
        case Pair(I, I):
          if (r.i == 0) return Fail(frame, sp, l, r, "DoMod :: Divide by zero");
          return PushInt(sp, asValue, Num::Rem32(l.i, r.i));
        default: return Fail(frame, sp, l, r, anyString ? names->stringError : names->error);
      }
    case eOp_And:
    case eOp_Or:
    case eOp_Xor:
      switch (pair) {
        case Pair(D, D):
        case Pair(D, I):
        case Pair(I, D): {
          // Reals are truncated toward zero to int64, and the result is pushed as a real. For
          // example, 6.7 & 3 becomes 6 & 3, which is 2, pushed as 2.0.
          int64_t a = l.type == D ? Num::TruncToInt64(l.d) : l.i;
          int64_t b = r.type == D ? Num::TruncToInt64(r.d) : r.i;
          int64_t v = opcode == eOp_And ? (a & b) : opcode == eOp_Or ? (a | b) : (a ^ b);
          return PushReal(sp, asValue, static_cast<double>(v));
        }
        case Pair(I, I): {
          int32_t v = opcode == eOp_And ? (l.i & r.i) : opcode == eOp_Or ? (l.i | r.i) : (l.i ^ r.i);
          return PushInt(sp, asValue, v);
        }
        // Two bools combine logically, with xor meaning "not equal", and the result is pushed as a
        // bool. Mixing a bool with a number falls to Fail.
        case Pair(B, B): {
          bool a = l.i != 0, b = r.i != 0;
          bool v = opcode == eOp_And ? (a && b) : opcode == eOp_Or ? (a || b) : (a != b);
          return PushBool(sp, asValue, v);
        }
        default: return Fail(frame, sp, l, r, anyString ? names->stringError : names->error);
      }
    // Every opcode not matched by the earlier cases lands here. Only eOp_Shl shifts left; any
    // other opcode takes the Sar branch.
    default:  // shl, shr
      switch (pair) {
        case Pair(D, D):
        case Pair(D, I): {
          // The value is truncated to int64 and shifted as a 64-bit integer, and the result is
          // pushed as a real.
          int64_t value = Num::TruncToInt64(l.d);
          int64_t count = r.type == D ? Num::TruncToInt64(r.d) : r.i;
          int64_t v = opcode == eOp_Shl ? Num::Shl64(value, count) : Num::Sar64(value, count);
          return PushReal(sp, asValue, static_cast<double>(v));
        }
        // An int value keeps its 32-bit width even when the count is a real, but the result is
        // still pushed as a real.
        case Pair(I, D): {
          int32_t count = Num::TruncToInt32(r.d);
          int32_t v = opcode == eOp_Shl ? Num::Shl32(l.i, count) : Num::Sar32(l.i, count);
          return PushReal(sp, asValue, static_cast<double>(v));
        }
        case Pair(I, I): {
          int32_t v = opcode == eOp_Shl ? Num::Shl32(l.i, r.i) : Num::Sar32(l.i, r.i);
          return PushInt(sp, asValue, v);
        }
        default: return Fail(frame, sp, l, r, anyString ? names->stringError : names->error);
      }
  }
}

// This uses the same pop order as VM_DoArithmetic. The result is always pushed as a raw bool, even
// when the operands were .v values.
uint8_t* VM_DoCompare(VMFrame* frame, uint32_t word, uint8_t* sp) {
  const uint32_t opcode = VM_Opcode(word);
  const int t1 = static_cast<int>(VM_Type1(word));
  const int t2 = static_cast<int>(VM_Type2(word));
  Operand r{}, l{};
  l.type = -1;
  if (!PopOperand(sp, t1, &r) || !PopOperand(sp, t2, &l)) {
    ReleaseOperand(l);
    ReleaseOperand(r);
    VM_Error(frame, "Malformed variable");
    return sp;
  }
  double diff;
  // Numeric pairs reduce to a difference diff = left - right, which is tested against
  // g_MathEpsilon below. Unlike the arithmetic handlers, bools may be mixed with ints and reals
  // here.
  switch (Pair(l.type, r.type)) {
    case Pair(D, D): diff = l.d - r.d; break;
    case Pair(D, I): diff = l.d - r.i; break;
    case Pair(D, L): diff = l.d - static_cast<double>(r.l); break;
    case Pair(I, D): diff = l.i - r.d; break;
    case Pair(I, I):
    case Pair(I, B):
    case Pair(B, I):
    case Pair(B, B): diff = Num::Sub32(l.i, r.i); break;
    // The difference is truncated to int32 first. For example, 1.4 against true gives 0.4, which
    // truncates to 0, so the two compare as equal.
    case Pair(D, B): diff = Num::TruncToInt32(l.d - r.i); break;
    case Pair(B, D): diff = Num::TruncToInt32(l.i - r.d); break;
    // Handles are compared through their text. For example, a null left against "x" gives c = 1,
    // while "" against null gives c = 0 because both count as empty.
    case Pair(S, S): {
      const char* a = VMStrings::Peek(l.s);
      const char* b = VMStrings::Peek(r.s);
      int c;
      bool aEmpty = a == nullptr || a[0] == 0;
      bool bEmpty = b == nullptr || b[0] == 0;
      if ((a == nullptr && !bEmpty) || (b == nullptr && !aEmpty))
        c = 1;  // a null string against a non-empty one counts as the greater left operand
      else if (aEmpty || bEmpty)
        c = aEmpty && bEmpty ? 0 : (aEmpty ? -1 : 1);
      else
        c = strcmp(a, b);
      VMStrings::Release(l.s);
      // When both operands share one handle, it is released only once here.
      if (r.s != l.s) VMStrings::Release(r.s);
      bool result;
      switch (opcode) {
        case eOp_Slt: result = c < 0; break;
        case eOp_Sle: result = c <= 0; break;
        case eOp_Seq: result = c == 0; break;
        case eOp_Sne: result = c != 0; break;
        case eOp_Sge: result = c >= 0; break;
        // The default branch is greater-than and catches every opcode not listed above.
        default: result = c > 0; break;
      }
      return PushBool(sp, false, result);
    }
    default:
      ReleaseOperand(l);
      ReleaseOperand(r);
      VM_Error(frame, "DoSet :: Invalid comparison type");
      return sp;
  }
  // Sle and Sge accept any difference within e of equality, while Slt and the default greater-than
  // branch require a gap larger than e.
  const double e = g_MathEpsilon;
  bool result;
  switch (opcode) {
    case eOp_Slt: result = diff < -e; break;
    case eOp_Sle: result = diff <= e; break;
    case eOp_Seq: result = -e < diff && diff < e; break;
    case eOp_Sne: result = diff < -e || diff > e; break;
    case eOp_Sge: result = diff >= -e; break;
    default: result = diff > e; break;
  }
  return PushBool(sp, false, result);
}

namespace {

// Parses the text as strtol base 10 does where long has 32 bits: saturated
// at the int32 range.
int32_t TextToInt(const char* text) {
  // strtoll skips leading whitespace and stops at the first non-digit. So "42px" gives 42, and
  // "px" gives 0.
  if (text == nullptr) return 0;
  return Num::ClampToInt32(strtoll(text, nullptr, 10));
}

uint32_t Formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
uint32_t Formatted(const char* format, ...) {
  // Output longer than 63 characters is cut off by vsnprintf. MakeCopy stores a copy, so the stack
  // buffer can go out of scope.
  char buffer[64];
  va_list args;
  va_start(args, format);
  vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return VMStrings::MakeCopy(buffer);
}

}  // namespace

// Type1 is the source type and Type2 the target. The value is popped and then pushed again in the
// target's slot size.
uint8_t* VM_DoConv(VMFrame* frame, uint32_t word, uint8_t* sp) {
  const int from = static_cast<int>(VM_Type1(word));
  const int to = static_cast<int>(VM_Type2(word));
  Operand o{};
  // A failed pop here leaves o holding no string handle, so there is nothing to release.
  if (!PopOperand(sp, from, &o)) {
    VM_Error(frame, "Malformed variable");
    return sp;
  }
  // A .f source goes through a real.
  if (o.type == F) {
    o.type = D;
    o.d = static_cast<double>(o.f);
  }
  // The value in each target type, with the .f target through a real.
  const int target = to == F ? D : to;
  switch (o.type) {
    case D:
      switch (target) {
        case D:
          if (to == F) {
            sp -= 4;
            VM_Store<float>(sp, static_cast<float>(o.d));
            return sp;
          }
          sp -= 8; VM_Store<double>(sp, o.d); return sp;
        case I: sp -= 4; VM_Store<int32_t>(sp, Num::TruncToInt32(o.d)); return sp;
        case L: sp -= 8; VM_Store<int64_t>(sp, Num::TruncToInt64(o.d)); return sp;
        // Only a real above 0.5 counts as true. So 0.5 gives false, 0.6 gives true, and every
        // negative value gives false.
        case B: sp -= 4; VM_Store<uint32_t>(sp, o.d > 0.5 ? 1u : 0u); return sp;
        case V: sp -= 16; VM_StoreValueReal(sp, o.d); return sp;
        // %g drops trailing zeros and switches to exponent notation for large values. For example,
        // 3.0 becomes "3" and 1e20 becomes "1e+20".
        case S: sp -= 4; VM_Store<uint32_t>(sp, Formatted("%g", o.d)); return sp;
        default: break;
      }
      break;
    case I:
    case L:
    case B: {
      double real;
      int64_t whole;
      bool truth;
      if (o.type == I) {
        real = o.i; whole = o.i; truth = o.i != 0;
      } else if (o.type == L) {
        real = static_cast<double>(o.l); whole = o.l; truth = o.l != 0;
      } else {
        // Only the low byte of a bool slot counts, matching how PopOperand and VM_DoNot read it.
        truth = (o.i & 0xFF) != 0; real = truth ? 1.0 : 0.0; whole = truth ? 1 : 0;
      }
      switch (target) {
        case D:
          if (to == F) {
            sp -= 4;
            VM_Store<float>(sp, static_cast<float>(real));
            return sp;
          }
          sp -= 8; VM_Store<double>(sp, real); return sp;
        // Only the low 32 bits are kept. For example, the long 4294967301 becomes the int 5.
        case I: sp -= 4; VM_Store<int32_t>(sp, static_cast<int32_t>(static_cast<uint32_t>(whole))); return sp;
        case L: sp -= 8; VM_Store<int64_t>(sp, whole); return sp;
        case B: sp -= 4; VM_Store<uint32_t>(sp, truth ? 1u : 0u); return sp;
        case V: sp -= 16; VM_StoreValueReal(sp, real); return sp;
        case S: {
          uint32_t h = o.type == I   ? Formatted("%d", o.i)
                       : o.type == L ? Formatted("%" PRId64, o.l)
                                     : VMStrings::MakeCopy(truth ? "true" : "false");
          sp -= 4;
          VM_Store<uint32_t>(sp, h);
          return sp;
        }
        default: break;
      }
      break;
    }
    case S: {
      switch (target) {
        // The handle moves into the new slot without being released, so ownership passes along
        // with it.
        case S: sp -= 4; VM_Store<uint32_t>(sp, o.s); return sp;
        case V: sp -= 16; VM_StoreValueString(sp, o.s); return sp;
        default: break;
      }
      const char* text = VMStrings::Peek(o.s);
      switch (target) {
        case D: {
          // strtod reads as much of the text as forms a number. For example, "3.5kg" gives 3.5,
          // and a null text gives 0.
          double d = text != nullptr ? strtod(text, nullptr) : 0.0;
          VMStrings::Release(o.s);
          if (to == F) {
            sp -= 4;
            VM_Store<float>(sp, static_cast<float>(d));
            return sp;
          }
          sp -= 8; VM_Store<double>(sp, d); return sp;
        }
        case I: {
          int32_t i = TextToInt(text);
          VMStrings::Release(o.s);
          sp -= 4; VM_Store<int32_t>(sp, i); return sp;
        }
        case L: {
          // A long target is also parsed through TextToInt, so it saturates at the int32 range
          // just like an int target.
          int64_t i = TextToInt(text);
          VMStrings::Release(o.s);
          sp -= 8; VM_Store<int64_t>(sp, i); return sp;
        }
        case B: {
          // Only the exact text "true" is true. "True", "1" and any other text give false.
          bool b = text != nullptr && strcmp(text, "true") == 0;
          VMStrings::Release(o.s);
          sp -= 4; VM_Store<uint32_t>(sp, b ? 1u : 0u); return sp;
        }
        default: break;
      }
      break;
    }
    default: break;
  }
  // Any source and target pair that did not return above ends here. A string source is released
  // before the error is reported.
  ReleaseOperand(o);
  VM_Error(frame, "DoConv :: Execution Error");
  return sp;
}

// Negation works in place on the top slot, so sp is returned unchanged. A bool is negated as a
// whole int32, not as a flag.
uint8_t* VM_DoNeg(VMFrame* frame, uint32_t word, uint8_t* sp) {
  switch (VM_Type1(word)) {
    case D: VM_Store<double>(sp, -VM_Load<double>(sp)); break;
    case F: VM_Store<float>(sp, -VM_Load<float>(sp)); break;
    case I:
    case B: VM_Store<int32_t>(sp, Num::Neg32(VM_Load<int32_t>(sp))); break;
    case L: VM_Store<int64_t>(sp, Num::Neg64(VM_Load<int64_t>(sp))); break;
    // Only the real at offset 8 is negated; the kind word stays as it is. On either error path the
    // slot is left untouched.
    case V: {
      int32_t kind = VM_Load<int32_t>(sp);
      if (kind == VALUE_REAL)
        VM_Store<double>(sp + 8, -VM_Load<double>(sp + 8));
      else if (kind == VALUE_STRING)
        VM_Error(frame, "DoNeg :: Execution Engine - Cannot operate on string type");
      else
        VM_Error(frame, "Malformed variable");
      break;
    }
    case S: VM_Error(frame, "DoNeg :: Execution Engine - Cannot operate on string type"); break;
    default: break;
  }
  return sp;
}

uint8_t* VM_DoNot(VMFrame* frame, uint32_t word, uint8_t* sp) {
  switch (VM_Type1(word)) {
    case D: VM_Store<double>(sp, static_cast<double>(~Num::TruncToInt64(VM_Load<double>(sp)))); break;
    case F: VM_Store<float>(sp, static_cast<float>(~Num::TruncToInt32(VM_Load<float>(sp)))); break;
    case I: VM_Store<int32_t>(sp, ~VM_Load<int32_t>(sp)); break;
    // A bool gets a logical flip of its low byte, not a bitwise complement of the whole slot.
    case B: sp[0] = sp[0] == 0 ? 1 : 0; break;
    case L: VM_Store<int64_t>(sp, ~VM_Load<int64_t>(sp)); break;
    case V: {
      int32_t kind = VM_Load<int32_t>(sp);
      if (kind == VALUE_REAL)
        VM_Store<double>(sp + 8, static_cast<double>(~Num::TruncToInt64(VM_Load<double>(sp + 8))));
      else if (kind == VALUE_STRING)
        VM_Error(frame, "DoNot :: Execution Engine - Cannot operate on string type");
      else
        VM_Error(frame, "Malformed variable");
      break;
    }
    case S: VM_Error(frame, "DoNot :: Execution Engine - Cannot operate on string type"); break;
    default: break;
  }
  return sp;
}

// A null input counts as empty, so "a" joined with null gives "a". The caller owns the returned
// buffer; Concat passes it on to VMStrings::Make.
char* VM_JoinText(const char* a, const char* b) {
  const size_t la = a != nullptr ? strlen(a) : 0;
  const size_t lb = b != nullptr ? strlen(b) : 0;
  char* out = NewText(la + lb);
  if (la) memcpy(out, a, la);
  if (lb) memcpy(out + la, b, lb);
  out[la + lb] = 0;
  return out;
}
