/*
 * Checks the built-ins registered by InitMiscFunctions: their rows, the debug console and platform
 * rows, and the external-function path. external_define checks its arguments and then refuses
 * every definition. Entries placed straight into the DLL table with DLL_AddEntry are reachable
 * through external_call and external_callN, which choose native parameter types from each entry's
 * kinds and the result type from resultKind. TearDown destroys the table and clears
 * g_NoExternalCalls, so table ids and the "-ext" switch never carry over between tests.
 */
#include "BuiltinTest.h"
#include "Function/Function_External.h"
#include "Function/Function_Misc.h"
#include "Function/Function_Services.h"
#include "Graphics_API/Linux/WindowM.h"
#include "Support/Support_DLL.h"

namespace {

class MiscBuiltins : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    InitMiscFunctions();
  }
  void TearDown() override {
    DLL_DestroyTable();
    g_NoExternalCalls = false;
    BuiltinTest::TearDown();
  }
};

TEST_F(MiscBuiltins, RegistersTheGroupInOrder) {
  // external_defineN takes N + 3 arguments for N up to 4 but only 3 from N = 5 on, while every
  // external_callN takes the id plus N arguments.
  ExpectRows({
      {"event_inherited", 0},          {"event_perform", 2},            {"event_user", 1},
      {"event_perform_object", 3},     {"external_define", -1},         {"external_call", -1},
      {"external_free", 1},            {"external_define0", 3},         {"external_call0", 1},
      {"external_define1", 4},         {"external_call1", 2},           {"external_define2", 5},
      {"external_call2", 3},           {"external_define3", 6},         {"external_call3", 4},
      {"external_define4", 7},         {"external_call4", 5},           {"external_define5", 3},
      {"external_call5", 6},           {"external_define6", 3},         {"external_call6", 7},
      {"external_define7", 3},         {"external_call7", 8},           {"external_define8", 3},
      {"external_call8", 9},           {"execute_string", -1},          {"execute_file", -1},
      {"window_handle", 0},            {"show_debug_message", 1},       {"set_program_priority", 1},
      {"set_application_title", 1},    {"variable_global_exists", 1},   {"variable_global_get", 1},
      {"variable_global_array_get", 2}, {"variable_global_array2_get", 3}, {"variable_global_set", 2},
      {"variable_global_array_set", 3}, {"variable_global_array2_set", 4}, {"variable_local_exists", 1},
      {"variable_local_get", 1},       {"variable_local_array_get", 2}, {"variable_local_array2_get", 3},
      {"variable_local_set", 2},       {"variable_local_array_set", 3}, {"variable_local_array2_set", 4},
      {"clipboard_has_text", 0},       {"clipboard_set_text", 1},       {"clipboard_get_text", 0},
      {"date_current_datetime", 0},    {"date_current_date", 0},        {"date_current_time", 0},
      {"date_create_datetime", 6},     {"date_create_date", 3},         {"date_create_time", 3},
      {"date_valid_datetime", 6},      {"date_valid_date", 3},          {"date_valid_time", 3},
      {"date_inc_year", 2},            {"date_inc_month", 2},           {"date_inc_week", 2},
      {"date_inc_day", 2},             {"date_inc_hour", 2},            {"date_inc_minute", 2},
      {"date_inc_second", 2},          {"date_get_year", 1},            {"date_get_month", 1},
      {"date_get_week", 1},            {"date_get_day", 1},             {"date_get_hour", 1},
      {"date_get_minute", 1},          {"date_get_second", 1},          {"date_get_weekday", 1},
      {"date_get_day_of_year", 1},     {"date_get_hour_of_year", 1},    {"date_get_minute_of_year", 1},
      {"date_get_second_of_year", 1},  {"date_year_span", 2},           {"date_month_span", 2},
      {"date_week_span", 2},           {"date_day_span", 2},            {"date_hour_span", 2},
      {"date_minute_span", 2},         {"date_second_span", 2},         {"date_compare_datetime", 2},
      {"date_compare_date", 2},        {"date_compare_time", 2},        {"date_date_of", 1},
      {"date_time_of", 1},             {"date_datetime_string", 1},     {"date_date_string", 1},
      {"date_time_string", 1},         {"date_days_in_month", 1},       {"date_days_in_year", 1},
      {"date_leap_year", 1},           {"date_is_today", 1},
  });
}

