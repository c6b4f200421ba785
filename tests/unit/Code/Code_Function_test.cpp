/*
 * Checks the function table: built-ins added with Code_Function_Add get ids from 0 in order of
 * adding, while names found through the script and extension lookups come back as 100000 plus the
 * script index and as 500000 plus the extension index. The fixture clears the table and both
 * lookups before and after each test, so no ids or precedence carry over between tests. A name is
 * looked up as a script first, then as an extension, then as a built-in.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Code/Code_Function.h"

namespace {

void HandlerA(CValue& r, CInstance*, CInstance*, int, CValue*) { r.SetReal(1); }
void HandlerB(CValue& r, CInstance*, CInstance*, int, CValue*) { r.SetReal(2); }

// Stands in for the script lookup: only "shared" is a script, at index 7, so its id is 100007.
int32_t FindScript(const char* name) { return std::strcmp(name, "shared") == 0 ? 7 : -1; }
int32_t FindExtension(const char* name) {
  if (std::strcmp(name, "shared") == 0) return 3;
  if (std::strcmp(name, "ext_only") == 0) return 4;
  return -1;
}
// Gives 2 arguments for extension 4 and -100 for any other index, so a count of -100 for 500009
// shows the callback's answer passed through unchanged.
int32_t ExtensionArgs(int32_t index) { return index == 4 ? 2 : -100; }

class FunctionTable : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  // Code_Function_Free empties the table and restarts ids at 0; the null lookups leave names to
  // resolve against built-ins alone.
  static void Reset() {
    Code_Function_Free();
    Code_Function_SetScriptLookup(nullptr);
    Code_Function_SetExtensionLookup(nullptr, nullptr);
  }
};

TEST_F(FunctionTable, LookupPrecedenceScriptExtensionBuiltin) {
  Code_Function_Add("shared", HandlerA, 1);
  Code_Function_Add("ext_only", HandlerA, 1);
  int32_t id = 0;
  ASSERT_TRUE(Code_Function_Find("shared", &id));
  // With no lookups installed, the built-in "shared", added first, is id 0.
  EXPECT_EQ(id, 0);

  Code_Function_SetExtensionLookup(FindExtension, ExtensionArgs);
  ASSERT_TRUE(Code_Function_Find("shared", &id));
  // Once the extension lookup is set it wins over the built-in of the same name: index 3 becomes
  // 500003.
  EXPECT_EQ(id, 500003);
  ASSERT_TRUE(Code_Function_Find("ext_only", &id));
  EXPECT_EQ(id, 500004);
  EXPECT_EQ(Code_Function_GetArgCount(500004), 2);
  EXPECT_EQ(Code_Function_GetArgCount(500009), -100);

  Code_Function_SetScriptLookup(FindScript);
  ASSERT_TRUE(Code_Function_Find("shared", &id));
  // The script lookup wins over both: index 7 becomes 100007.
  EXPECT_EQ(id, 100007);

  // Names compare exactly; null and empty names are never found.
  id = 5;
  EXPECT_FALSE(Code_Function_Find("Shared", &id));
  // A failed find writes -1 rather than leaving the old 5 in place.
  EXPECT_EQ(id, -1);
  id = 5;
  EXPECT_FALSE(Code_Function_Find("", &id));
  EXPECT_EQ(id, -1);
  EXPECT_FALSE(Code_Function_Find(nullptr, &id));
  EXPECT_EQ(id, -1);
}

TEST_F(FunctionTable, FirstRegistrationOfANameWins) {
  Code_Function_Add("twice", HandlerA, 2);
  Code_Function_Add("other", HandlerB, 0);
  // The second Add of "twice" still takes a row, id 2, but Find keeps returning the first row.
  Code_Function_Add("twice", HandlerB, 5);
  int32_t id = -1;
  ASSERT_TRUE(Code_Function_Find("twice", &id));
  EXPECT_EQ(id, 0);
  EXPECT_EQ(Code_Function_GetArgCount(id), 2);
  FunctionHandler handler = nullptr;
  const char* name = nullptr;
  int32_t argc = 0;
  ASSERT_TRUE(Code_Function_Get(2, &name, &handler, &argc));
  EXPECT_STREQ(name, "twice");
  EXPECT_EQ(handler, HandlerB);
  EXPECT_EQ(argc, 5);
}

TEST_F(FunctionTable, ArgCountsAndGetOfUnknownIds) {
  Code_Function_Add("anyargs", HandlerA, -1);
  // Id 0 was added with -1 (any count); ids from 100000 to 499999 also report -1 here.
  EXPECT_EQ(Code_Function_GetArgCount(0), -1);
  EXPECT_EQ(Code_Function_GetArgCount(100000), -1);
  EXPECT_EQ(Code_Function_GetArgCount(499999), -1);
  EXPECT_EQ(Code_Function_GetArgCount(1), -100);  // the row count
  EXPECT_EQ(Code_Function_GetArgCount(-1), -100);
  EXPECT_EQ(Code_Function_GetArgCount(500000), -100);  // no extension package

  const char* name = "untouched";
  FunctionHandler handler = HandlerB;
  int32_t argc = 9;
  // Get fails for ids outside the built-in rows and writes none of its outputs.
  EXPECT_FALSE(Code_Function_Get(1, &name, &handler, &argc));
  EXPECT_FALSE(Code_Function_Get(-1, &name, &handler, &argc));
  EXPECT_STREQ(name, "untouched");
  EXPECT_EQ(handler, HandlerB);
  EXPECT_EQ(argc, 9);
}

TEST_F(FunctionTable, GrowsBy500RowsKeepingIds) {
  for (int i = 0; i < 501; ++i) {
    std::string name = "fn_" + std::to_string(i);
    Code_Function_Add(name.c_str(), (i % 2) ? HandlerB : HandlerA, i % 17);
  }
  // Capacity grows in blocks of 500 rows: the 501st add takes it to 1000, and every earlier id
  // still finds its own row.
  EXPECT_EQ(g_FunctionCount, 501);
  EXPECT_EQ(g_FunctionCapacity, 1000);
  for (int i : {0, 1, 250, 499, 500}) {
    int32_t id = -1;
    ASSERT_TRUE(Code_Function_Find(("fn_" + std::to_string(i)).c_str(), &id));
    EXPECT_EQ(id, i);
    FunctionHandler handler = nullptr;
    // Get accepts null for the outputs the caller does not want.
    ASSERT_TRUE(Code_Function_Get(id, nullptr, &handler, nullptr));
    EXPECT_EQ(handler, (i % 2) ? HandlerB : HandlerA);
    EXPECT_EQ(Code_Function_GetArgCount(id), i % 17);
  }
}

TEST_F(FunctionTable, LongNamesAreCutTo63Bytes) {
  std::string longName(70, 'x');
  Code_Function_Add(longName.c_str(), HandlerA, 0);
  int32_t id = -1;
  // Only the first 63 of the 70 bytes are stored, so the full name no longer matches but its
  // 63-byte prefix does.
  EXPECT_FALSE(Code_Function_Find(longName.c_str(), &id));
  EXPECT_TRUE(Code_Function_Find(std::string(63, 'x').c_str(), &id));
  EXPECT_EQ(id, 0);
}

TEST_F(FunctionTable, FreeEmptiesTheTable) {
  Code_Function_Add("gone", HandlerA, 0);
  Code_Function_Free();
  int32_t id = 0;
  EXPECT_FALSE(Code_Function_Find("gone", &id));
  EXPECT_EQ(g_FunctionCount, 0);
  // Ids restart from 0.
  Code_Function_Add("again", HandlerA, 0);
  ASSERT_TRUE(Code_Function_Find("again", &id));
  EXPECT_EQ(id, 0);
}

}  // namespace
