// The high-score table, hiscore.dat and the highscore_* built-ins.
#include "Function/Function_HighScore.h"

#include <cstdio>
#include <cstring>

#include "Font/Graphics_Text.h"
#include "Function/Function_Args.h"
#include "Function/Function_Services.h"
#include "Graphics/Graphics_Services.h"
#include "IO/IO_Main.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Run/Run_Global.h"
#include "Support/Linux/LoadSave.h"

// Place 1 is index 0; HighScore_Add keeps scores in descending order.
HighScoreEntry g_HighScores[kHighScorePlaces];
HighScoreSettings g_HighScoreSettings;

namespace {

constexpr const char* kFileName = "hiscore.dat";
constexpr char kMagic[4] = {'H', 'I', 'S', 'C'};

// The default text operations; HighScore_SetTextOps swaps s_Text and can restore these.
const HighScoreTextOps kGraphicsText = {GR_Text_Draw, GR_Text_Width};
HighScoreTextOps s_Text = kGraphicsText;

// The console shows where blocks lie as 32-bit numbers.
unsigned Address(const void* p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)); }
// An empty name prints as address 0.
unsigned NameAddress(const std::string& name) { return name.empty() ? 0u : Address(name.c_str()); }

// Little-endian: bytes 10 27 00 00 in hex read as 0x2710, which is 10000.
int32_t ReadInt32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// The low byte is written first, matching ReadInt32.
void WriteInt32(std::string& out, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((u >> shift) & 0xFF);
}

// A name as the file holds it: at most kHighScoreMaxName bytes, cut before
// a character that would not fit whole.
std::string StoredName(const std::string& name) {
  // For a longer name n starts at the first byte left out and moves back over UTF-8 continuation
  // bytes (10xxxxxx). If the limit falls on the second byte of a two-byte character, n moves back
  // one and the whole character is dropped.
  if (name.size() <= static_cast<size_t>(kHighScoreMaxName)) return name;
  size_t n = kHighScoreMaxName;
  while (n > 0 && (static_cast<uint8_t>(name[n]) & 0xC0) == 0x80) --n;
  return name.substr(0, n);
}

// A null text stores "".
void SetText(std::string& setting, const char* text) { setting = text != nullptr ? text : ""; }

}  // namespace

void HighScore_Clear() {
  for (HighScoreEntry& e : g_HighScores) {
    // Each name becomes the nobody text set at the time of the call; changing that text later does
    // not touch the table.
    e.name = g_HighScoreSettings.nobody;
    e.score = 0;
  }
}

void HighScore_Init() { HighScore_Clear(); }

void HighScore_Add(const char* name, int32_t score) {
  int32_t place = 0;
  while (place < kHighScorePlaces && g_HighScores[place].score >= score) ++place;
  // A score that beats no place is dropped.
  if (place == kHighScorePlaces) return;
  // Entries from place down move one slot lower, and the last entry is lost.
  for (int32_t i = kHighScorePlaces - 1; i > place; --i) g_HighScores[i] = std::move(g_HighScores[i - 1]);
  g_HighScores[place].name = name != nullptr ? name : "";
  g_HighScores[place].score = score;
}

int32_t HighScore_GetScore(int32_t place) {
  if (place < 1 || place > kHighScorePlaces) return 0;
  // Places are 1-based; out of range answers 0.
  return g_HighScores[place - 1].score;
}

const char* HighScore_GetName(int32_t place) {
  if (place < 1 || place > kHighScorePlaces) return nullptr;
  const std::string& name = g_HighScores[place - 1].name;
  // Out of range or an empty name gives null.
  return name.empty() ? nullptr : name.c_str();
}

void HighScore_Show() {}

// --- hiscore.dat -------------------------------------------------------------------

// Every entry is written with its score, also one whose name is absent.
std::string HighScore_Encode() {
  // Layout: the four magic bytes, a total-length field, then for each entry a name length, the
  // name bytes and the score, all 32-bit little-endian.
  std::string out(kMagic, sizeof kMagic);
  // A placeholder; the total length is known only after every entry is written.
  WriteInt32(out, 0);
  for (const HighScoreEntry& e : g_HighScores) {
    const std::string name = StoredName(e.name);
    WriteInt32(out, static_cast<int32_t>(name.size()));
    out += name;
    WriteInt32(out, e.score);
  }
  const int32_t length = static_cast<int32_t>(out.size());
  std::string lengthBytes;
  WriteInt32(lengthBytes, length);
  // Bytes 4 to 7 get the real total length, the whole encoding included.
  out.replace(4, 4, lengthBytes);
  return out;
}

