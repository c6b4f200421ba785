// Value ownership, conversions and the operators of constant folding and the
// tree interpreter.
#include "Support/Code_Value.h"

#include <cstring>

#include "Platform/MemoryManager.h"
#include "Platform/Numbers.h"
#include "Support/Support_Buffer.h"

// ---------------------------------------------------------------------------
// Ownership

char* Value_DupString(const char* text) {
  // Null or empty text gives null, since a null string stands for the empty one. A length that the
  // allocator's int size cannot hold also gives null.
  if (text == nullptr || text[0] == '\0') return nullptr;
  size_t len = std::strlen(text);
  if (len >= static_cast<size_t>(INT32_MAX)) return nullptr;
  char* copy = static_cast<char*>(MEM_ALLOC(static_cast<int>(len + 1), false));
  if (copy == nullptr) return nullptr;
  // Copies len + 1 bytes so that the NUL comes along.
  std::memcpy(copy, text, len + 1);
  return copy;
}

CValue::CValue(const char* s) : kind(VALUE_STRING), str(Value_DupString(s)), val(0.0) {}

CValue::CValue(const CValue& other) { Copy(other); }

// Takes the source's pointer and leaves the source as the real 0, so the source's destructor frees
// nothing and two values never share one block.
CValue::CValue(CValue&& other) noexcept : kind(other.kind), str(other.str), val(other.val) {
  other.kind = VALUE_REAL;
  other.str = nullptr;
  other.val = 0.0;
}

CValue& CValue::operator=(const CValue& other) {
  Copy(other);
  return *this;
}

CValue& CValue::operator=(CValue&& other) noexcept {
  Move(other);
  return *this;
}

void CValue::FreeString() {
  // A real never keeps a string of its own, so whatever str holds is owned.
  MemoryManager::Free(str);
  str = nullptr;
}

void CValue::Copy(const CValue& source) {
  // Without this early return, copying a value onto itself could take the Free path and release
  // str, and the Value_DupString that follows would then read the freed block.
  if (&source == this) return;
  kind = source.kind;
  val = source.val;
  if (source.str == nullptr || source.str[0] == '\0') {
    Free();
    return;
  }
  size_t len = std::strlen(source.str);
  // The block is reused only when the memory manager owns it and its size holds the text plus NUL.
  // For example, copying "hello" (6 bytes) fits in place into a 16-byte block, while a 4-byte
  // block is freed and replaced by a fresh copy.
  if (str != nullptr && MemoryManager::IsOwnBlock(str) &&
      static_cast<size_t>(MemoryManager::GetSize(str)) >= len + 1) {
    std::memmove(str, source.str, len + 1);
    return;
  }
  Free();
  str = Value_DupString(source.str);
}

void CValue::Move(CValue& source) {
  if (&source == this) return;
  // The old string is released before the source's pointer is adopted. The source is then reset,
  // so only this value owns the block.
  Free();
  kind = source.kind;
  str = source.str;
  val = source.val;
  source.kind = VALUE_REAL;
  source.str = nullptr;
  source.val = 0.0;
}

void CValue::SetReal(double v) {
  Free();
  kind = VALUE_REAL;
  val = v;
}

void CValue::SetString(const char* text) {
  // The copy is made before Free, so text may point into this value's own string without being
  // read after it is released.
  char* copy = Value_DupString(text);
  Free();
  kind = VALUE_STRING;
  val = 0.0;
  str = copy;
}

void CValue::TakeString(char* text) {
  // Adopting the block already held must not free it, so only the kind is set here and val is left
  // as it was.
  if (text == str) {
    kind = VALUE_STRING;
    return;
  }
  Free();
  kind = VALUE_STRING;
  val = 0.0;
  str = text;
}

char* CValue::ReleaseString() {
  // The kind and real stay unchanged. The caller now owns the block and must release it through
  // the memory manager.
  char* s = str;
  str = nullptr;
  return s;
}

