/*
 * Tests the lexer and the number-literal converter with gtest. Lexer_Tokenize fills a TokenList,
 * and on failure reports the offset of the first character it cannot read. Each token has a kind,
 * its text and a position. The list always ends with an eTK_End token. The Kinds helper reduces a
 * list to its kinds without that end token, so each case can be written as one short vector.
 * Code_NumberValue is tested apart from the lexer, on the texts it accepts.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Code/Code_Lex.h"
#include "Code/Code_Phase.h"

namespace {

// Kinds of every token before the end token.
std::vector<int> Kinds(const char* text) {
  TokenList list;
  int32_t errorPosition = -1;
  // Every text given to Kinds is expected to tokenize. The failing texts are tested separately
  // with their positions.
  EXPECT_TRUE(Lexer_Tokenize(text, &list, &errorPosition)) << text;
  std::vector<int> kinds;
  for (const Token& t : list.tokens) {
    if (t.kind != eTK_End) kinds.push_back(t.kind);
  }
  return kinds;
}

TEST(Lexer, TokenKinds) {
  struct Case {
    const char* text;
    std::vector<int> kinds;
  };
  const Case cases[] = {
      {"a:=b", {0, 101, 0}},
      {"x<>y", {0, 207, 0}},
      {"a=<b", {0, 101, 204, 0}},
      {"1.5.3", {1, 1}},
      {"Begin begin { end } globalvar globalvars", {0, 11, 11, 12, 12, 30, 0}},
      {"and or not div mod xor", {201, 202, 203, 214, 215, 216}},
      {"+= -= *= /= |= &= ^= << >> ^^ && || != == >= <=", {102, 103, 104, 105, 114, 115, 116, 221, 222, 216, 201, 202, 207, 206, 208, 205}},
      {"! % & ( ) * + , - . / : ; < = > [ ] ^ | ~", {203, 215, 218, 106, 107, 212, 210, 109, 211, 112, 213, 113, 108, 204, 101, 209, 110, 111, 219, 217, 220}},
      {"/*/ x", {0}},
      {"a // comment ) \n b /* ( */ c", {0, 0, 0}},
      {"/* never closed", {}},
      {"a\xC3\xA9z", {0, 0}},  // a UTF-8 letter separates like a blank
      {"$ff $", {1, 1}},
      {".5 x.y", {1, 0, 112, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(Kinds(c.text), c.kinds) << c.text;
}

TEST(Lexer, StringsKeepTheOtherQuoteAndStartAfterTheOpeningQuote) {
  // Eight tokens are x, =, three strings, two + and the end token. Position 5 is the character
  // just after the opening quote at offset 4.
  const char* text = "x = 'say \"hi\"' + \"it's\" + 'open";
  TokenList list;
  int32_t pos = 0;
  ASSERT_TRUE(Lexer_Tokenize(text, &list, &pos));
  ASSERT_EQ(list.count(), 8);
  EXPECT_EQ(list.tokens[2].kind, eTK_String);
  EXPECT_EQ(list.tokens[2].text, "say \"hi\"");
  EXPECT_EQ(list.tokens[2].position, 5);
  EXPECT_EQ(list.tokens[4].text, "it's");
  EXPECT_EQ(list.tokens[6].text, "open");  // runs to the end of the text
  EXPECT_EQ(list.tokens[7].kind, eTK_End);
  EXPECT_EQ(list.tokens[7].position, static_cast<int32_t>(std::strlen(text)) + 3);  // the end token
}

TEST(Lexer, UnknownCharacterStopsAtItsPosition) {
  const struct {
    const char* text;
    int32_t position;
  } cases[] = {{"a # b", 2}, {"@", 0}, {"x = `", 4}, {"a ? b : c", 2}};
  for (const auto& c : cases) {
    TokenList list;
    int32_t pos = -1;
    EXPECT_FALSE(Lexer_Tokenize(c.text, &list, &pos)) << c.text;
    EXPECT_EQ(pos, c.position) << c.text;
  }
}

TEST(Lexer, LongWordsAreKeptWhole) {
  // One 5000-character identifier must come back as a single token followed by the end token.
  const std::string word(5000, 'w');
  TokenList list;
  int32_t pos = 0;
  ASSERT_TRUE(Lexer_Tokenize(word.c_str(), &list, &pos));
  ASSERT_EQ(list.count(), 2);
  EXPECT_EQ(list.tokens[0].text, word);
}

TEST(Lexer, NumberValues) {
  // Hex after "$" accepts either letter case. A bare "$" converts to 0. 4294967296 checks that
  // values past 32 bits stay exact.
  EXPECT_EQ(Code_NumberValue("$ff"), 255.0);
  EXPECT_EQ(Code_NumberValue("$FF"), 255.0);
  EXPECT_EQ(Code_NumberValue("$"), 0.0);
  EXPECT_EQ(Code_NumberValue("1.25"), 1.25);
  EXPECT_EQ(Code_NumberValue(".5"), 0.5);
  EXPECT_EQ(Code_NumberValue("0.1"), 0.1);
  EXPECT_EQ(Code_NumberValue("4294967296"), 4294967296.0);
}

}  // namespace
