// The one value of the scripting language: what an expression yields and what
// variables, argument slots, constants, data-structure cells and built-in
// results hold.  A value is a real or a string; a null string stands for the
// empty string.  The value owns its string, which always comes from the
// memory manager.
//
// Outside the VM stack a value is the natural 24-byte struct {kind, str, val}
// (the VM stack keeps its own 16-byte slot layout).  All zeros is the real 0,
// so zero-filled blocks of values are valid values.
#pragma once

#include <cstdint>

class IBuffer;

enum : int32_t {
  VALUE_REAL = 0,
  VALUE_STRING = 1,
};

// Operator codes.  They double as the lexer's token kinds and the operator
// field of code-tree nodes.
enum : int32_t {
  OP_EQUAL_ASSIGN = 101,  // '=' inside an expression: equality
  OP_AND = 201,
  OP_OR = 202,
  OP_NOT = 203,
  OP_LESS = 204,
  OP_LESS_EQUAL = 205,
  OP_EQUAL = 206,
  OP_NOT_EQUAL = 207,
  OP_GREATER_EQUAL = 208,
  OP_GREATER = 209,
  OP_PLUS = 210,
  OP_MINUS = 211,
  OP_MULTIPLY = 212,
  OP_DIVIDE = 213,
  OP_DIV = 214,
  OP_MOD = 215,
  OP_XOR = 216,
  OP_BIT_OR = 217,
  OP_BIT_AND = 218,
  OP_BIT_XOR = 219,
  OP_BIT_NOT = 220,
  OP_SHIFT_LEFT = 221,
  OP_SHIFT_RIGHT = 222,
};

struct CValue {
  int32_t kind = VALUE_REAL;
  char* str = nullptr;
  double val = 0.0;

  CValue() = default;
  explicit CValue(double v) : val(v) {}
  // A string value holding a copy of s (null or empty gives a null string).
  explicit CValue(const char* s);
  CValue(const CValue& other);
  CValue(CValue&& other) noexcept;
  CValue& operator=(const CValue& other);
  CValue& operator=(CValue&& other) noexcept;
  ~CValue() { Free(); }

  // Releases the string; afterwards str is null.  The kind and real stay.
  // (Inline: most values hold no string.)
  void Free() {
    if (str != nullptr) FreeString();
  }
  void FreeString();
  // The copy rule: takes the source's kind and real; a null or empty source
  // string leaves str null (the old buffer released); otherwise the old
  // buffer is reused when its allocated size holds the text and its NUL.
  void Copy(const CValue& source);
  // Moves the source's contents here (the old string released); the source
  // becomes the real 0.
  void Move(CValue& source);

  // Becomes the real v.
  void SetReal(double v);
  // Becomes a string value holding a copy of text (null or empty: null).
  void SetString(const char* text);
  // Becomes a string value that adopts text, a memory-manager block (or null).
  void TakeString(char* text);
  // Hands the string to the caller (str becomes null).
  char* ReleaseString();

  bool IsReal() const { return kind == VALUE_REAL; }
  bool IsString() const { return kind == VALUE_STRING; }
  // The string, never null: "" for a null string.
  const char* Text() const { return str != nullptr ? str : ""; }
  // The real used as an integer and as a truth value (conversions below).
  int32_t AsInt() const;
  bool AsBool() const;

  // Stored form at the buffer's alignment: s32 kind, f64 real, then the
  // string through IBuffer::WriteString / IBuffer::ReadString.
  void Save(IBuffer* buffer) const;
  void Load(IBuffer* buffer);
};

static_assert(sizeof(CValue) == 24, "a value is {int32 kind; char* str; double val}");

// A real used as an integer: round to nearest, ties to even, into int32;
// out of range, infinities and NaN give -2147483648.
int32_t Value_RealToInt(double v);
// A real used as a truth value: true from 0.5 up (NaN is false).
bool Value_RealIsTrue(double v);

// A fresh memory-manager copy of text (null for null or empty text).
char* Value_DupString(const char* text);

// The operators that constant folding and the tree interpreter apply.
// Each answers true on success.  On failure it answers false, leaves the
// operand (or the left value) unchanged and stores the fixed message in
// *message; the caller reports it at its code position.
bool Value_ApplyUnary(int32_t op, CValue& operand, const char** message);
// The result replaces left; right is not changed.
bool Value_ApplyBinary(int32_t op, CValue& left, const CValue& right, const char** message);
