// Reading a built-in's arguments: a missing argument reads as the real 0
// without text, so a handler called with fewer arguments than it was
// registered with never reads past the array.
#pragma once

#include "Platform/Numbers.h"
#include "Support/Code_Value.h"

inline double ArgReal(int argc, const CValue* args, int i) { return i < argc ? args[i].val : 0.0; }
// Rounded to the nearest integer, ties to even.
inline int32_t ArgInt(int argc, const CValue* args, int i) { return Value_RealToInt(ArgReal(argc, args, i)); }
// The text part (null when the value holds none), whatever its kind.
inline const char* ArgText(int argc, const CValue* args, int i) { return i < argc ? args[i].str : nullptr; }
inline bool ArgIsString(int argc, const CValue* args, int i) { return i < argc && args[i].kind == VALUE_STRING; }
// Truncated toward zero.
inline int32_t ArgTrunc(int argc, const CValue* args, int i) { return Num::TruncToInt32(ArgReal(argc, args, i)); }
// Single precision, for coordinates, sizes, scales, angles and alphas.
inline float ArgFloat(int argc, const CValue* args, int i) { return static_cast<float>(ArgReal(argc, args, i)); }
// A flag is set at 0.5 or more; a strict flag only above 0.5.
inline bool ArgFlag(int argc, const CValue* args, int i) { return ArgReal(argc, args, i) >= 0.5; }
inline bool ArgStrictFlag(int argc, const CValue* args, int i) { return ArgReal(argc, args, i) > 0.5; }
