// Helpers shared by the data-structure tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Platform/MemoryManager.h"
#include "Support/Code_Value.h"
#include "Support/Support_Data_Structures.h"

inline CValue Real(double v) { return CValue(v); }
// The address of a temporary, for calls that take values by pointer.
inline const CValue* Ref(const CValue& v) { return &v; }
inline CValue Str(const char* s) {
  CValue v;
  v.kind = VALUE_STRING;
  v.str = DsDupText(s);
  return v;
}

// "r:1" / "s:ab" / "k:<kind>:<number>" description of a stored value, for
// compact expectations.
inline std::string Describe(const CValue* v) {
  if (v == nullptr) return "none";
  if (v->kind == 0) {
    char buf[64];
    snprintf(buf, sizeof buf, "r:%g", v->val);
    return buf;
  }
  if (v->kind == 1) return std::string("s:") + (v->str ? v->str : "<null>");
  char buf[64];
  snprintf(buf, sizeof buf, "k:%d:%g", v->kind, v->val);
  return buf;
}

// Takes ownership of a memory-manager text and returns it as a std::string.
inline std::string Take(char* text) {
  std::string s = text ? text : "";
  MemoryManager::Free(text);
  return s;
}

// Every test starts and ends with empty pools and the default precision.
class DsTest : public ::testing::Test {
 protected:
  void SetUp() override { DS_Free(); }
  void TearDown() override { DS_Free(); }
};
