// Records that declare far more than they hold: a count, a size or a list
// length read from the file that would drive a loop or an allocation.  Each
// image is a few hundred bytes; each record must be refused as bad game
// data, or load with what its bytes really hold, without the work the
// number asks for.  Every case is tried with counts that overflow 32-bit
// byte sizes in different ways (x4 and x8 wrap to small numbers).
#include <functional>

#include "LoaderFixture.h"
#include "Path/Path_Class.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"

namespace {

using Chunks = std::function<void(GameFileWriter&, int32_t)>;

// The header, then the chunks the case writes with its huge number.
std::vector<uint8_t> Game(const Chunks& chunks, int32_t huge) {
  GameFileWriter w;
  WriteHeader(w, HeaderSpec());
  chunks(w, huge);
  return w.Finish();
}

// A one-entry offset list whose record starts right after it.
void OneRecord(GameFileWriter& w) {
  std::vector<int> list = w.OffsetList(1);
  w.Place(list[0]);
}

// A SPRT chunk with one record: size, frame count (no page entries follow)
// and mask count, then `maskBytes` bytes of mask.
void Sprite(GameFileWriter& w, int32_t width, int32_t height, int32_t frames, int32_t masks, size_t maskBytes) {
  w.BeginChunk("SPRT");
  OneRecord(w);
  w.Name("spr_hostile");
  // width, height, box, transparent, smooth, preload, box mode, precise,
  // origin, frames.
  for (int32_t v : {width, height, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, frames}) w.I32(v);
  w.I32(masks);
  w.Zeros(maskBytes);
  w.EndChunk();
}

// An OBJT chunk with one object of data version 8: physics points, event
// types and, when there is one type, the length of its event list.
void Object(GameFileWriter& w, int32_t points, int32_t types, int32_t events) {
  w.BeginChunk("OBJT");
  OneRecord(w);
  w.Name("obj_hostile");
  for (int32_t v : {-1, 1, 0, 0, 0, -1, -1}) w.I32(v);  // sprite .. mask
  for (int32_t v : {0, 0, 0, 0, 0, 0, 0, 0, points}) w.I32(v);
  w.I32(types);
  if (types == 1) {
    int list = w.NewLabel();
    w.Offset(list);
    w.Place(list);
    w.I32(events);
    w.I32(0);
  }
  w.EndChunk();
}

// An EXTN chunk with one package of one file of one function, the three
// counts given.
void Extension(GameFileWriter& w, int32_t files, int32_t functions, int32_t arguments) {
  w.BeginChunk("EXTN");
  OneRecord(w);
  w.Name("folder");
  w.Name("package");
  w.I32(files);
  int file = w.NewLabel();
  w.Offset(file);
  w.Place(file);
  w.Name("lib.so");
  w.Name("");
  w.Name("");
  w.I32(1);
  w.I32(functions);
  int function = w.NewLabel();
  w.Offset(function);
  w.Place(function);
  w.Name("ext_fn");
  for (int32_t v : {1, 0, 0}) w.I32(v);
  w.Name("ext_fn");
  w.I32(arguments);
  w.I32(0);
  w.EndChunk();
}

// A ROOM chunk with one room of data version 8 whose instance or tile list
// declares `count` records (one is there).
void Room(GameFileWriter& w, bool tiles, int32_t count) {
  w.BeginChunk("ROOM");
  OneRecord(w);
  w.Name("room_hostile");
  w.Name("");
  for (int32_t v : {640, 480, 30, 0, 0xC0C0C0, 1, 0, 0, 0, 0}) w.I32(v);
  int list = w.NewLabel();
  if (tiles) w.I32(0);
  w.Offset(list);
  if (!tiles) w.I32(0);
  w.Zeros(32);  // physics
  w.Place(list);
  w.I32(count);
  int record = w.NewLabel();
  w.Offset(record);
  w.Place(record);
  w.Zeros(48);
  w.EndChunk();
}

// A variable or function reference chain of `count` references starting at
// an instruction whose operand says "the next one is here again".
void Chain(GameFileWriter& w, const char* tag, const char* name, uint32_t word, int32_t count) {
  std::vector<uint32_t> starts;
  WriteCode(w, {{word, tag[0] == 'V' ? 0x80000000u : 0u}}, &starts);
  w.BeginChunk(tag);
  WriteRef(w, name, count, starts[0]);
  w.EndChunk();
}

struct HostileCase {
  const char* what;
  Chunks chunks;
  // The console line of the refusal; null when the record loads.
  const char* refused;
  // For a record that loads: what it holds.
  std::function<void()> check = nullptr;
};

const HostileCase kCases[] = {
    {"sprite mask of zero width and a huge height",
     [](GameFileWriter& w, int32_t n) { Sprite(w, 0, n, 0, 1, 0); }, nullptr,
     [] {
       const CSprite* s = Sprite_Get(0);
       ASSERT_NE(s, nullptr);
       ASSERT_EQ(s->masks.size(), 1u);
       EXPECT_EQ(s->masks[0].size, 0);
       EXPECT_TRUE(s->masks[0].bytes.empty());
       EXPECT_EQ(s->width, 0);
     }},
    {"sprite mask of a huge width and zero height",
     [](GameFileWriter& w, int32_t n) { Sprite(w, n, 0, 0, 1, 0); }, nullptr,
     [] {
       const CSprite* s = Sprite_Get(0);
       ASSERT_NE(s, nullptr);
       ASSERT_EQ(s->masks.size(), 1u);
       EXPECT_TRUE(s->masks[0].bytes.empty());
     }},
    {"sprite mask one pixel wide and huge", [](GameFileWriter& w, int32_t n) { Sprite(w, 1, n, 0, 1, 8); },
     "collision masks do not fit"},
    {"sprite mask count", [](GameFileWriter& w, int32_t n) { Sprite(w, 1, 1, 0, n, 8); },
     "collision masks do not fit"},
    {"sprite frame count", [](GameFileWriter& w, int32_t n) { Sprite(w, 1, 1, n, 0, 8); },
     "page-entry offsets lie outside the file"},
    {"sprite list", [](GameFileWriter& w, int32_t n) {
       w.BeginChunk("SPRT");
       w.I32(n);
       w.EndChunk();
     },
     "the offset list of chunk SPRT is malformed"},
    {"path points",
     [](GameFileWriter& w, int32_t n) {
       w.BeginChunk("PATH");
       OneRecord(w);
       w.Name("path_hostile");
       for (int32_t v : {1, 1, 8, n}) w.I32(v);
       w.Zeros(12);
       w.EndChunk();
     },
     "path 0: the record or its points lie outside the file"},
    {"timeline moments",
     [](GameFileWriter& w, int32_t n) {
       w.BeginChunk("TMLN");
       OneRecord(w);
       w.Name("tl_hostile");
       w.I32(n);
       w.Zeros(8);
       w.EndChunk();
     },
     "a timeline record lies outside the file"},
    {"font glyphs",
     [](GameFileWriter& w, int32_t n) {
       w.BeginChunk("FONT");
       OneRecord(w);
       w.Name("fnt_hostile");
       w.Name("Sans");
       for (int32_t v : {12, 0, 0, 32, 127, 0, 0, 0, n}) w.I32(v);
       w.Zeros(512);  // the code page ends the chunk
       w.EndChunk();
     },
     "font 0: the record or one of its glyphs lies outside the file"},
    {"object physics points", [](GameFileWriter& w, int32_t n) { Object(w, n, 0, 0); },
     "OBJT: object 0 has a bad physics point count"},
    {"object event types", [](GameFileWriter& w, int32_t n) { Object(w, 0, n, 0); },
     "OBJT: object 0 has a bad event table"},
    {"object events of one type", [](GameFileWriter& w, int32_t n) { Object(w, 0, 1, n); },
     "OBJT: object 0 has a bad event list for type 0"},
    {"room instances", [](GameFileWriter& w, int32_t n) { Room(w, false, n); },
     "room room_hostile: the instance list is malformed"},
    {"room tiles", [](GameFileWriter& w, int32_t n) { Room(w, true, n); },
     "room room_hostile: the tile list is malformed"},
    {"extension files", [](GameFileWriter& w, int32_t n) { Extension(w, n, 1, 0); },
     "extension package 0 is malformed"},
    {"extension functions", [](GameFileWriter& w, int32_t n) { Extension(w, 1, n, 0); },
     "extension package 0 is malformed"},
    {"extension function arguments", [](GameFileWriter& w, int32_t n) { Extension(w, 1, 1, n); },
     "extension package 0 is malformed"},
    {"option constants",
     [](GameFileWriter& w, int32_t n) {
       w.BeginChunk("OPTN");
       w.Zeros(140);
       w.I32(n);
       w.Zeros(8);
       w.EndChunk();
     },
     "constants do not fit the chunk"},
    {"texture page entries",
     [](GameFileWriter& w, int32_t n) {
       w.BeginChunk("TPAG");
       w.I32(n);
       w.I32(0);
       w.EndChunk();
     },
     "the TPAG chunk is malformed"},
    {"texture images",
     [](GameFileWriter& w, int32_t n) {
       w.BeginChunk("TXTR");
       w.I32(n);
       w.I32(0);
       w.EndChunk();
     },
     "the TXTR offset list is malformed"},
    {"wave length",
     [](GameFileWriter& w, int32_t n) {
       w.BeginChunk("AUDO");
       OneRecord(w);
       w.I32(n);
       w.Zeros(8);
       w.EndChunk();
     },
     "wave 0 of the AUDO chunk lies outside the file"},
    {"string table",
     [](GameFileWriter& w, int32_t n) {
       w.BeginChunk("STRG");
       w.I32(n);
       w.EndChunk();
     },
     "the STRG offset list is malformed"},
    {"bytecode length",
     [](GameFileWriter& w, int32_t n) {
       w.BeginChunk("CODE");
       OneRecord(w);
       w.Name("code_hostile");
       w.I32(n & ~3);
       w.Zeros(8);
       w.EndChunk();
     },
     "that does not fit the file"},
    {"variable references", [](GameFileWriter& w, int32_t n) { Chain(w, "VARI", "a", PushVar(-1), n); },
     "the references of variable a leave the bytecode or loop"},
    {"function references", [](GameFileWriter& w, int32_t n) { Chain(w, "FUNC", "ds_map_create", CallWord(0), n); },
     "the references of function ds_map_create leave the bytecode or loop"},
};

class HostileCounts : public LoaderTest {
 protected:
  void TearDown() override {
    Sprite_DeleteAll();
    Path_FreeAll();
    LoaderTest::TearDown();
  }
};

TEST_F(HostileCounts, RecordsDeclaringMoreThanTheyHoldAreRefusedOrLoadWhatTheyHold) {
  for (const HostileCase& c : kCases) {
    for (int32_t huge : {INT32_MAX, 0x40000000, 0x20000001}) {
      SCOPED_TRACE(std::string(c.what) + " " + std::to_string(huge));
      Loader_Reset();
      Error_Reset();
      Code_Function_Free();
      capture.Clear();
      const bool loaded = BothPasses(Game(c.chunks, huge));
      if (c.refused != nullptr) {
        EXPECT_FALSE(loaded);
        EXPECT_TRUE(Logged(c.refused)) << capture.Text();
      } else {
        ASSERT_TRUE(loaded) << capture.Text();
        c.check();
      }
    }
  }
}

}  // namespace
