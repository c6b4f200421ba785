// Compiled code objects over game code, the run entry points, the argument
// slots and the debugger state record.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "Code/Code_Code.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/VM.h"
#include "Code/VMBuffer.h"
#include "Platform/MemoryManager.h"
#include "Support/Support_Buffer.h"
#include "VMTestWorld.h"

TEST(CodeObject, GameDataFormRunsTheEntryItNames) {
  VMTestWorld world;
  VMAssembly program("push.s #1\nconv.s.v");
  ASSERT_NE(program.Buffer(), nullptr);
  VMStringPool strings;
  strings.AddBorrowed("zero");
  strings.AddBorrowed("one");
  // With a count of 1, the two words form one entry, so debugInfo reports 8 bytes.
  std::vector<uint32_t> debug = {0, 3};
  CodeEntryInfo entries[] = {
      {"gml_Object_a", program.Buffer()->data, program.Buffer()->size, 0x120, &strings, debug.data(), 1, "abc\ndef"},
  };
  Code_SetGameCode(entries, 1);
  {
    // The number selects an entry of the table set above. Index 1 is past the end, so that code
    // gets no buffer.
    CCode code(0, false);
    CCode outside(1, false);
    // The newest code object heads the list, and the count covers both objects.
    EXPECT_EQ(g_CodeList, &outside);
    EXPECT_EQ(g_CodeListCount, 2);
    EXPECT_STREQ(code.name, "gml_Object_a");
    EXPECT_STREQ(code.sourceText, "abc\ndef");
    EXPECT_EQ(code.code->address, 0x120u);
    ASSERT_NE(code.debugInfo, nullptr);
    EXPECT_EQ(code.debugInfo->size, 8);

    CValue result;
    // "push.s #1" pushes string 1 of the pool, so the result is "one".
    EXPECT_TRUE(Code_Execute(nullptr, nullptr, &code, &result));
    EXPECT_STREQ(result.Text(), "one");
    // An index past the entries has no code: nothing runs, true.
    EXPECT_EQ(outside.code, nullptr);
    CValue untouched(5.0);
    EXPECT_TRUE(Code_Execute(nullptr, nullptr, &outside, &untouched));
    EXPECT_EQ(untouched.val, 5.0);
  }
  // Destroying both objects empties the list and unregisters 0x120.
  EXPECT_EQ(g_CodeList, nullptr);
  EXPECT_EQ(g_CodeListCount, 0);
  EXPECT_EQ(VM_ResolveCodeAddress(0x120, nullptr), nullptr);
  Code_SetGameCode(nullptr, 0);
}

TEST(CodeObject, TreeInterpreterEntryChecks) {
  VMTestWorld world;
  // Zero selects the tree interpreter instead of the VM.
  g_UseVM = 0;
  CCode notCompiled("x = 1", false);
  CValue result;
  EXPECT_FALSE(Code_Execute(nullptr, nullptr, &notCompiled, &result));
  EXPECT_THAT(g_LastError, ::testing::HasSubstr("Internal Error: Executing non-compiled code->"));
  // On the tree path, a failed evaluation also sets the result to "ERROR".
  EXPECT_FALSE(Code_Evaluate(nullptr, nullptr, &notCompiled, &result));
  EXPECT_STREQ(result.Text(), "ERROR");
  // Game bytecode has no tree.
  CCode game(0, false);
  FakeInstance* self = world.Add(100001, 0);
  EXPECT_FALSE(Code_Execute(self->AsInstance(), self->AsInstance(), &game, &result));
  EXPECT_THAT(g_LastError, ::testing::HasSubstr("This is not a program."));
  g_UseVM = 1;
  // On the VM a failure never turns the result into "ERROR".
  CValue kept(3.0);
  EXPECT_TRUE(Code_Evaluate(nullptr, nullptr, &game, &kept));
  EXPECT_EQ(kept.val, 3.0);
}

TEST(CodeObject, ArgumentSlots) {
  VMTestWorld world;
  // Index 16 and index -1 fall outside the slots, so both calls are ignored.
  Code_SetArgument(3, VALUE_STRING, 0, "abc");
  Code_SetArgument(16, VALUE_REAL, 9, nullptr);
  Code_SetArgument(-1, VALUE_REAL, 9, nullptr);
  int32_t kind = -1;
  double real = -1;
  char* text = nullptr;
  Code_GetArgument(3, &kind, &real, &text);
  EXPECT_EQ(kind, VALUE_STRING);
  EXPECT_STREQ(text, "abc");
  // An index outside the slots leaves every output as it was.
  Code_GetArgument(16, &kind, &real, &text);
  EXPECT_STREQ(text, "abc");  // unchanged
  // The text handed out is the caller's to free.
  MemoryManager::Free(text);
  // Setting a real clears the slot's string.
  Code_SetArgument(3, VALUE_REAL, 2, nullptr);
  EXPECT_EQ(g_Arguments[3].str, nullptr);
  EXPECT_EQ(g_Arguments[3].val, 2);
}

namespace {

// Rewinds to offset 0, then reads one value per listed type and keeps its number.
std::vector<double> ReadAll(IBuffer& buffer, const std::vector<int>& types) {
  std::vector<double> out;
  buffer.Seek(0, 0);
  for (int t : types) {
    CValue v;
    buffer.Read(t, v);
    out.push_back(v.val);
  }
  return out;
}

IBuffer* g_StateBuffer = nullptr;
// Lets the state be written while code is running, from inside the call.
void F_WriteState(CValue& result, CInstance*, CInstance*, int, CValue*) { VM_WriteDebugState(g_StateBuffer); }

}  // namespace

TEST(VMDebugState, NoCodeAndRunningCode) {
  VMTestWorld world;
  Buffer_Standard idle(64, eBuffer_Grow, 1);
  // With no code running, a single four-byte item of type 5 is written, holding the largest
  // unsigned 32-bit value.
  VM_WriteDebugState(&idle);
  EXPECT_EQ(idle.position, 4);
  EXPECT_EQ(ReadAll(idle, {5})[0], 4294967295.0);

  // Written from a built-in called by running code: 68 items, the physics
  // ones zero for an instance without a body.
  Buffer_Standard state(1024, eBuffer_Grow, 1);
  g_StateBuffer = &state;
  Code_Function_Free();
  // A function's index is its distance from the start of the table.
  int32_t id = Code_Function_Add("state", F_WriteState, 0) - g_FunctionTable;
  VMAssembly program("push.e 1\npopz.i\ncall.i " + std::to_string(id) + " 0\npopz.v");
  // Gives the buffer an address, so the state can report it.
  program.Buffer()->AssignAddress(0);
  CValue result;
  VM_Exec("s", nullptr, nullptr, program.Buffer(), &result, nullptr, "");
  Code_Function_Free();
  const int u = 5;
  EXPECT_EQ(state.position, 68 * 4) << "68 four-byte items";
  std::vector<double> items = ReadAll(state, {u, u});
  EXPECT_EQ(items[0], static_cast<double>(program.Buffer()->address));
  // The offset is 4 for push.e, 4 for popz.i and 8 for call.i with its operand, which makes 16.
  EXPECT_EQ(items[1], 16);  // past the call and its operand
}
