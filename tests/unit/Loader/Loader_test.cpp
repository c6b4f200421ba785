// The game data file's container and both passes over builder-made and
// hand-broken images.
#include <cstring>
#include <functional>

#include "Code/Code_Code.h"
#include "Code/VMBuffer.h"
#include "Graphics_API/Graphics_Texture.h"
#include "LoaderFixture.h"
#include "Option/Option_Main.h"
#include "Runner/Runner_Services.h"
#include "Support/Linux/LoadSave.h"
#include "Variable/Code_Variable.h"

namespace {

// The header chunk alone inside a container; with the default spec that is a data version 8 header
// whose room order holds only room 0.
std::vector<uint8_t> MinimalGame(const HeaderSpec& spec = HeaderSpec()) {
  GameFileWriter w;
  WriteHeader(w, spec);
  return w.Finish();
}

// Each case says which header fields the loader must read for that data version. Version 14 reads
// the window fields but no display name, because its room order sits at 100 and the writer only
// adds the name when the order lies past 100.
TEST_F(LoaderTest, HeaderFieldsAndRoomOrderFollowTheDataVersion) {
  struct Case {
    int version;
    bool readsWindow;
    bool readsDisplayName;
  };
  const Case cases[] = {{6, false, false}, {7, false, false}, {8, true, false},  {9, true, false},
                        {10, true, true},  {11, true, true},  {12, true, true},  {13, true, true},
                        {14, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    // Both passes register functions and set globals, so each version starts again from a reset
    // loader and function table.
    Loader_Reset();
    Code_Function_Free();
    // Preset window size that must survive for versions that do not read the window fields.
    g_WindowWidth = 640;
    g_WindowHeight = 480;
    HeaderSpec spec;
    spec.version = c.version;
    // Old versions keep the order at 36, where its first index is also read
    // as the game name's offset: room 0 leaves the name empty.
    spec.rooms = c.readsWindow ? std::vector<int32_t>{3, 1, 4} : std::vector<int32_t>{0, 1, 4};
    // Only layouts from version 8 on write the flags, so 0x80 must show up in g_GameOptionFlags
    // there and 0 elsewhere.
    spec.flags = 0x80;
    ASSERT_TRUE(BothPasses(MinimalGame(spec))) << capture.Text();
    EXPECT_EQ(g_DataVersion, c.version);
    EXPECT_EQ(g_HeaderRoomOrder, spec.rooms);
    if (c.readsWindow) {
      EXPECT_EQ(g_GameId, 4242);
      EXPECT_EQ(g_LastInstanceId, 100123);
      EXPECT_EQ(g_LastTileId, 10000456);
      EXPECT_STREQ(g_GameName, "lgame");
      EXPECT_STREQ(g_ConfigName, "Default");
    }
    // 320 × 240 are the spec defaults, so a read header replaces the preset 640 × 480.
    EXPECT_EQ(g_WindowWidth, c.readsWindow ? 320 : 640);
    EXPECT_EQ(g_WindowHeight, c.readsWindow ? 240 : 480);
    EXPECT_EQ(g_GameOptionFlags, c.readsWindow ? 0x80u : 0u);
    if (c.readsDisplayName) {
      EXPECT_STREQ(g_DisplayName, "Loader Game");
    }
  }
  // Room order offsets by version: 36 up to version 7, 112 for version 11, and 100 for versions 9
  // and 14.
  EXPECT_EQ(Loader_RoomOrderOffset(7), 36u);
  EXPECT_EQ(Loader_RoomOrderOffset(9), 100u);
  EXPECT_EQ(Loader_RoomOrderOffset(11), 112u);
  EXPECT_EQ(Loader_RoomOrderOffset(14), 100u);
}

// The GEN7 tag passes the header pass and leaves the room order as written. The two passes set
// g_GameFileVersion differently: 800 after the header pass, 700 after the chunk pass.
TEST_F(LoaderTest, OlderHeaderTagIsReadLikeTheCurrentOne) {
  HeaderSpec spec;
  spec.tag = "GEN7";
  ASSERT_TRUE(Header(MinimalGame(spec)));
  EXPECT_EQ(g_GameFileVersion, 800);
  // The header pass also registers the built-ins and reads the high score file, in this order.
  EXPECT_TRUE(Logged("Get Header Information\nInitBLSFunctions\nHighScore.."));
  EXPECT_TRUE(Logged("Reading highscore file\n"));
  EXPECT_TRUE(Logged("finished reading HighScores!!\nGame.."));
  ASSERT_TRUE(ProcessGameChunks(g_GameImage));
  EXPECT_EQ(g_GameFileVersion, 700);
  EXPECT_EQ(g_HeaderRoomOrder, (std::vector<int32_t>{0}));
}

// DAFL has length 0, ABCD is unknown and OPTN is 144 zero bytes. The walk must skip the first,
// report failure for the second and still apply the third.
TEST_F(LoaderTest, ZeroLengthChunksAreSkippedAndUnknownOnesFailTheWalkButNotStopIt) {
  GameFileWriter w;
  WriteHeader(w, HeaderSpec());
  w.BeginChunk("DAFL");
  w.EndChunk();
  w.BeginChunk("ABCD");
  w.I32(7);
  w.EndChunk();
  w.BeginChunk("OPTN");
  w.Zeros(144);
  w.EndChunk();
  ASSERT_TRUE(Header(w.Finish()));
  // Set beforehand so that seeing it false proves the all-zero options chunk was applied.
  g_ShowCursor = true;
  EXPECT_FALSE(ProcessGameChunks(g_GameImage));
  EXPECT_TRUE(Logged("Process Chunk: DAFL   0\n"));
  char expected[64];
  // The unknown-chunk line prints the tag as the integer GameChunkTag gives, so the expected text
  // is built the same way.
  std::snprintf(expected, sizeof expected, "unknown Chunk ABCD:%d\n", static_cast<int32_t>(GameChunkTag("ABCD")));
  EXPECT_TRUE(Logged(expected));
  // The options chunk after the unknown one was still read.
  EXPECT_TRUE(Logged("Process Chunk: OPTN   144\n"));
  EXPECT_FALSE(g_ShowCursor);
}

// A variable reference is an instruction word followed by an operand. Before binding, the
// operand's low bits give the distance in bytes from this instruction to the next reference.
// "speed_x" has a count of 3: starts[0] goes 16 bytes to the third instruction, and the patched
// operand there reaches entry 1.
TEST_F(LoaderTest, VariableChainsAreBoundKeepingTheTopOperandBits) {
  GameFileWriter w;
  WriteHeader(w, HeaderSpec());
  std::vector<uint32_t> starts;
  // Entry 0: two reads of "speed_x" (the second 16 bytes after the first),
  // one of "unused" that has no references; entry 1: another "speed_x".
  WriteCode(w, {{PushVar(-1), 0xA0000000u | 16u, PushVar(-1), 0x20000000u, PushVar(-1), 0x80000000u | 0x1234u},
                {PushVar(-5), 0xE0000000u}},
            &starts);
  // Chain: entry0+0 -> entry0+8? No: +16 lands on the third instruction;
  // its operand's distance then points into entry 1.
  uint32_t third = starts[0] + 16;
  // The distance is masked to the id bits so the 0x80000000 top bits stay untouched.
  w.PatchU32(third + 4, 0x80000000u | ((starts[1] - third) & kVarRefIdMask));
  w.BeginChunk("VARI");
  WriteRef(w, "speed_x", 3, starts[0]);
  WriteRef(w, "unused", 0, starts[0] + 8);
  w.EndChunk();
  ASSERT_TRUE(Header(w.Finish()));

  // Names that are not built-ins get ids from 100000 up.
  int32_t id = Code_Variable_Find("speed_x");
  ASSERT_GE(id, 100000);
  // Binding replaces only the distance bits with the id. The top bits 0xA, 0x8 and 0xE of each
  // operand are kept.
  EXPECT_EQ(ReadWord(g_GameImage, starts[0] + 4), 0xA0000000u | static_cast<uint32_t>(id));
  EXPECT_EQ(ReadWord(g_GameImage, third + 4), 0x80000000u | static_cast<uint32_t>(id));
  EXPECT_EQ(ReadWord(g_GameImage, starts[1] + 4), 0xE0000000u | static_cast<uint32_t>(id));
  // The middle reference belongs to no walked chain and stays as it was.
  EXPECT_EQ(ReadWord(g_GameImage, starts[0] + 12), 0x20000000u);
  EXPECT_GE(Code_Variable_Find("unused"), 100000);

  // The code objects see the bound words in place.
  CCode code(0, false);
  ASSERT_NE(code.code, nullptr);
  EXPECT_EQ(code.code->data[1], 0xA0000000u | static_cast<uint32_t>(id));
  EXPECT_EQ(code.code->size, 24);
  EXPECT_EQ(code.code->address, starts[0]);
}

// A built-in name binds to its Variable_BuiltIn_Find row instead of an id of 100000 or more.
TEST_F(LoaderTest, BuiltInVariableNamesBindToTheirRegistryRow) {
  GameFileWriter w;
  WriteHeader(w, HeaderSpec());
  std::vector<uint32_t> starts;
  WriteCode(w, {{PushVar(-1), 0x80000000u}}, &starts);
  w.BeginChunk("VARI");
  WriteRef(w, "x", 1, starts[0]);
  w.EndChunk();
  ASSERT_TRUE(Header(w.Finish()));
  int32_t row = Variable_BuiltIn_Find("x");
  ASSERT_GE(row, 0);
  EXPECT_EQ(ReadWord(g_GameImage, starts[0] + 4), 0x80000000u | static_cast<uint32_t>(row));
}

// Function operands hold a plain distance. "ds_map_create" has a count of 2, going from starts[0]
// 8 bytes to the second call. "scr_second" has one reference at +16, and SCPT is written before
// FUNC so the script is known there.
TEST_F(LoaderTest, FunctionChainsBindToBuiltInsAndToScriptsLoadedBefore) {
  GameFileWriter w;
  WriteHeader(w, HeaderSpec());
  std::vector<uint32_t> starts;
  WriteCode(w, {{CallWord(0), 8u, CallWord(1), 0u, CallWord(2), 0u}}, &starts);
  w.BeginChunk("SCPT");
  w.I32(2);
  int s0 = w.NewLabel(), s1 = w.NewLabel();
  w.Offset(s0);
  w.Offset(s1);
  w.Place(s0);
  w.Name("scr_first");
  w.I32(0);
  w.Place(s1);
  w.Name("scr_second");
  w.I32(0);
  w.EndChunk();
  w.BeginChunk("FUNC");
  WriteRef(w, "ds_map_create", 2, starts[0]);
  WriteRef(w, "scr_second", 1, starts[0] + 16);
  w.EndChunk();
  ASSERT_TRUE(BothPasses(w.Finish()));
  int32_t row = -1;
  ASSERT_TRUE(Code_Function_Find("ds_map_create", &row));
  ASSERT_LT(row, SCRIPT_ID_BASE);
  // Unlike variable operands, a function operand is replaced whole by the row.
  EXPECT_EQ(ReadWord(g_GameImage, starts[0] + 4), static_cast<uint32_t>(row));
  EXPECT_EQ(ReadWord(g_GameImage, starts[0] + 12), static_cast<uint32_t>(row));
  // Scripts bind to SCRIPT_ID_BASE plus their SCPT index, so 1 for the second script.
  EXPECT_EQ(ReadWord(g_GameImage, starts[0] + 20), static_cast<uint32_t>(SCRIPT_ID_BASE + 1));
}

// The string table holds two entries. Indices 0 and 1 must load, while 2 and -1 (0xFFFFFFFF as an
// operand) must fail the passes.
TEST_F(LoaderTest, StringOperandsMustNameAnEntryOfTheStringTable) {
  for (int32_t index : {0, 1, 2, -1}) {
    SCOPED_TRACE(index);
    // Each iteration loads a fresh image into a reset loader.
    Loader_Reset();
    GameFileWriter w;
    WriteHeader(w, HeaderSpec());
    w.TableString("hello");
    w.TableString("world");
    std::vector<uint32_t> starts;
    WriteCode(w, {{PushString(), static_cast<uint32_t>(index)}}, &starts);
    bool ok = BothPasses(w.Finish());
    EXPECT_EQ(ok, index == 0 || index == 1);
    if (ok) {
      CCode code(0, false);
      bool valid = false;
      // The code object's string table turns the operand index back into the table's text.
      EXPECT_STREQ(code.code->strings->Get(index, &valid), index == 0 ? "hello" : "world");
    }
  }
}

// Debug data comes from a separate image: DBGI holds per-code line records and SCPT holds source
// texts. It is loaded before the game image so that the code objects find it.
TEST_F(LoaderTest, DebugSideFileGivesCodeItsLinesAndSource) {
  GameFileWriter d;
  d.BeginChunk("DBGI");
  d.I32(2);
  int rec = d.NewLabel();
  d.Offset(rec);
  // A zero offset leaves the second code index without line records.
  d.I32(0);  // the second code index has no lines
  d.Place(rec);
  d.I32(2);
  d.I32(0);
  d.I32(0);
  d.I32(8);
  d.I32(7);
  d.EndChunk();
  d.BeginChunk("SCPT");
  d.I32(1);
  int src = d.NewLabel();
  d.Offset(src);
  d.Place(src);
  d.Name("a = 1;\nb = 2;");
  d.EndChunk();
  g_DebugImage.Assign(d.Finish());
  ASSERT_TRUE(LoadDebugInfo(g_DebugImage));

  GameFileWriter w;
  WriteHeader(w, HeaderSpec());
  std::vector<uint32_t> starts;
  WriteCode(w, {{0u, 0u, 0u, 0u}, {0u}}, &starts);
  ASSERT_TRUE(Header(w.Finish()));
  CCode first(0, false);
  ASSERT_NE(first.debugInfo, nullptr);
  EXPECT_EQ(first.debugInfo->size, 16);
  EXPECT_STREQ(first.text, "a = 1;\nb = 2;");
  const VMDebugInfo* line = VM_FindDebugInfo(first.debugInfo, 12);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(VM_GetSourceLine(line, first.sourceText), 1);
  CCode second(1, false);
  EXPECT_EQ(second.debugInfo, nullptr);
  EXPECT_STREQ(second.text, "");
}

// A debug image with a bad record is dropped with a console line while the load still reports
// success, and nothing of it is kept.
TEST_F(LoaderTest, MalformedDebugSideFileIsDropped) {
  GameFileWriter d;
  d.BeginChunk("SCPT");
  d.I32(1);
  d.U32(0x7FFFFFF0u);  // a record outside the file
  d.EndChunk();
  g_DebugImage.Assign(d.Finish());
  EXPECT_TRUE(LoadDebugInfo(g_DebugImage));
  EXPECT_TRUE(Logged("Bad debug file: ignored\n"));
  EXPECT_TRUE(g_DebugSourceTable.empty());
}

// Two page entries name textures 0 and 5, but only one image exists. Index 0 becomes the created
// texture's id, while 5 is kept as written and logged.
TEST_F(LoaderTest, TexturePageIndicesOutsideTheImagesAreLoggedAndKept) {
  GameFileWriter w;
  WriteHeader(w, HeaderSpec());
  w.BeginChunk("TPAG");
  w.I32(2);
  int e0 = w.NewLabel(), e1 = w.NewLabel();
  w.Offset(e0);
  w.Offset(e1);
  w.Place(e0);
  w.Zeros(20);
  w.I16(0);
  w.I16(0);
  w.Place(e1);
  w.Zeros(20);
  w.I16(5);
  w.I16(0);
  w.EndChunk();
  w.BeginChunk("TXTR");
  w.I32(1);
  int t0 = w.NewLabel();
  w.Offset(t0);
  w.Place(t0);
  w.U32(1);
  int data = w.NewLabel();
  w.Offset(data);
  w.Place(data);
  w.Bytes("\x89PNG", 4);
  w.EndChunk();
  ASSERT_TRUE(BothPasses(w.Finish()));
  ASSERT_EQ(g_TextureIds.size(), 1u);
  ASSERT_EQ(TPage_FileCount(), 2);
  EXPECT_EQ(TPage_Get(0)->texture, static_cast<int16_t>(g_TextureIds[0]));
  EXPECT_EQ(TPage_Get(1)->texture, 5);
  EXPECT_TRUE(Logged("what!!!!\n"));
}

// Images that are wrong in one place each.  Every one must fail its pass
// with a console line naming the problem, never crash or hang.
struct BrokenCase {
  // Shown by SCOPED_TRACE.
  const char* name;
  std::function<std::vector<uint8_t>()> build;
  // Which pass must return false: the header pass if true, otherwise the chunk pass after a
  // successful header pass.
  bool failsInHeaderPass;
  // Substring that must appear in the captured console.
  const char* logged;
};

// A game with one CODE entry. `after` appends more chunks and gets the file offset of that entry's
// first word.
std::vector<uint8_t> WithCode(const std::vector<uint32_t>& words,
                              const std::function<void(GameFileWriter&, uint32_t)>& after) {
  GameFileWriter w;
  WriteHeader(w, HeaderSpec());
  std::vector<uint32_t> starts;
  WriteCode(w, {words}, &starts);
  after(w, starts[0]);
  return w.Finish();
}

const BrokenCase kBroken[] = {
    {"not a container", [] { return std::vector<uint8_t>{'R', 'I', 'F', 'F', 0, 0, 0, 0}; }, true,
     "does not start with FORM"},
    {"empty file", [] { return std::vector<uint8_t>(); }, true, "does not start with FORM"},
    {"FORM length off by one",
     [] {
       // Byte 4 is the low byte of the FORM length, so the stated length exceeds the data by one.
       auto bytes = MinimalGame();
       bytes[4]++;
       return bytes;
     },
     true, "FORM length does not match"},
    {"chunk runs past the end",
     [] {
       auto bytes = MinimalGame();
       // The header chunk's length field follows FORM's eight bytes and the chunk's tag.
       bytes[12] = 0xFF;  // the header chunk's length
       bytes[13] = 0xFF;
       return bytes;
     },
     true, "runs past the end of the file"},
    {"truncated chunk header",
     [] {
       auto bytes = MinimalGame();
       // The FORM length grows with the four bytes, so the container matches but holds a chunk tag
       // with no length.
       for (int i = 0; i < 4; i++) bytes.push_back('X');
       bytes[4] += 4;
       return bytes;
     },
     true, "runs past the end of the file"},
    {"no header chunk",
     [] {
       GameFileWriter w;
       w.BeginChunk("OPTN");
       w.Zeros(144);
       w.EndChunk();
       return w.Finish();
     },
     true, "no header chunk"},
    {"empty room order",
     [] {
       HeaderSpec spec;
       spec.rooms = {};
       return MinimalGame(spec);
     },
     true, "room order is empty"},
    {"header too short",
     [] {
       // A version 8 header with only 32 bytes of data.
       GameFileWriter w;
       w.BeginChunk("GEN8");
       w.U8(0);
       w.U8(8);
       w.Zeros(30);
       w.EndChunk();
       return w.Finish();
     },
     true, "header chunk is too short"},
    {"game name outside the file",
     [] {
       auto bytes = MinimalGame();
       // Chunk data starts at byte 16, and byte 40 of the header holds the game name's offset. Its
       // top byte set to 0x7F points far past the file.
       uint32_t field = 16 + 40;
       bytes[field + 3] = 0x7F;
       return bytes;
     },
     true, "outside the file"},
    {"code offset list longer than its chunk",
     [] {
       GameFileWriter w;
       WriteHeader(w, HeaderSpec());
       w.BeginChunk("CODE");
       // Claims 1000 offsets but holds one word.
       w.I32(1000);
       w.I32(0);
       w.EndChunk();
       return w.Finish();
     },
     true, "CODE offset list is malformed"},
    {"code longer than the file",
     [] {
       // The word before the first code word is the entry's byte length; 0x10000 cannot fit the
       // file.
       return WithCode({0u}, [](GameFileWriter& w, uint32_t start) { w.PatchU32(start - 4, 0x10000); });
     },
     true, "does not fit the file"},
    {"unterminated string",
     [] {
       // A string chunk at the very end whose one entry has no zero byte.
       auto bytes = MinimalGame();
       // Points at the entry's length word, after the STRG chunk header and the count and offset
       // words. The four characters that follow fill the chunk with no zero byte.
       uint32_t entry = static_cast<uint32_t>(bytes.size()) + 8 + 8;
       const uint32_t words[] = {GameChunkTag("STRG"), 16, 1, entry, 4};
       for (uint32_t word : words)
         for (int i = 0; i < 4; i++) bytes.push_back(static_cast<uint8_t>(word >> (8 * i)));
       for (char c : {'a', 'b', 'c', 'd'}) bytes.push_back(static_cast<uint8_t>(c));
       // The container length is patched to cover the appended chunk.
       uint32_t length = static_cast<uint32_t>(bytes.size()) - 8;
       for (int i = 0; i < 4; i++) bytes[4 + static_cast<size_t>(i)] = static_cast<uint8_t>(length >> (8 * i));
       return bytes;
     },
     true, "not terminated"},
    {"variable chunk not a multiple of 12",
     [] {
       return WithCode({PushVar(-1), 0x80000000u}, [](GameFileWriter& w, uint32_t start) {
         w.BeginChunk("VARI");
         WriteRef(w, "a", 1, start);
         // Four extra bytes make the chunk 16 bytes long.
         w.I32(0);
         w.EndChunk();
       });
     },
     true, "not a multiple of 12"},
    {"variable chain leaves the bytecode",
     [] {
       // A distance of 64 leads far past the two-word code while a second reference is still
       // expected.
       return WithCode({PushVar(-1), 0x80000000u | 64u}, [](GameFileWriter& w, uint32_t start) {
         w.BeginChunk("VARI");
         WriteRef(w, "a", 2, start);
         w.EndChunk();
       });
     },
     true, "leave the bytecode or loop"},
    {"variable chain loops on itself",
     [] {
       return WithCode({PushVar(-1), 0x80000000u}, [](GameFileWriter& w, uint32_t start) {
         w.BeginChunk("VARI");
         // A distance of 0 points back to the same word, and the huge count keeps the walk going.
         WriteRef(w, "a", 0x7FFFFFFF, start);
         w.EndChunk();
       });
     },
     true, "leave the bytecode or loop"},
    {"variable chain starts outside the code",
     [] {
       return WithCode({PushVar(-1), 0x80000000u}, [](GameFileWriter& w, uint32_t start) {
         w.BeginChunk("VARI");
         // Offset 8 lies in the header chunk, not in any code.
         WriteRef(w, "a", 1, 8);
         w.EndChunk();
       });
     },
     true, "leave the bytecode or loop"},
    {"variable with an empty name",
     [] {
       return WithCode({PushVar(-1), 0x80000000u}, [](GameFileWriter& w, uint32_t start) {
         w.BeginChunk("VARI");
         WriteRef(w, "", 1, start);
         w.EndChunk();
       });
     },
     true, "Unable to find variable"},
    {"unknown function",
     [] {
       return WithCode({CallWord(0), 0u}, [](GameFileWriter& w, uint32_t start) {
         w.BeginChunk("FUNC");
         WriteRef(w, "no_such_function", 1, start);
         w.EndChunk();
       });
     },
     false, "Error on load\nUnable to find function no_such_function\n"},
    {"function chain crosses a variable chain",
     [] {
       // Both chains start at the same word. The failure comes from the chunk pass, after the
       // header pass has succeeded.
       return WithCode({PushVar(-1), 0x80000000u}, [](GameFileWriter& w, uint32_t start) {
         w.BeginChunk("VARI");
         WriteRef(w, "a", 1, start);
         w.EndChunk();
         w.BeginChunk("FUNC");
         WriteRef(w, "ds_map_create", 1, start);
         w.EndChunk();
       });
     },
     false, "leave the bytecode or loop"},
    {"operand runs past the end of its code",
     [] { return WithCode({PushString()}, [](GameFileWriter&, uint32_t) {}); }, false, "runs past the end"},
    {"script record outside the file",
     [] {
       GameFileWriter w;
       WriteHeader(w, HeaderSpec());
       w.BeginChunk("SCPT");
       w.I32(1);
       // The only script record offset lies outside the file.
       w.U32(0x7FFFFF00u);
       w.EndChunk();
       return w.Finish();
     },
     false, "offset list of chunk SCPT is malformed"},
    {"options chunk too short",
     [] {
       GameFileWriter w;
       WriteHeader(w, HeaderSpec());
       w.BeginChunk("OPTN");
       // Well short of the 144 bytes that load elsewhere.
       w.Zeros(40);
       w.EndChunk();
       return w.Finish();
     },
     false, "OPTN chunk is too short"},
    {"options constants run past the chunk",
     [] {
       GameFileWriter w;
       WriteHeader(w, HeaderSpec());
       w.BeginChunk("OPTN");
       w.Zeros(140);
       // A count of three constants with no constant data after it.
       w.I32(3);
       w.EndChunk();
       return w.Finish();
     },
     false, "constants do not fit"},
};

TEST_F(LoaderTest, MalformedImagesFailWithALineNamingTheProblem) {
  for (const BrokenCase& c : kBroken) {
    SCOPED_TRACE(c.name);
    // State and capture are reset so that each case's log and result stand alone.
    Loader_Reset();
    Error_Reset();
    Code_Function_Free();
    capture.Clear();
    bool header = Header(c.build());
    if (c.failsInHeaderPass) {
      EXPECT_FALSE(header);
    } else {
      // A header failure here would hide the chunk-pass check, so the log is printed.
      ASSERT_TRUE(header) << capture.Text();
      EXPECT_FALSE(ProcessGameChunks(g_GameImage));
    }
    EXPECT_TRUE(Logged(c.logged)) << capture.Text();
  }
}

// An unbound function name makes the chunk pass fail. It must also set the fatal report flags and
// log the report prefixed with "ERROR!!! :: ".
TEST_F(LoaderTest, UnboundNamesShowTheFatalReport) {
  auto bytes = WithCode({CallWord(0), 0u}, [](GameFileWriter& w, uint32_t start) {
    w.BeginChunk("FUNC");
    WriteRef(w, "missing_fn", 1, start);
    w.EndChunk();
  });
  ASSERT_TRUE(Header(bytes));
  EXPECT_FALSE(ProcessGameChunks(g_GameImage));
  EXPECT_TRUE(g_LoadFatalShown);
  EXPECT_TRUE(Logged("ERROR!!! :: Error on load\nUnable to find function missing_fn\n"));
  EXPECT_EQ(g_FatalErrorPending, 1);
}

}  // namespace