TEST_F(MiscBuiltins, DebugMessageAndPlatformRows) {
  EXPECT_EQ(Real("show_debug_message", {S("abc")}), 0.0);
  // Console keeps what earlier calls printed, so each check sees all output so far.
  EXPECT_EQ(Console(), "abc\n");
  Call("show_debug_message", {R(2.5)});
  // A real is printed with two decimals, so 2.5 appears as 2.50.
  EXPECT_EQ(Console(), "abc\n2.50\n");

  unsigned long savedWindow = g_XWindow;
  // A handle with the top bit set comes back as the positive value 4026531841, not sign-extended.
  // The saved value is put back afterwards.
  g_XWindow = 0xF0000001ul;
  EXPECT_EQ(Real("window_handle", {}), 4026531841.0);
  g_XWindow = savedWindow;

  const char* nothing[] = {"set_program_priority", "set_application_title", "clipboard_set_text"};
  // These rows do nothing and return 0.
  for (const char* name : nothing) EXPECT_EQ(Real(name, {S("x")}), 0.0) << name;
  EXPECT_EQ(Real("clipboard_has_text", {}), 0.0);
  EXPECT_EQ(Real("clipboard_get_text", {}), 0.0);  // a real, not the empty string
}

TEST_F(MiscBuiltins, ExternalDefinitionsAreCheckedThenRefused) {
  struct Case {
    const char* name;
    std::vector<CValue> args;
    double result;
    const char* message;
  };
  // external_define needs five arguments plus one kind per declared parameter. Too few or too many
  // kinds, a string kind with more than four parameters, or more than 16 parameters each return 0
  // with their own message. Well-formed definitions return -1 with the generic error.
  const Case cases[] = {
      {"external_define", {S("lib.so"), S("f"), R(0), R(0), R(2), R(0)}, 0,
       "Wrong number of arguments to external_define()"},
      {"external_define", {S("lib.so"), S("f"), R(0), R(0)}, 0, "Wrong number of arguments to external_define()"},
      {"external_define", {S("lib.so"), S("f"), R(0), R(0), R(5), R(0), R(0), R(1), R(0), R(0)}, 0,
       "DLL functions with more than 4 arguments cannot have string arguments"},
      {"external_define",
       {S("l"), S("f"), R(0), R(0), R(17), R(0), R(0), R(0), R(0), R(0), R(0), R(0), R(0), R(0), R(0), R(0), R(0),
        R(0), R(0), R(0), R(0), R(0)},
       0, "DLL functions can have at most 16 arguments"},
      {"external_define", {S("lib.so"), S("f"), R(1), R(1), R(2), R(1), R(0)}, -1,
       "Error defining an external function."},
      {"external_define", {S("lib.so"), S("f"), R(0), R(0), R(5), R(0), R(0), R(0), R(0), R(0)}, -1,
       "Error defining an external function."},
      {"external_define0", {S("lib.so"), S("f"), R(0)}, -1, "Error defining an external function."},
      {"external_define4", {S("lib.so"), S("f"), R(1), R(0), R(1), R(0), R(1)}, -1,
       "Error defining an external function."},
      {"external_define8", {S("lib.so"), S("f"), R(0)}, -1, "Error defining an external function."},
      {"external_call1", {R(-1), R(5)}, 0, ""},
      {"external_call", {}, 0, ""},
      {"external_free", {S("lib.so")}, 0, ""},
  };
  for (const Case& c : cases) {
    CValue v = CallWith(c.name, c.args);
    // &c - cases is the case's index, used to point at the failing row.
    EXPECT_EQ(v.val, c.result) << c.name << " case " << (&c - cases);
    EXPECT_EQ(Reported(), c.message) << c.name << " case " << (&c - cases);
  }
}

// Native functions reached through table entries: the argument kinds pick
// the parameter types.
double MixedArgs(double a, const char* b, double c) { return a * 100 + static_cast<double>(b[0]) + c; }
// Its first character tells whether the text parameter arrived.
const char* TextResult(const char* a) { return a[0] == 'x' ? "matched" : "other"; }
double SixteenReals(double a, double b, double c, double d, double e, double f, double g, double h, double i,
                    double j, double k, double l, double m, double n, double o, double p) {
  // Multiplying the last parameter by 1000 shows that the 16th argument lands in the 16th slot: 1
  // to 15 sum to 120, plus 16000.
  return a + b + c + d + e + f + g + h + i + j + k + l + m + n + o + p * 1000;
}
// Returns a null text, to check how a null result is turned into a value.
const char* NoText(const char*) { return nullptr; }
// a + e is 6 only when the first and fifth reals arrive as 1 and 5.
const char* FiveRealsText(double a, double, double, double, double e) { return a + e == 6 ? "six" : "other"; }
int g_Entered = 0;
// Counts each entry into the function, so a refused call can be told apart from one that was made.
double Counted(double a) { return ++g_Entered + a; }

