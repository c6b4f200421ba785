// Calls registered built-ins by name and reads back the message they
// reported, with the error box and the console kept out of the way.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "BuiltinCall.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "TestSupport.h"

class BuiltinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Code_Function_Free();
    Error_Reset();
    g_ErrorHooks = ErrorHooks{};
    g_ShowErrors = 0;
  }
  void TearDown() override {
    Code_Function_Free();
    Error_Reset();
    g_ErrorHooks = ErrorHooks{};
    g_ShowErrors = 1;
  }

  // Calls the handler registered under name with the arguments; self and
  // other as given.
  CValue Call(const char* name, std::initializer_list<CValue> arguments, CInstance* self = nullptr,
              CInstance* other = nullptr) {
    return CallWith(name, std::vector<CValue>(arguments), self, other);
  }
  CValue CallWith(const char* name, std::vector<CValue> args, CInstance* self = nullptr, CInstance* other = nullptr) {
    Error_Reset();
    return CallBuiltin(name, std::move(args), self, other);
  }
  double Real(const char* name, std::initializer_list<CValue> arguments) {
    CValue v = Call(name, arguments);
    EXPECT_EQ(v.kind, VALUE_REAL) << name;
    return v.val;
  }
  std::string Text(const char* name, std::initializer_list<CValue> arguments) {
    CValue v = Call(name, arguments);
    EXPECT_EQ(v.kind, VALUE_STRING) << name;
    return v.Text();
  }

  static CValue R(double v) { return CValue(v); }
  static CValue S(const char* s) {
    CValue v;
    v.SetString(s);
    return v;
  }

  // The message of the last reported run-time error ("" when none).
  static std::string Reported() {
    if (g_ErrorLast == nullptr) return "";
    std::string text = g_ErrorLast;
    size_t start = text.find("\n\n\n");
    if (start == std::string::npos) return text;
    size_t end = text.find('\n', start + 3);
    return text.substr(start + 3, end == std::string::npos ? std::string::npos : end - start - 3);
  }

  // What the process console printed since the test began.
  std::string Console() const { return console_.Text(); }

  // Checks that the group registered exactly these rows, in this order.
  static void ExpectRows(const std::vector<std::pair<const char*, int>>& rows) {
    ASSERT_EQ(g_FunctionCount, static_cast<int32_t>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
      const char* name = nullptr;
      int32_t argc = 0;
      ASSERT_TRUE(Code_Function_Get(static_cast<int32_t>(i), &name, nullptr, &argc));
      EXPECT_STREQ(name, rows[i].first) << "row " << i;
      EXPECT_EQ(argc, rows[i].second) << rows[i].first;
    }
  }
 private:
  ConsoleCapture console_;
};
