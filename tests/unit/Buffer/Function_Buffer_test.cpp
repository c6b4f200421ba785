/*
 * Tests the buffer built-ins through the function table: the fixture registers only these
 * functions, so their ids start at 0, then calls each handler directly and reads back both the
 * result value and the last reported error. Errors are not shown because g_ShowErrors is 0; they
 * are kept in g_ErrorLast, and Reported pulls out the message line. The cases cover registration,
 * argument checks, slot reuse, typed reads and writes, resizing, files under the save folder,
 * digests and base64.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "../IO/FileRootsFixture.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Function/Function_Buffer.h"
#include "Support/Support_Buffer.h"

namespace {

// Calls a registered built-in by name and keeps the message it reported.
class BufferBuiltins : public FileRootsTest {
 protected:
  // Freeing the table before InitBuffersFunctions leaves only the buffer built-ins, which the id
  // checks depend on. Freeing all buffers makes new slots start at 0.
  void SetUp() override {
    FileRootsTest::SetUp();
    Code_Function_Free();
    InitBuffersFunctions();
    Buffer_FreeAll();
    Error_Reset();
    g_ErrorHooks = ErrorHooks{};
    g_ShowErrors = 0;
  }
  // Frees the buffers and functions and turns error display back on, so later tests start from an
  // empty table.
  void TearDown() override {
    Buffer_FreeAll();
    Code_Function_Free();
    Error_Reset();
    g_ShowErrors = 1;
    FileRootsTest::TearDown();
  }

  // Error_Reset comes first so that Reported shows only this call's message. Handlers are called
  // with null self and other objects and with the arguments in one array.
  CValue Call(const char* name, std::initializer_list<CValue> arguments) {
    Error_Reset();
    int32_t id = -1;
    EXPECT_TRUE(Code_Function_Find(name, &id)) << name;
    FunctionHandler handler = nullptr;
    Code_Function_Get(id, nullptr, &handler, nullptr);
    std::vector<CValue> args(arguments);
    CValue result;
    handler(result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
    return result;
  }
  static CValue R(double v) { return CValue(v); }
  static CValue S(const char* s) {
    CValue v;
    v.SetString(s);
    return v;
  }
  // The message of the last reported error ("" when none).
  static std::string Reported() {
    // The message follows a run of three newlines and ends at the next newline. Text without that
    // run is returned whole.
    if (g_ErrorLast == nullptr) return "";
    std::string text = g_ErrorLast;
    size_t start = text.find("\n\n\n");
    size_t end = text.find('\n', start + 3);
    return start == std::string::npos ? text : text.substr(start + 3, end - start - 3);
  }
};

TEST_F(BufferBuiltins, RegisteredInOrderWithTheirCounts) {
  const std::pair<const char*, int> table[] = {
      {"buffer_create", 3},        {"buffer_delete", 1},         {"buffer_write", 3},      {"buffer_read", 2},
      {"buffer_poke", 4},          {"buffer_peek", 3},           {"buffer_seek", 3},       {"buffer_save", 2},
      {"buffer_save_ext", 4},      {"buffer_load", 1},           {"buffer_load_ext", 3},   {"buffer_copy", 5},
      {"buffer_fill", 5},          {"buffer_get_size", 1},       {"buffer_tell", 1},       {"buffer_resize", 2},
      {"buffer_md5", 3},           {"buffer_sha1", 3},           {"buffer_base64_encode", 3},
      {"buffer_base64_decode", 1}, {"buffer_base64_decode_ext", 3}, {"buffer_sizeof", 1},  {"buffer_get_surface", 5},
      {"buffer_set_surface", 5},
  };
  // Ids follow the registration order from 0, and each count is the declared argument count.
  int32_t expectedId = 0;
  for (const auto& [name, count] : table) {
    int32_t id = -1;
    ASSERT_TRUE(Code_Function_Find(name, &id)) << name;
    EXPECT_EQ(id, expectedId++) << name;
    EXPECT_EQ(Code_Function_GetArgCount(id), count) << name;
  }
  // 24 rows in the table, and 24 functions in all, so nothing else was registered.
  EXPECT_EQ(g_FunctionCount, 24);
}

TEST_F(BufferBuiltins, CreateChecksAndSlotReuse) {
  // A size of 16, kind 1 and alignment 3 give slot 0 with alignment 4 and the grow kind.
  CValue r = Call("buffer_create", {R(16), R(1), R(3)});
  EXPECT_EQ(r.val, 0);
  EXPECT_EQ(Buffer_Get(0)->alignment, 4);
  EXPECT_EQ(Buffer_Get(0)->kind, eBuffer_Grow);
  EXPECT_EQ(Reported(), "");

  struct {
    std::vector<CValue> args;
    const char* message;
  } refused[] = {
      {{R(0), R(1), R(1)}, "buffer_create: Illegal size"},
      {{R(0.9), R(1), R(1)}, "buffer_create: Illegal size"},
      {{R(16), R(1), R(2000)}, "buffer_create: Illegal alignment size"},
      {{R(16), R(1), R(0)}, "buffer_create: Illegal alignment size"},
      {{R(16), R(1)}, "buffer_create: Illegal argument count"},
      {{R(16), S("1"), R(1)}, "buffer_create: Illegal argument type"},
  };
  // Each refused call answers -1 and reports its message with the function name in front. A size
  // of 0.9 is refused like 0, and alignments of 0 and 2000 are both out of range.
  for (auto& c : refused) {
    Error_Reset();
    int32_t id;
    Code_Function_Find("buffer_create", &id);
    CValue result;
    g_FunctionTable[id].handler(result, nullptr, nullptr, static_cast<int>(c.args.size()), c.args.data());
    EXPECT_EQ(result.val, -1) << c.message;
    EXPECT_EQ(Reported(), c.message);
  }

  // Any kind number is accepted; a deleted slot is used again.
  EXPECT_EQ(Call("buffer_create", {R(4), R(9), R(1)}).val, 1);
  Call("buffer_delete", {R(0)});
  // Deleting slot 0 frees it, so the next create takes 0 rather than 2. Kind 3 gives a
  // Buffer_Fast.
  EXPECT_EQ(Call("buffer_create", {R(4), R(3), R(1)}).val, 0);
  EXPECT_NE(dynamic_cast<Buffer_Fast*>(Buffer_Get(0)), nullptr);
}

TEST_F(BufferBuiltins, MisuseMessagesAndDefaults) {
  // Slot 0 is a four-byte buffer of kind 0, the target of the valid-index cases below.
  Call("buffer_create", {R(4), R(0), R(1)});
  struct Case {
    const char* name;
    std::vector<CValue> args;
    double defaultResult;
    const char* message;
  } cases[] = {
      {"buffer_tell", {R(99)}, -1, "Illegal Buffer Index"},
      {"buffer_tell", {R(-1)}, -1, "Illegal Buffer Index"},
      {"buffer_get_size", {R(1)}, -1, "Illegal Buffer Index"},
      {"buffer_tell", {R(0), R(0)}, -1, "Illegal argument count"},
      {"buffer_tell", {S("0")}, -1, "Illegal argument type"},
      {"buffer_write", {R(5), R(1), R(1)}, -1, "Illegal Buffer Index"},
      {"buffer_seek", {R(0), R(0), S("x")}, -1, "Illegal argument type"},
      {"buffer_save", {R(0), R(1)}, 0, "Illegal argument type"},
      {"buffer_poke", {R(0), R(0), R(1), S("x")}, 0, "Illegal argument type"},
      {"buffer_copy", {R(0), R(0), R(-1), R(0), R(0)}, 0, "Source and Destination buffers can't be the same"},
      {"buffer_copy", {R(0), R(0), R(-1), R(7), R(0)}, 0, "Illegal Source Buffer Index"},
      {"buffer_copy", {R(7), R(0), R(-1), R(0), R(0)}, 0, "Illegal Source Buffer Index"},
      {"buffer_base64_encode", {R(3), R(0), R(-1)}, -1, "Illegal Buffer Index"},
      {"buffer_get_surface", {R(0), R(0), R(0), R(0), R(0)}, -1, "Error in buffer_get_surface(): Not yet implemented."},
      {"buffer_set_surface", {R(0), R(0), R(0), R(0), R(0)}, -1, "Error in buffer_set_surface(): Not yet implemented."},
      {"buffer_delete", {R(99)}, 0, ""},
      {"buffer_delete", {R(-5)}, 0, ""},
  };
  // Every refused call still sets a real result: -1 for most functions, and 0 for save, poke, copy
  // and delete. These messages carry no function-name prefix, and a bad index passed to delete
  // reports nothing.
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Error_Reset();
    int32_t id;
    ASSERT_TRUE(Code_Function_Find(c.name, &id));
    CValue result;
    g_FunctionTable[id].handler(result, nullptr, nullptr, static_cast<int>(c.args.size()), c.args.data());
    EXPECT_EQ(result.kind, VALUE_REAL);
    EXPECT_EQ(result.val, c.defaultResult);
    EXPECT_EQ(Reported(), c.message);
  }
  // The buffer is untouched by the refusals.
  EXPECT_EQ(Buffer_Get(0)->size, 4);

  // Digests of a bad index answer a string value without text.
  CValue md5 = Call("buffer_md5", {R(42), R(0), R(-1)});
  EXPECT_EQ(Reported(), "Illegal Buffer Index");
  EXPECT_EQ(md5.kind, VALUE_STRING);
  EXPECT_EQ(md5.str, nullptr);
  CValue sha1 = Call("buffer_sha1", {R(42), R(0), R(-1)});
  EXPECT_EQ(sha1.kind, VALUE_STRING);
  EXPECT_EQ(sha1.str, nullptr);
}

TEST_F(BufferBuiltins, ReadWriteSeekAndTell) {
  Call("buffer_create", {R(4), R(0), R(1)});
  // A type-6 write takes four bytes and fills the buffer. After that, a further type-6 write
  // answers -2 and a type-7 write answers -1.
  EXPECT_EQ(Call("buffer_write", {R(0), R(6), R(-3.9)}).val, 0);
  EXPECT_EQ(Call("buffer_write", {R(0), R(6), R(1)}).val, -2);
  EXPECT_EQ(Call("buffer_write", {R(0), R(7), R(1)}).val, -1);
  EXPECT_EQ(Call("buffer_tell", {R(0)}).val, 4);
  EXPECT_EQ(Call("buffer_seek", {R(0.9), R(0), R(0)}).val, 0);  // the index truncates to 0
  // The -3.9 written earlier reads back as -3, both through read after the seek and through peek
  // at offset 0.
  EXPECT_EQ(Call("buffer_read", {R(0), R(6)}).val, -3);
  EXPECT_EQ(Call("buffer_peek", {R(0), R(0), R(6)}).val, -3);

  // Slot 1 is a two-byte buffer of kind 1, which the later writes grow.
  Call("buffer_create", {R(2), R(1), R(1)});
  EXPECT_EQ(Call("buffer_write", {R(1), R(11), S("hi")}).val, 0);
  Call("buffer_seek", {R(1), R(0), R(0)});
  CValue text = Call("buffer_read", {R(1), R(11)});
  EXPECT_EQ(text.kind, VALUE_STRING);
  EXPECT_STREQ(text.Text(), "hi");
  Call("buffer_poke", {R(1), R(0), R(1), R(72)});
  EXPECT_EQ(Call("buffer_peek", {R(1), R(0), R(1)}).val, 72);
  Call("buffer_fill", {R(1), R(1), R(1), R(65), R(2)});
  EXPECT_EQ(Call("buffer_peek", {R(1), R(1), R(1)}).val, 65);
  EXPECT_EQ(Call("buffer_peek", {R(1), R(2), R(1)}).val, 65);
  // Writing the text "hi" grew the two-byte buffer to four bytes.
  EXPECT_EQ(Call("buffer_get_size", {R(1)}).val, 4);
  Call("buffer_resize", {R(1), R(10)});
  EXPECT_EQ(Call("buffer_get_size", {R(1)}).val, 10);
  // Resizing to nothing is allowed and reported nowhere.
  Error_Reset();
  Call("buffer_resize", {R(1), R(0)});
  EXPECT_EQ(Reported(), "");
  EXPECT_EQ(Call("buffer_get_size", {R(1)}).val, 0);
  EXPECT_EQ(Call("buffer_write", {R(1), R(1), R(7)}).val, 0);  // a grow buffer grows again
  EXPECT_EQ(Call("buffer_get_size", {R(1)}).val, 2);

  struct {
    double type, size;
  } sizes[] = {{1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 4}, {6, 4}, {7, 2}, {8, 4}, {9, 8}, {10, 1}, {11, 0}, {0, 0}, {12, 0}};
  // Type 11 (text) and the out-of-range types 0 and 12 all answer 0.
  for (auto s : sizes) EXPECT_EQ(Call("buffer_sizeof", {R(s.type)}).val, s.size) << s.type;
}

TEST_F(BufferBuiltins, FilesAndBase64) {
  Call("buffer_create", {R(3), R(0), R(1)});
  Call("buffer_poke", {R(0), R(0), R(1), R(104)});
  Call("buffer_poke", {R(0), R(1), R(1), R(97)});
  Call("buffer_poke", {R(0), R(2), R(1), R(110)});
  // The name is taken relative to the save folder, and here it includes a subfolder.
  Call("buffer_save", {R(0), S("out/han.bin")});
  EXPECT_EQ(ReadFile(SaveDir() + "out/han.bin"), "han");
  // A size of 5 from offset 1 goes past the three bytes, and only the two remaining bytes are
  // written.
  Call("buffer_save_ext", {R(0), S("an.bin"), R(1), R(5)});
  EXPECT_EQ(ReadFile(SaveDir() + "an.bin"), "an");

  CValue loaded = Call("buffer_load", {S("out/han.bin")});
  // The loaded buffer takes the next free slot, 1, with its read position at 0.
  EXPECT_EQ(loaded.val, 1);
  EXPECT_EQ(Call("buffer_get_size", {R(1)}).val, 3);
  EXPECT_EQ(Call("buffer_tell", {R(1)}).val, 0);
  CValue loadedDigest = Call("buffer_md5", {R(1), R(0), R(-1)});
  EXPECT_EQ(std::string(loadedDigest.Text()).size(), 32u);
  // Both buffers hold the same three bytes, so their 32-character digests match.
  EXPECT_STREQ(loadedDigest.Text(), Call("buffer_md5", {R(0), R(0), R(-1)}).Text());

  EXPECT_EQ(Call("buffer_load", {S("nowhere.bin")}).val, -1);
  EXPECT_EQ(Reported(), "Cannot load buffer file");
  EXPECT_EQ(Buffer_Get(2), nullptr);  // the failed buffer took no slot

  // An empty file gives an empty buffer that later calls can still use.
  WriteFile(SaveDir() + "empty.bin", "");
  // Slot 2 is free again after the failed load, so the empty file takes it.
  CValue empty = Call("buffer_load", {S("empty.bin")});
  ASSERT_EQ(empty.val, 2);
  EXPECT_EQ(Call("buffer_get_size", {R(2)}).val, 0);
  // A four-byte type-5 write grows the empty buffer to size 4.
  EXPECT_EQ(Call("buffer_write", {R(2), R(5), R(1)}).val, 0);
  EXPECT_EQ(Call("buffer_get_size", {R(2)}).val, 4);

  // Loading into buffer 0 at offset 1 places the file's first bytes from that offset onward.
  Call("buffer_load_ext", {R(0), S("out/han.bin"), R(1)});
  EXPECT_EQ(Call("buffer_peek", {R(0), R(1), R(1)}).val, 104);
  EXPECT_EQ(Call("buffer_peek", {R(0), R(2), R(1)}).val, 97);

  CValue encoded = Call("buffer_base64_encode", {R(1), R(0), R(-1)});
  EXPECT_STREQ(encoded.Text(), "aGFu");
  CValue decoded = Call("buffer_base64_decode", {S("aGFu")});
  // The decoded bytes go into a new buffer in the next free slot, 3.
  ASSERT_EQ(decoded.val, 3);
  EXPECT_EQ(Call("buffer_get_size", {R(3)}).val, 7);
  EXPECT_EQ(Call("buffer_peek", {R(3), R(2), R(1)}).val, 110);
  // An empty text is refused with the same message as a failed load.
  EXPECT_EQ(Call("buffer_base64_decode", {S("")}).val, -1);
  EXPECT_EQ(Reported(), "Cannot load buffer file");
  // The _ext form decodes into buffer 0 starting at offset 1.
  Call("buffer_base64_decode_ext", {R(0), S("eHk="), R(1)});
  EXPECT_EQ(Call("buffer_peek", {R(0), R(1), R(1)}).val, 120);
  EXPECT_EQ(Call("buffer_peek", {R(0), R(2), R(1)}).val, 121);
}

}  // namespace