// Entries are read in place order; the first one that is not whole in the
// data (or has a length above 256) ends the reading, and it and the later
// entries keep what they held.
void HighScore_Decode(const uint8_t* data, int32_t size) {
  // Null data, fewer than 8 bytes or a wrong magic change nothing.
  if (data == nullptr || size < 8 || std::memcmp(data, kMagic, sizeof kMagic) != 0) return;
  // Only a header length above size is refused; a smaller one is accepted and the entries are read
  // up to size.
  if (ReadInt32(data + 4) > size) return;
  const size_t end = static_cast<size_t>(size);
  size_t at = 8;
  for (HighScoreEntry& entry : g_HighScores) {
    g_DebugConsole->Output("Free previous name = %08x\n", NameAddress(entry.name));
    // at never passes end, because each entry moves it only after its bytes were checked, so the
    // subtractions cannot wrap.
    if (end - at < 4) break;
    const int32_t length = ReadInt32(data + at);
    if (length < 0 || length > kHighScoreMaxName) break;
    const size_t n = static_cast<size_t>(length);
    // After the 4 length bytes there must be n name bytes and 4 score bytes.
    if (end - at - 4 < n + 4) break;
    const char* bytes = reinterpret_cast<const char*>(data + at + 4);
    // strnlen stops at a zero byte, so a name with an embedded zero is cut there.
    std::string name(bytes, strnlen(bytes, n));
    if (length > 0) {
      g_DebugConsole->Output("Alloc new name = %d\n", length + 1);
      g_DebugConsole->Output("name is = %s\n", name.c_str());
    }
    entry.name = std::move(name);
    entry.score = ReadInt32(data + at + 4 + n);
    at += 8 + n;
  }
}

void HighScore_Load() {
  char path[1024];
  // The mapped path is only printed; the read itself goes through the save-file reader by name.
  LoadSave_SavePath(path, sizeof path, kFileName);
  g_DebugConsole->Output("filename = %s\n", path);
  g_DebugConsole->Output("Reading highscore file\n");
  int size = 0;
  void* data = LoadSave_ReadSaveFile(kFileName, &size);
  g_DebugConsole->Output("Finished reading highscore file = %08x\n", Address(data));
  // A failed read gives null data, which HighScore_Decode ignores, so the table keeps its entries.
  HighScore_Decode(static_cast<const uint8_t*>(data), size);
  g_DebugConsole->Output("finished reading HighScores!!\n");
  MemoryManager::Free(data);
}

void HighScore_Save() {
  const std::string bytes = HighScore_Encode();
  // The whole table is rewritten each time.
  LoadSave_WriteSaveFile(kFileName, bytes.data(), static_cast<int>(bytes.size()));
}

// --- Drawing -------------------------------------------------------------------------

HighScoreTextOps HighScore_SetTextOps(const HighScoreTextOps* ops) {
  HighScoreTextOps previous = s_Text;
  // Null restores the graphics text operations; the previous pair is returned so a caller can put
  // it back.
  s_Text = ops != nullptr ? *ops : kGraphicsText;
  return previous;
}

void HighScore_Draw(double x1, double y1, double x2, double y2) {
  const int32_t x = Value_RealToInt(x1), y = Value_RealToInt(y1);
  // The height is always a tenth of the box, rounded. For 0, 0 to 200, 300: w is 200, h is 30, and
  // rows start at y 0, 30, and so on.
  const int32_t w = Value_RealToInt(x2 - x1), h = Value_RealToInt((y2 - y1) / 10.0);
  for (int32_t i = 0; i < kHighScorePlaces; ++i) {
    const float row = static_cast<float>(y + i * h);
    s_Text.draw(static_cast<float>(x), row, HighScore_GetName(i + 1), -1, -1);
    char score[256];
    std::snprintf(score, sizeof score, "%d", g_HighScores[i].score);
    // Scores are right-aligned: each is drawn at x + w less its measured width.
    s_Text.draw(static_cast<float>(x + w - s_Text.width(score, -1, -1)), row, score, -1, -1);
  }
}

// --- Built-ins ---------------------------------------------------------------------

