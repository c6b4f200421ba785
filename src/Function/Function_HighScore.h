// The high-score table: the ten best scores with a name each, filled with
// placeholders at start-up, read from "hiscore.dat" in the save area when
// the built-ins are registered, changed by the highscore_* built-ins, drawn
// by draw_highscore and written back at shutdown.  The high-score window of
// other platforms is not shown here: its settings are kept and the show
// call does nothing.
//
// hiscore.dat (little-endian): "HISC", the file's total length (int32),
// then the ten entries from place 1: name length n (int32), the name's n
// bytes without a terminator, the score (int32).  A length of 0 is an
// absent name.
#pragma once

#include <cstdint>
#include <string>

#include "Code/Code_Function.h"

constexpr int32_t kHighScorePlaces = 10;
// Longest name the file holds; longer names are cut when saved.
constexpr int32_t kHighScoreMaxName = 256;

struct HighScoreEntry {
  std::string name;  // empty: absent
  int32_t score = 0;
};
extern HighScoreEntry g_HighScores[kHighScorePlaces];

// The settings of the high-score window (only the nobody text is read, by
// the clearing).  An empty text is absent.
struct HighScoreSettings {
  std::string caption = "Top Ten Players";
  std::string nobody = "<nobody>";
  std::string escape = "press <Escape> to close";
  int32_t background = -1;
  uint8_t border = 1;
  int32_t backColour = 0xF0FBFF;
  int32_t colour1 = 255;
  int32_t colour2 = 0;
  std::string fontName = "Times New Roman";
  int32_t fontSize = 12;
};
extern HighScoreSettings g_HighScoreSettings;

// HighScore_Init, HighScore_Load and HighScore_Save are declared in
// Function/Function_Services.h.

// Every entry: the nobody text and score 0.
void HighScore_Clear();
// Enters the score before the first lower one (after equal ones); the tenth
// entry drops out.  A score no higher than the tenth changes nothing.  A
// null or empty name is absent.
void HighScore_Add(const char* name, int32_t score);
// Places 1 to 10; any other place answers 0 and null.
int32_t HighScore_GetScore(int32_t place);
const char* HighScore_GetName(int32_t place);  // null when absent
// The high-score window; nothing on this platform.
void HighScore_Show();

// The file's bytes for the table, and the table from a file's bytes (with
// the console lines of the load); a file that is short, foreign or damaged
// leaves the entries it does not hold whole as they were.
std::string HighScore_Encode();
void HighScore_Decode(const uint8_t* data, int32_t size);

// Draws the table into the rectangle: ten rows, names at the left, scores
// ending at the right edge.
void HighScore_Draw(double x1, double y1, double x2, double y2);
// The text operations the drawing uses: the graphics layer's by default.
struct HighScoreTextOps {
  void (*draw)(float x, float y, const char* text, int separation, int width);
  int (*width)(const char* text, int separation, int width);
};
// Installs other operations (null: the defaults); answers the previous.
HighScoreTextOps HighScore_SetTextOps(const HighScoreTextOps* ops);

// Registers the thirteen highscore_* and draw_highscore built-ins (the
// Interaction group calls it at their place in its order).
void HighScore_AddFunctions();