int32_t CValue::AsInt() const { return Value_RealToInt(val); }
bool CValue::AsBool() const { return Value_RealIsTrue(val); }

void CValue::Save(IBuffer* buffer) const {
  // The kind is written through a temporary real value because the buffer writes values. The
  // string follows through WriteString.
  buffer->Write(eBuffer_S32, CValue(static_cast<double>(kind)));
  buffer->Write(eBuffer_F64, CValue(val));
  buffer->WriteString(str);
}

void CValue::Load(IBuffer* buffer) {
  // All three parts are read into locals first, and the old string is freed only after ReadString
  // has answered.
  CValue item;
  buffer->Read(eBuffer_S32, item);
  int32_t storedKind = Num::TruncToInt32(item.val);
  buffer->Read(eBuffer_F64, item);
  double storedVal = item.val;
  char* storedStr = buffer->ReadString();
  Free();
  kind = storedKind;
  val = storedVal;
  str = storedStr;
}

// ---------------------------------------------------------------------------
// Conversions

int32_t Value_RealToInt(double v) { return Num::RoundToInt32(v); }
bool Value_RealIsTrue(double v) { return Num::RealIsTrue(v); }

// ---------------------------------------------------------------------------
// Operators

namespace {

// Stores the fixed message when the caller asked for one and answers false, so each operator can
// end with return Fail(...).
bool Fail(const char** message, const char* text) {
  if (message != nullptr) *message = text;
  return false;
}

bool BothReal(const CValue& a, const CValue& b) { return a.kind == VALUE_REAL && b.kind == VALUE_REAL; }
bool BothString(const CValue& a, const CValue& b) { return a.kind == VALUE_STRING && b.kind == VALUE_STRING; }

void SetRealResult(CValue& v, double d) { v.SetReal(d); }

// n copies of text as a new block; null when the result is empty or cannot
// be held (a string is at most INT32_MAX - 1 bytes long).
char* RepeatString(const char* text, int32_t n) {
  // A count below 1 or empty text gives null, which is the empty string. The total is computed in
  // 64 bits so that a large n cannot overflow before the INT32_MAX check. For example, "ab" with n
  // = 3 needs 6 bytes plus the NUL.
  if (n < 1 || text == nullptr || text[0] == '\0') return nullptr;
  int64_t len = static_cast<int64_t>(std::strlen(text));
  int64_t total = len * static_cast<int64_t>(n);
  if (total >= INT32_MAX) return nullptr;
  char* out = static_cast<char*>(MEM_ALLOC(static_cast<int>(total + 1), false));
  if (out == nullptr) return nullptr;
  char* p = out;
  for (int32_t i = 0; i < n; ++i) {
    std::memcpy(p, text, static_cast<size_t>(len));
    p += len;
  }
  *p = '\0';
  return out;
}

char* ConcatStrings(const char* a, const char* b) {
  // A null operand counts as empty. When both are empty the result is null, which stands for "".
  size_t la = a != nullptr ? std::strlen(a) : 0;
  size_t lb = b != nullptr ? std::strlen(b) : 0;
  if (la + lb == 0 || la + lb >= static_cast<size_t>(INT32_MAX)) return nullptr;
  char* out = static_cast<char*>(MEM_ALLOC(static_cast<int>(la + lb + 1), false));
  if (out == nullptr) return nullptr;
  if (la) std::memcpy(out, a, la);
  if (lb) std::memcpy(out + la, b, lb);
  out[la + lb] = '\0';
  return out;
}

bool Compare(int32_t op, CValue& left, const CValue& right, const char** message) {
  // Both operands must have the same kind, and that kind must be real or string. A real compared
  // with a string fails.
  if (left.kind != right.kind || (left.kind != VALUE_REAL && left.kind != VALUE_STRING))
    return Fail(message, "Cannot compare arguments.");
  long double d;
  if (left.kind == VALUE_REAL) {
    // The difference is taken in long double and only its sign is used. For example, 2 against 3
    // gives -1, so OP_LESS is true.
    d = static_cast<long double>(left.val) - static_cast<long double>(right.val);
  } else {
    const char* l = left.str;
    const char* r = right.str;
    if (l != nullptr && r != nullptr) {
      d = std::strcmp(l, r);
    } else if (l == nullptr && r != nullptr) {
      // When one side is null, the other side's first byte (unsigned) decides the result. A null
      // against "a" gives -97, so the null string is less than "a".
      d = -static_cast<int>(static_cast<unsigned char>(r[0]));
    } else if (l != nullptr) {
      d = static_cast<unsigned char>(l[0]);
    } else {
      d = 0;
    }
  }
  bool result = false;
  switch (op) {
    case OP_LESS: result = d < 0; break;
    case OP_LESS_EQUAL: result = d <= 0; break;
    case OP_EQUAL:
    case OP_EQUAL_ASSIGN: result = d == 0; break;
    case OP_NOT_EQUAL: result = d != 0; break;
    case OP_GREATER_EQUAL: result = d >= 0; break;
    case OP_GREATER: result = d > 0; break;
    // An operator code not listed here leaves result false, so left becomes 0.
    default: break;
  }
  // Left becomes the real 1 or 0, and any string it held is freed.
  SetRealResult(left, result ? 1.0 : 0.0);
  return true;
}

}  // namespace

