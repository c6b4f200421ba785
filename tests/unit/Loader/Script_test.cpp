// Scripts: the table from the SCPT chunk, compiling text scripts, lookups,
// and calls that keep their callers' arguments.
#include "Code/Code_Code.h"
#include "Code/Code_Function.h"
#include "Code/VM.h"
#include "LoaderFixture.h"

namespace {

// A game whose SCPT chunk holds these (name, text) scripts; a null name
// leaves the slot empty.
std::vector<uint8_t> ScriptGame(const std::vector<std::pair<const char*, const char*>>& scripts) {
  GameFileWriter w;
  WriteHeader(w, HeaderSpec());
  w.BeginChunk("SCPT");
  w.I32(static_cast<int32_t>(scripts.size()));
  std::vector<int> labels;
  for (const auto& s : scripts) {
    labels.push_back(w.NewLabel());
    if (s.first != nullptr) {
      w.Offset(labels.back());
    } else {
      w.I32(0);
    }
  }
  for (size_t i = 0; i < scripts.size(); i++) {
    if (scripts[i].first == nullptr) continue;
    w.Place(labels[i]);
    w.Name(scripts[i].first);
    w.Name(scripts[i].second);
  }
  w.EndChunk();
  return w.Finish();
}

class ScriptTest : public LoaderTest {
 protected:
  void Load(const std::vector<std::pair<const char*, const char*>>& scripts) {
    ASSERT_TRUE(BothPasses(ScriptGame(scripts))) << capture.Text();
    ASSERT_TRUE(Script_Prepare()) << capture.Text();
  }
  void TearDown() override {
    for (CValue& slot : g_Arguments) {
      slot.Free();
      slot.SetReal(0);
    }
    g_VMArgCount = 0;
    LoaderTest::TearDown();
  }
};

TEST_F(ScriptTest, LookupsSkipEmptySlotsAndFindTheFirstOfTwoNames) {
  Load({{"scr_a", ""}, {nullptr, nullptr}, {"scr_b", ""}, {"scr_b", ""}});
  EXPECT_EQ(g_ScriptCount, 4);
  EXPECT_FALSE(Script_Exists(1));
  EXPECT_EQ(Script_Get(1), nullptr);
  EXPECT_EQ(Script_Get(4), nullptr);
  EXPECT_STREQ(Script_GetName(1), "<undefined>");
  EXPECT_STREQ(Script_GetName(-1), "<undefined>");
  EXPECT_STREQ(Script_GetName(3), "scr_b");
  EXPECT_STREQ(g_ScriptNames[2], "scr_b");
  EXPECT_EQ(g_ScriptNames[1], nullptr);
  EXPECT_EQ(Script_Find("scr_b"), 2);
  EXPECT_EQ(Script_Find("SCR_B"), -1);
  int32_t id = -1;
  EXPECT_TRUE(Code_Function_Find("scr_b", &id));
  EXPECT_EQ(id, SCRIPT_ID_BASE + 2);
}

// The built-in "probe" records the argument slots as a script sees them,
// and after them the argument count that argument_count reads.
std::vector<std::vector<double>> g_Probes;
void F_Probe(CValue& result, CInstance*, CInstance*, int, CValue*) {
  std::vector<double> slots;
  for (const CValue& slot : g_Arguments) slots.push_back(slot.val);
  slots.push_back(g_VMArgCount);
  g_Probes.push_back(slots);
  result.SetReal(0);
}

TEST_F(ScriptTest, ACallSeesOnlyItsArgumentsAndTheCallerGetsItsOwnBack) {
  g_Probes.clear();
  // The header pass registers the built-ins afresh; "probe" comes after.
  ASSERT_TRUE(BothPasses(ScriptGame({{"scr_inner", "probe();"}, {"scr_outer", "probe(); scr_inner(7); probe();"}})));
  Code_Function_Add("probe", F_Probe, -1);
  ASSERT_TRUE(Script_Prepare()) << capture.Text();
  for (int i = 0; i < 5; i++) g_Arguments[i].SetReal(100 + i);
  g_VMArgCount = 5;
  CValue args[2] = {CValue(1.0), CValue(2.0)};
  CValue result;
  ASSERT_TRUE(Script_Perform(1, nullptr, nullptr, 2, &result, args));
  ASSERT_EQ(g_Probes.size(), 3u);
  // The outer script sees its two arguments and zeros, before and after
  // the inner call; the inner one sees its own single argument.
  for (size_t p : {0u, 2u}) {
    EXPECT_EQ(g_Probes[p][0], 1.0);
    EXPECT_EQ(g_Probes[p][1], 2.0);
    EXPECT_EQ(g_Probes[p][2], 0.0);
    EXPECT_EQ(g_Probes[p][4], 0.0);
  }
  EXPECT_EQ(g_Probes[1][0], 7.0);
  EXPECT_EQ(g_Probes[1][1], 0.0);
  // Each script counts its own arguments, the outer one again after the
  // inner call.
  EXPECT_EQ(g_Probes[0][kArgumentSlots], 2.0);
  EXPECT_EQ(g_Probes[1][kArgumentSlots], 1.0);
  EXPECT_EQ(g_Probes[2][kArgumentSlots], 2.0);
  // The caller finds its five arguments and its count again.
  for (int i = 0; i < 5; i++) EXPECT_EQ(g_Arguments[i].val, 100 + i);
  EXPECT_EQ(g_Arguments[5].val, 0.0);
  EXPECT_EQ(g_VMArgCount, 5);
}

TEST_F(ScriptTest, AFailingScriptNamesItselfInTheErrorText) {
  ASSERT_TRUE(BothPasses(ScriptGame({{"scr_fails", "x = 1;"}})));
  uint8_t savedUseVM = g_UseVM;
  g_UseVM = 0;
  ASSERT_TRUE(Script_Prepare());
  CValue result;
  // The tree interpreter refuses code without an instance.
  EXPECT_FALSE(Script_Perform(0, nullptr, nullptr, 0, &result, nullptr));
  g_UseVM = savedUseVM;
  ASSERT_NE(g_LastError, nullptr);
  EXPECT_EQ(std::string(g_LastError).rfind("In script scr_fails:\n", 0), 0u) << g_LastError;
  EXPECT_STREQ(result.Text(), "ERROR");
}

TEST_F(ScriptTest, MissingScriptsAndCompileFailures) {
  CValue result(7.0);
  EXPECT_FALSE(Script_Perform(0, nullptr, nullptr, 0, &result, nullptr));
  EXPECT_EQ(result.val, 7.0);

  ASSERT_TRUE(BothPasses(ScriptGame({{"scr_ok", "x = 1;"}, {"scr broken", "if ("}})));
  EXPECT_FALSE(Script_Prepare());
  EXPECT_TRUE(Logged("ERROR!!! :: COMPILATION ERROR in Script: scr broken\n")) << capture.Text();
  ASSERT_NE(Script_Get(1)->GetCode(), nullptr);
  EXPECT_STREQ(Script_Get(1)->GetCode()->name, "Script.scr_broken");
}

TEST_F(ScriptTest, LongScriptNamesGiveCodeNamesOf255Characters) {
  const std::string longName(300, 'n');
  Load({{longName.c_str(), "x = 1;"}});
  ASSERT_NE(Script_Get(0)->GetCode(), nullptr);
  const std::string codeName = Script_Get(0)->GetCode()->name;
  EXPECT_EQ(codeName, "Script." + std::string(248, 'n'));
  // The script itself keeps its whole name.
  EXPECT_EQ(Script_Find(longName.c_str()), 0);
}

TEST_F(ScriptTest, CompiledGamesKeepACodeIndexAndNoText) {
  GameFileWriter w;
  WriteHeader(w, HeaderSpec());
  std::vector<uint32_t> starts;
  WriteCode(w, {{}, {VM_MakeWord(eOp_Push, eVMT_Error, 0, 5), VM_MakeWord(eOp_Ret, eVMT_Int, 0, 0)}}, &starts);
  w.BeginChunk("SCPT");
  w.I32(1);
  int rec = w.NewLabel();
  w.Offset(rec);
  w.Place(rec);
  w.Name("scr_five");
  w.I32(1);
  w.EndChunk();
  ASSERT_TRUE(BothPasses(w.Finish()));
  ASSERT_TRUE(Script_Prepare());
  CScript* script = Script_Get(0);
  EXPECT_EQ(script->codeIndex, 1);
  EXPECT_STREQ(script->GetText(), "");
  ASSERT_NE(script->GetCode(), nullptr);
  EXPECT_EQ(script->GetCode()->codeIndex, 1);
  EXPECT_STREQ(script->GetCode()->name, "code_1");
}

}  // namespace
