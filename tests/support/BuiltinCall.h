// Calls a registered built-in by name, as game code would: the handler of
// that name with the arguments, self and other as given.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Code/Code_Function.h"
#include "Support/Code_Value.h"

class CInstance;

inline CValue CallBuiltin(const char* name, std::vector<CValue> args, CInstance* self = nullptr,
                          CInstance* other = nullptr) {
  int32_t id = -1;
  EXPECT_TRUE(Code_Function_Find(name, &id)) << name;
  FunctionHandler handler = nullptr;
  Code_Function_Get(id, nullptr, &handler, nullptr);
  CValue result;
  if (handler != nullptr) handler(result, self, other, static_cast<int>(args.size()), args.data());
  return result;
}