bool Value_ApplyUnary(int32_t op, CValue& operand, const char** message) {
  // Every unary operator needs a real, so a string operand fails without being changed.
  if (operand.kind != VALUE_REAL) return Fail(message, "Wrong type of arguments to unary operator.");
  switch (op) {
    case OP_NOT:
      // Uses the 0.5 truth threshold: not 0.4 gives 1, and not 0.6 gives 0.
      operand.val = Value_RealIsTrue(operand.val) ? 0.0 : 1.0;
      return true;
    case OP_PLUS:
      return true;
    case OP_MINUS:
      operand.val = -operand.val;
      return true;
    case OP_BIT_NOT:
      // The operand is rounded first (ties to even). For example, 2.5 becomes 2, and ~2 is -3.
      operand.val = static_cast<double>(~Value_RealToInt(operand.val));
      return true;
    default:
      return Fail(message, "Internal error: unknown unary operator.");
  }
}

bool Value_ApplyBinary(int32_t op, CValue& left, const CValue& right, const char** message) {
  switch (op) {
    case OP_PLUS:
      if (BothReal(left, right)) {
        left.val = left.val + right.val;
        return true;
      }
      if (BothString(left, right)) {
        // The concatenation is a fresh block that left adopts, releasing its old string; right is
        // untouched. For example, "ab" + "c" gives "abc".
        left.TakeString(ConcatStrings(left.str, right.str));
        return true;
      }
      return Fail(message, "Wrong type of arguments to +.");

    case OP_MINUS:
      if (!BothReal(left, right)) return Fail(message, "Wrong type of arguments to -.");
      left.val = left.val - right.val;
      return true;

    case OP_MULTIPLY:
      if (BothReal(left, right)) {
        left.val = left.val * right.val;
        return true;
      }
      if (left.kind == VALUE_REAL && right.kind == VALUE_STRING) {
        // Only a number on the left repeats a string, and left becomes that string. The count is
        // rounded: 2.5 * "ab" gives 2 copies, "abab", and 0 * "ab" gives the null string.
        left.TakeString(RepeatString(right.str, Value_RealToInt(left.val)));
        return true;
      }
      return Fail(message, "Wrong type of arguments to *.");

    case OP_DIVIDE:
      if (!BothReal(left, right)) return Fail(message, "Wrong type of arguments to /.");
      // Rejects only an exact zero divisor.
      if (right.val == 0.0) return Fail(message, "Division by 0.");
      left.val = left.val / right.val;
      return true;

    case OP_DIV: {
      if (!BothReal(left, right)) return Fail(message, "Wrong type of arguments to div.");
      if (right.val == 0.0) return Fail(message, "Division by 0.");
      // div truncates both operands toward zero. A divisor of 0.5 passes the check above but
      // truncates to 0, so the next check is needed.
      int32_t divisor = Num::TruncToInt32(right.val);
      if (divisor == 0) return Fail(message, "Division by 0.");
      // -2147483648 div -1 does not fit 32 bits; it gives -2147483648.
      left.val = static_cast<double>(Num::Div32(Num::TruncToInt32(left.val), divisor));
      return true;
    }

    case OP_MOD: {
      if (!BothReal(left, right)) return Fail(message, "Wrong type of arguments to mod.");
      if (right.val == 0.0) return Fail(message, "Modulo by 0.");
      // mod keeps fractions, and the result's sign follows the left operand. For example, 7.5 mod
      // 2 gives k = 3, so the result is 1.5; -7 mod 2 gives k = -3, so the result is -1.
      int32_t k = Num::TruncToInt32(left.val / right.val);
      left.val = left.val - static_cast<double>(k) * right.val;
      return true;
    }

    case OP_AND:
      if (!BothReal(left, right)) return Fail(message, "Wrong type of arguments for &&.");
      // Both operands have already been evaluated by this point. Each takes the 0.5 truth
      // threshold, and the result is 1 or 0.
      left.val = (Value_RealIsTrue(left.val) && Value_RealIsTrue(right.val)) ? 1.0 : 0.0;
      return true;

    case OP_OR:
      if (!BothReal(left, right)) return Fail(message, "Wrong type of arguments for ||.");
      left.val = (Value_RealIsTrue(left.val) || Value_RealIsTrue(right.val)) ? 1.0 : 0.0;
      return true;

    case OP_XOR:
      if (!BothReal(left, right)) return Fail(message, "Wrong type of arguments for ^^.");
      left.val = (Value_RealIsTrue(left.val) != Value_RealIsTrue(right.val)) ? 1.0 : 0.0;
      return true;

    case OP_BIT_OR:
      if (!BothReal(left, right)) return Fail(message, "Wrong type of arguments for |.");
      // The bitwise operators round both operands to int32 first. For example, 5.5 | 1 gives 6 | 1
      // = 7.
      left.val = static_cast<double>(Value_RealToInt(left.val) | Value_RealToInt(right.val));
      return true;

    case OP_BIT_AND:
      if (!BothReal(left, right)) return Fail(message, "Wrong type of arguments for &.");
      left.val = static_cast<double>(Value_RealToInt(left.val) & Value_RealToInt(right.val));
      return true;

    case OP_BIT_XOR:
      if (!BothReal(left, right)) return Fail(message, "Wrong type of arguments for ^.");
      left.val = static_cast<double>(Value_RealToInt(left.val) ^ Value_RealToInt(right.val));
      return true;

    case OP_SHIFT_LEFT:
      if (!BothReal(left, right)) return Fail(message, "Wrong type of arguments for <<.");
      // The shift count is rounded like the operand before Num::Shl32 applies it.
      left.val = static_cast<double>(Num::Shl32(Value_RealToInt(left.val), Value_RealToInt(right.val)));
      return true;

    case OP_SHIFT_RIGHT:
      if (!BothReal(left, right)) return Fail(message, "Wrong type of arguments for >>.");
      left.val = static_cast<double>(Num::Sar32(Value_RealToInt(left.val), Value_RealToInt(right.val)));
      return true;

    // An '=' inside an expression compares for equality, the same as OP_EQUAL.
    case OP_EQUAL_ASSIGN:
    case OP_LESS:
    case OP_LESS_EQUAL:
    case OP_EQUAL:
    case OP_NOT_EQUAL:
    case OP_GREATER_EQUAL:
    case OP_GREATER:
      return Compare(op, left, right, message);

    default:
      return Fail(message, "Internal error: unknown binary operator.");
  }
}