TEST_F(MiscBuiltins, CallsReachTableEntriesWithTheirKinds) {
  // Builds a table entry. Kind 1 marks a text parameter and 0 a real, as MixedArgs's signature
  // shows.
  auto entry = [](void* address, int32_t convention, int32_t argc, std::initializer_list<int32_t> kinds,
                  bool resultIsString) {
    DLLFunction f;
    f.address = address;
    f.convention = convention;
    f.argc = argc;
    int32_t i = 0;
    // Kinds are written from slot 0. Slots not listed keep whatever DLLFunction starts them with,
    // which SixteenReals relies on.
    for (int32_t kind : kinds) f.kinds[i++] = kind;
    f.resultKind = resultIsString ? DLL_TY_STRING : DLL_TY_REAL;
    return f;
  };
  int32_t idMixed = DLL_AddEntry(entry(reinterpret_cast<void*>(&MixedArgs), DLL_CDECL, 3, {0, 1, 0}, false));
  int32_t idText = DLL_AddEntry(entry(reinterpret_cast<void*>(&TextResult), DLL_STDCALL, 1, {1}, true));
  int32_t idReals = DLL_AddEntry(entry(reinterpret_cast<void*>(&SixteenReals), DLL_CDECL, 16, {}, false));
  // The table refuses a five-parameter entry with a text kind and returns -1, the same limit
  // external_define reports.
  EXPECT_EQ(DLL_AddEntry(entry(reinterpret_cast<void*>(&SixteenReals), DLL_CDECL, 5, {0, 1}, false)), -1);

  // 2 * 100 plus 'A' (65) plus 0.5 gives 265.5.
  EXPECT_EQ(Real("external_call3", {R(idMixed), R(2), S("A"), R(0.5)}), 265.5);
  EXPECT_EQ(Text("external_call1", {R(idText), S("xyz")}), "matched");
  std::vector<CValue> args{R(idReals)};
  for (int i = 1; i <= 16; ++i) args.push_back(R(i));
  EXPECT_EQ(CallWith("external_call", args).val, 120 + 16000.0);
  // A call with another argument count, or an unknown id, does nothing.
  EXPECT_EQ(Real("external_call2", {R(idMixed), R(2), S("A")}), 0.0);
  // Id 99 is not in the table, so the result is 0.
  EXPECT_EQ(Real("external_call0", {R(99)}), 0.0);
  g_NoExternalCalls = true;  // "-ext"
  // The same call that gave 265.5 now returns 0.
  EXPECT_EQ(Real("external_call3", {R(idMixed), R(2), S("A"), R(0.5)}), 0.0);
}

TEST_F(MiscBuiltins, TextResultsAreCopiesAndNativeCodeAlwaysGetsText) {
  auto entry = [](void* address, int32_t convention, int32_t argc, int32_t firstKind, bool resultIsString) {
    DLLFunction f;
    f.address = address;
    f.convention = convention;
    f.argc = argc;
    f.kinds[0] = firstKind;
    f.resultKind = resultIsString ? DLL_TY_STRING : DLL_TY_REAL;
    return f;
  };
  // A single text parameter whose function returns a null text.
  const int32_t none = DLL_AddEntry(entry(reinterpret_cast<void*>(&NoText), DLL_CDECL, 1, DLL_TY_STRING, true));
  const int32_t five = DLL_AddEntry(entry(reinterpret_cast<void*>(&FiveRealsText), DLL_STDCALL, 5, 0, true));
  const int32_t text = DLL_AddEntry(entry(reinterpret_cast<void*>(&TextResult), DLL_CDECL, 1, DLL_TY_STRING, true));
  const int32_t counted = DLL_AddEntry(entry(reinterpret_cast<void*>(&Counted), DLL_CDECL, 1, 0, false));
  // A null text is the empty string, not the real 0.
  CValue v = CallWith("external_call1", {R(none), S("x")});
  EXPECT_EQ(v.kind, VALUE_STRING);
  EXPECT_STREQ(v.Text(), "");
  // Five reals with a text result, to check the text result for this argument count.
  v = CallWith("external_call5", {R(five), R(1), R(2), R(3), R(4), R(5)});
  EXPECT_EQ(v.kind, VALUE_STRING);
  EXPECT_STREQ(v.Text(), "six");
  // A real where text is declared reaches the function as the empty text.
  EXPECT_EQ(Text("external_call1", {R(text), R(120)}), "other");
  // "-ext": the function is not entered at all.
  g_Entered = 0;
  // Counted runs once, raising g_Entered to 1 and returning 1 + 1.
  EXPECT_EQ(Real("external_call1", {R(counted), R(1)}), 2.0);
  g_NoExternalCalls = true;
  EXPECT_EQ(Real("external_call1", {R(counted), R(1)}), 0.0);
  // Still 1, so the second call never entered the function.
  EXPECT_EQ(g_Entered, 1);
}

}  // namespace