namespace {

void F_HighscoreShow(CValue&, CInstance*, CInstance*, int, CValue*) {
  HighScore_Show();
  // The input state is cleared after showing.
  IO_Clear();
}

void F_HighscoreSetBackground(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  g_HighScoreSettings.background = ArgInt(argc, args, 0);
}

void F_HighscoreSetBorder(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  // Stored as 1 or 0 by Value_RealIsTrue.
  g_HighScoreSettings.border = Value_RealIsTrue(ArgReal(argc, args, 0)) ? 1 : 0;
}

void F_HighscoreSetFont(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  // The font name and size are only stored.
  SetText(g_HighScoreSettings.fontName, ArgText(argc, args, 0));
  g_HighScoreSettings.fontSize = ArgInt(argc, args, 1);
  g_DebugConsole->Output("Function F_HighscoreSetFont has no implementation.\n\n");
}

void F_HighscoreSetStrings(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  SetText(g_HighScoreSettings.caption, ArgText(argc, args, 0));
  // The nobody text takes effect at the next HighScore_Clear.
  SetText(g_HighScoreSettings.nobody, ArgText(argc, args, 1));
  SetText(g_HighScoreSettings.escape, ArgText(argc, args, 2));
}

void F_HighscoreSetColors(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  g_HighScoreSettings.backColour = ArgInt(argc, args, 0);
  g_HighScoreSettings.colour1 = ArgInt(argc, args, 1);
  g_HighScoreSettings.colour2 = ArgInt(argc, args, 2);
}

void F_HighscoreShowExt(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  // Argument 0 is not read; arguments 1 to 6 set the same fields as the single setters.
  g_HighScoreSettings.background = ArgInt(argc, args, 1);
  g_HighScoreSettings.border = Value_RealIsTrue(ArgReal(argc, args, 2)) ? 1 : 0;
  g_HighScoreSettings.colour1 = ArgInt(argc, args, 3);
  g_HighScoreSettings.colour2 = ArgInt(argc, args, 4);
  SetText(g_HighScoreSettings.fontName, ArgText(argc, args, 5));
  g_HighScoreSettings.fontSize = ArgInt(argc, args, 6);
  HighScore_Show();
  IO_Clear();
}

void F_HighscoreClear(CValue&, CInstance*, CInstance*, int, CValue*) { HighScore_Clear(); }

void F_HighscoreAdd(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  // A non-string name passes null, which HighScore_Add stores as "".
  const char* name = ArgIsString(argc, args, 0) ? ArgText(argc, args, 0) : nullptr;
  HighScore_Add(name, ArgInt(argc, args, 1));
}

void F_HighscoreAddCurrent(CValue&, CInstance*, CInstance*, int, CValue*) {
  // The current score is always added under the name "DEFAULT".
  HighScore_Add("DEFAULT", g_Score);
  IO_Clear();
}

void F_HighscoreValue(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(static_cast<double>(HighScore_GetScore(ArgInt(argc, args, 0))));
}

void F_HighscoreName(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetString(HighScore_GetName(ArgInt(argc, args, 0)));
}

void F_DrawHighscore(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  HighScore_Draw(ArgReal(argc, args, 0), ArgReal(argc, args, 1), ArgReal(argc, args, 2), ArgReal(argc, args, 3));
}

}  // namespace

// Each built-in is registered with the argument count given here.
void HighScore_AddFunctions() {
  Code_Function_Add("highscore_show", F_HighscoreShow, 1);
  Code_Function_Add("highscore_set_background", F_HighscoreSetBackground, 1);
  Code_Function_Add("highscore_set_border", F_HighscoreSetBorder, 1);
  Code_Function_Add("highscore_set_font", F_HighscoreSetFont, 3);
  Code_Function_Add("highscore_set_strings", F_HighscoreSetStrings, 3);
  Code_Function_Add("highscore_set_colors", F_HighscoreSetColors, 3);
  Code_Function_Add("highscore_show_ext", F_HighscoreShowExt, 7);
  Code_Function_Add("highscore_clear", F_HighscoreClear, 0);
  Code_Function_Add("highscore_add", F_HighscoreAdd, 2);
  Code_Function_Add("highscore_add_current", F_HighscoreAddCurrent, 0);
  Code_Function_Add("highscore_value", F_HighscoreValue, 1);
  Code_Function_Add("highscore_name", F_HighscoreName, 1);
  Code_Function_Add("draw_highscore", F_DrawHighscore, 4);
}
