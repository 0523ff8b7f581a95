// The table language's units as tables of cases: the lexer's tokens and their columns,
// the parser's and the image's first problem at its line and column, the evaluator's
// values (C's division, 64-bit wrapping, the functions), patterns that cover sets, and
// small tables with the bytes they must give.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "table/language_cover.h"
#include "table/language_eval.h"
#include "table/language_image.h"
#include "table/language_layout.h"
#include "table/language_lexer.h"
#include "table/language_parser.h"

namespace stf {
namespace {

// The tokens of a line as "kind:text@column", kinds N (name), # (number), S (string),
// O (operator), ! (bad), and the end as "$@column".
std::string tokens(const std::string& line) {
  std::string text;
  for (const Token& token : lex_line(line)) {
    if (!text.empty()) text += ' ';
    const char* kind = token.kind == TokenKind::kName       ? "N"
                       : token.kind == TokenKind::kNumber   ? "#"
                       : token.kind == TokenKind::kString   ? "S"
                       : token.kind == TokenKind::kOperator ? "O"
                       : token.kind == TokenKind::kBad      ? "!"
                                                            : "$";
    text += std::string(kind) + (token.kind == TokenKind::kEnd ? "" : ":" + token.text) + "@" +
            std::to_string(token.column);
  }
  return text;
}

TEST(LanguageLexer, TokensAndColumns) {
  const struct {
    std::string line, expected;
  } cases[] = {
      {"", "$@1"},
      {"in state A5-A3", "N:in@1 N:state@4 N:A5@10 O:-@12 N:A3@13 $@15"},
      {"a=2..5 # comment", "N:a@1 O:=@2 #:2@3 O:..@4 #:5@6 $@8"},
      {"x<<2>=y!=z&&w||v",
       "N:x@1 O:<<@2 #:2@4 O:>=@5 N:y@7 O:!=@8 N:z@10 O:&&@11 N:w@13 "
       "O:||@14 N:v@16 $@17"},
      {"include \"a#b.stf\"", "N:include@1 S:a#b.stf@9 $@18"},
      {"0x1F 0b1X0 007", "#:0x1F@1 #:0b1X0@6 #:007@12 $@15"},
      {"\t@", "!:unexpected character@2 $@3"},
      {"12ab", "!:'12ab' is not a decimal number@1 $@5"},
      {"0x", "!:'0x' has no digits@1 $@3"},
      {"0b102", "!:'0b102' is not a binary number or pattern@1 $@6"},
      {"99999999999999999999", "!:'99999999999999999999' does not fit in 64 bits@1 $@21"},
      {"\"open", "!:the string has no closing '\"'@1 $@6"},
  };
  for (const auto& c : cases) EXPECT_EQ(tokens(c.line), c.expected) << c.line;
}

TEST(LanguageLexer, PatternsKeepTheirMasks) {
  const std::vector<Token> line = lex_line("0b1X0X 0x10");
  EXPECT_TRUE(line[0].pattern);
  EXPECT_EQ(line[0].care, 0b1010u);
  EXPECT_EQ(line[0].value, 0b1000u);
  EXPECT_EQ(line[0].digits, 4);
  EXPECT_FALSE(line[1].pattern);
  EXPECT_EQ(line[1].value, 16u);
}

// A decimal of up to 18 digits is read at once; a longer one, or one that runs into a
// letter, goes the general way. Both must give the same values and refusals at the seam.
TEST(LanguageLexer, DecimalsEitherSideOfTheShortRoad) {
  const struct {
    std::string line;
    std::uint64_t value;  // of the first token, when it is a number
    std::string expected;
  } cases[] = {
      {"999999999999999999", 999999999999999999u, "#:999999999999999999@1 $@19"},
      {"000000000000000000007", 7, "#:000000000000000000007@1 $@22"},
      {"9223372036854775807)", 9223372036854775807u, "#:9223372036854775807@1 O:)@20 $@21"},
      {"9223372036854775808", 0, "!:'9223372036854775808' does not fit in 64 bits@1 $@20"},
      {"18446744073709551616", 0, "!:'18446744073709551616' does not fit in 64 bits@1 $@21"},
      {"42_", 0, "!:'42_' is not a decimal number@1 $@4"},
      {"7..12:", 7, "#:7@1 O:..@2 #:12@4 O::@6 $@7"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tokens(c.line), c.expected) << c.line;
    const Token first = lex_line(c.line).front();
    if (first.kind == TokenKind::kNumber) {
      EXPECT_EQ(first.value, c.value) << c.line;
      EXPECT_FALSE(first.pattern) << c.line;
    }
  }
}

// Every problem of a table as "LINE:COL: message", in the order found.
std::vector<std::string> problems(const std::string& body) {
  LanguageTable table = parse_language("/nonexistent/T.stf", "T.stf", "stf 2\n" + body);
  WordImage image;
  (void)make_language_image(table, image);
  std::vector<std::string> found;
  for (const LanguageDiagnostic& d : table.diagnostics)
    found.push_back((d.note ? "note " : "") + std::to_string(d.place.line) + ":" +
                    std::to_string(d.place.column) + ": " + d.message);
  return found;
}

const std::string kFields = "in s A3-A1\nin b A0\nout o D7-D4\nout !l D0\n";  // lines 2-5

TEST(LanguageParser, EachProblemAtItsLineAndColumn) {
  const struct {
    std::string body, expected;
  } cases[] = {
      {"in a A3-A0\nin b A2\n", "3:6: 'b' overlaps 'a' (A2)"},
      {"out a D7-D0\nout b D0\n", "3:7: 'b' overlaps 'a' (D0)"},
      {"in a A1-A3\n", "2:9: a field's lines are written high first (A3-A1)"},
      {"in a A20\n", "2:6: address lines are A0 to A19, found A20"},
      {"out a D32\n", "2:7: data lines are D0 to D31, found D32"},
      {"in a D1\n", "2:6: expected an address line (A0 to A19), found 'D1'"},
      {"in !a A1\n", "2:4: only an out field may be active low ('!')"},
      {"in a A1\nlet a = 2\n", "3:5: 'a' is declared twice"},
      {"in title A1\n", "2:4: 'title' is a keyword, not a name"},
      {"in A7 A1\n", "2:4: 'A7' names a line: A<k> and D<k> are not names"},
      {"let D123456789 = 1\n", "2:5: 'D123456789' names a line: A<k> and D<k> are not names"},
      {"in a A99999999999\n", "2:6: address lines are A0 to A19, found A99999999999"},
      {"in abs A1\n", "2:4: 'abs' is a function, not a name"},
      {"title a\ntitle b\ntitle c\n", "4:1: a table has at most two titles"},
      {"let x = 1 +\n", "2:12: expected a value, found the end of the line"},
      {"let x = (1\n", "2:11: expected ')', found the end of the line"},
      {"let x = y\n", "2:9: unknown name 'y'"},
      {"let x = 1 2\n", "2:11: expected the end of the line, found '2'"},
      {"let x = [1, 2\n", "2:14: expected ',' or ']' in the list, found the end of the line"},
      {"let x = [1]\nlet y = x\n", "3:9: 'x' is a list: write x[INDEX]"},
      {"let x = 1\nlet y = x[0]\n", "3:10: 'x' is not a list"},
      {"let x = 0b1X\n", "2:9: a pattern (X digits) is only a condition's value"},
      {"let x = min(1)\n", "2:14: expected ',' (min takes two values or more), found ')'"},
      {kFields + "s=1 : o=1\ns=1 o=2\n", "7:5: 'o' is an out field: conditions test in fields"},
      {kFields + "s=1 2\n", "6:5: expected a condition, found '2'"},
      {kFields + ": o=1\n", "6:1: expected a condition ('*' for every address), found ':'"},
      {kFields + "o=1 : o=1\n", "6:1: 'o' is an out field: conditions test in fields"},
      {kFields + "s : o=1\n",
       "6:1: 's' has 3 lines: write s=VALUE (NAME alone is for a one-line field)"},
      {kFields + "b : s=1\n", "6:5: 's' is not an out field"},
      {kFields + "b : o=1 o=2\n", "6:9: 'o' is assigned twice"},
      {kFields + "b : o\n", "6:5: 'o' has 4 lines: write o=VALUE"},
      {kFields + "* b : o=1\n", "6:3: '*' stands alone: it already matches every address"},
      {kFields + "A3=1 : o=1\n", "6:1: A3 is part of the field 's': name the field"},
      {kFields + "A5=1 : o=1\n", "6:1: A5 is above the table's address lines (N = 4: A0 to A3)"},
      {kFields + "A2=2 : o=1\n", "6:4: a line's condition is 0 or 1, found '2'"},
      {kFields + "s=8 : o=1\n", "6:3: 8 does not fit 's' (3 lines: 0 to 7)"},
      {kFields + "s=5..2 : o=1\n", "6:3: the range 5..2 is reversed (write the low bound first)"},
      {kFields + "s=0b1X : o=1\n", "6:3: the pattern has 2 digits but 's' has 3 lines"},
      {kFields + "s={1, 0b1X} : o=1\n", "6:7: the pattern has 2 digits but 's' has 3 lines"},
      {kFields + "let K = s\ns=K : o=1\n",
       "6:9: 's' is an address field: a condition's value must not depend on the address"},
      {kFields + "s=X : o=1\n", "6:3: unknown name 'X'"},
      {kFields + "* : o=16\n",
       "6:5: 'o' = 16 does not fit (4 lines: 0 to 15) at address 0x0 (s=0 b=0)"},
      {kFields + "* : o=s-1\n",
       "6:5: 'o' = -1 does not fit (4 lines: 0 to 15) at address 0x0 (s=0 b=0)"},
      {kFields + "* : o=abs(s/(s-2))\n", "6:12: division by zero at address 0x4 (s=2 b=0)"},
      {kFields + "* : o=4%(s-2)\n", "6:8: remainder by zero at address 0x4 (s=2 b=0)"},
      {kFields + "let L = [1, 2]\n* : o=L[s]\n",
       "7:7: index 2 is outside the list 'L' (0 to 1) at address 0x4 (s=2 b=0)"},
      {kFields + "let E = []\n* : o=E[s]\n",
       "7:7: the list 'E' is empty: no index is inside it at address 0x0 (s=0 b=0)"},
      {kFields + "* if s / b : o=1\n", "6:8: division by zero at address 0x0 (s=0 b=0)"},
      {kFields + "* : o=1 << 64\n",
       "6:9: a shift by 64 (shifts are by 0 to 63) at address 0x0 (s=0 b=0)"},
      {"let x = 1 / 0\n", "2:11: division by zero"},
      {kFields + "clock s <- o\n",
       "6:12: 'o' has 4 lines but 's' has 3: a clocked field feeds one of equal width"},
      {kFields + "clock o <- s\n", "6:7: 'o' is not an in field"},
      {kFields + "clock s - o\n",
       "6:9: expected '<-' between the present-state field and the field that feeds it, found '-'"},
      {kFields + "default o=1\ndefault o=2\n", "7:1: the default word is given twice"},
      {kFields + "unused : o=1\n", "6:8: expected a condition ('*' for every address), found ':'"},
      {"include nothing\n", "2:9: expected a file name in quotes, found 'nothing'"},
      {"include \"/nonexistent/x.stf\"\n",
       "2:9: cannot include '/nonexistent/x.stf': No such file or directory"},
      // Layouts: the line, then against the whole table.
      {"layout x\n", "2:8: expected 'chips', 'lanes' or 'words' after 'layout', found 'x'"},
      {"out w D15-D0\n",
       "2:5: 'w' reaches D15: a word wider than 8 lines needs a layout (chips, lanes or words)"},
      {"out w D15-D0\nlayout chips HI=D15-D9\n",
       "3:21: a slice is 8 data lines, high first (D15-D8), found D15-D9"},
      {"out w D15-D0\nlayout chips HI=D15-D8 LO=D11-D4\n",
       "3:24: D11-D4 overlaps D15-D8: each line of the word is in one slice"},
      {"out w D15-D0\nlayout chips HI=D15-D8\n",
       "3:1: the slices leave D7-D0 of the word D15-D0 out: each line of the word is in one slice"},
      {"out w D15-D0\nlayout chips HI=D23-D16 LO=D7-D0\n",
       "3:14: D23-D16 is outside the word, D15-D0 (the out fields reach D15)"},
      {"out w D15-D0\nlayout chips HI=D15-D8 HI=D7-D0\n", "3:24: the chip 'HI' is named twice"},
      {"out w D15-D0\nlayout chips D1=D15-D8\n",
       "3:14: 'D1' names a line: a chip's name is another name"},
      {"in a A7\nout w D15-D0\nlayout lanes A7 D15-D8 D7-D0\n",
       "2:4: 'a' takes a lane line of the layout (A7): a lane line is in no in field"},
      {"out w D15-D0\nlayout lanes A8-A7 D15-D8 D7-D0\n",
       "3:1: A8-A7 choose among 4 slices, and 2 are written"},
      {"out w D15-D0\nlayout lanes A7-A8 D15-D8 D7-D0\n",
       "3:17: the lane lines are written high first (A8-A7)"},
      {"out w D15-D0\nlayout lanes D7\n",
       "3:14: expected the address line that chooses the lane (A7, or A8-A7), found 'D7'"},
      {"out w D15-D0\nlayout lanes A7 D15-D8 D7-D0\nA7=1 : w=1\n",
       "4:1: A7 chooses the lane of the layout: a row gives the whole word, and each lane holds "
       "its slice"},
      {"out w D15-D0\nlayout words middle\n",
       "3:14: expected the byte order, 'big' (the most significant byte first) or 'little', found "
       "'middle'"},
      {"layout words big\nlayout words little\n", "3:1: a table has one layout"},
      {"out w D32\n", "2:7: data lines are D0 to D31, found D32"},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> found = problems(c.body);
    ASSERT_FALSE(found.empty()) << c.body;
    EXPECT_EQ(found[0], c.expected) << c.body;
  }
}

TEST(LanguageParser, EveryProblemInOneRunEachOnce) {
  const std::vector<std::string> found =
      problems(kFields + "s=9 : o=1\nb line\nb : o=abs(s/(s-2))\n!b : o=abs(s/(s-2))\nlet q = ?\n");
  EXPECT_EQ(found, (std::vector<std::string>{
                       "6:3: 9 does not fit 's' (3 lines: 0 to 7)",
                       "7:3: unknown name 'line'",
                       "8:12: division by zero at address 0x5 (s=2 b=1)",
                       "9:13: division by zero at address 0x4 (s=2 b=0)",
                       "10:9: expected a value, found '?'",
                   }));
}

TEST(LanguageParser, SecondDeclarationPointsAtTheFirst) {
  EXPECT_EQ(
      problems("in a A1\nout a D1\n"),
      (std::vector<std::string>{"3:5: 'a' is declared twice", "note 2:4: declared first here"}));
}

TEST(LanguageParser, FirstLineAndTitles) {
  for (const char* yes : {"stf 2", "stf 2  ", "stf 2\r", "stf 2 \t\r"})
    EXPECT_TRUE(is_language_line(yes)) << yes;
  for (const char* no : {"", "stf 2x", " stf 2", "stf  2", "STF 2", "stf 3", "stf 2 # c"})
    EXPECT_FALSE(is_language_line(no)) << no;
  const LanguageTable table =
      parse_language("T", "T",
                     std::string("stf 2\r\ntitle  Lamps   # and a comment\r\n\r\ntitle Two#x\r\n"));
  EXPECT_EQ(table.errors, 0);
  EXPECT_EQ(table.titles, (std::vector<std::string>{"Lamps", "Two"}));
}

// The value of an expression in a table with a 4-bit field `v` at A3-A0, at `address`.
std::string value_of(const std::string& expression, std::uint32_t address = 5) {
  LanguageTable table = parse_language(
      "T", "T", "stf 2\nin v A3-A0\nlet L = [10, 20, v]\nlet E = " + expression + "\n");
  if (table.errors > 0) return "parse: " + table.diagnostics[0].message;
  std::int64_t budget = kEvaluationBudget;
  Evaluator evaluator(table, budget);
  evaluator.at(address);
  const std::optional<std::int64_t> v =
      evaluator.value(table.symbols[static_cast<std::size_t>(find_symbol(table, "E"))].expression);
  return v ? std::to_string(*v) : "error: " + evaluator.error().message;
}

TEST(LanguageEvaluator, Values) {
  const struct {
    std::string expression, expected;
  } cases[] = {
      {"1 + 2 * 3", "7"},
      {"(1 + 2) * 3", "9"},
      {"-7 / 2", "-3"},  // toward zero, as in C
      {"-7 % 2", "-1"},
      {"7 % -2", "1"},
      {"1 << 3 + 1", "16"},  // + binds tighter than <<
      {"6 & 3 | 8 ^ 1", "11"},
      {"1 < 2 == 1", "1"},
      {"~0", "-1"},
      {"!5 + !0", "1"},
      {"-8 >> 1", "-4"},
      {"9223372036854775807 + 1", "-9223372036854775808"},
      {"(-9223372036854775807 - 1) / -1", "-9223372036854775808"},
      {"abs(-3) + abs(3)", "6"},
      {"min(4, 2, 9) + max(4, 2, 9)", "11"},
      {"msb(0)", "-1"},
      {"msb(1)", "0"},
      {"msb(-1)", "63"},
      {"popcount(255) + popcount(-1)", "72"},
      {"v", "5"},
      {"v > 3 ? v - 3 : 100", "2"},
      {"1 ? 2 : 3 ? 4 : 5", "2"},
      {"L[1] + L[2]", "25"},
      {"0 && 1 / 0", "0"},  // the right side is not looked at
      {"1 || 1 / 0", "1"},
      {"L[3]", "error: index 3 is outside the list 'L' (0 to 2)"},
      {"L[-1]", "error: index -1 is outside the list 'L' (0 to 2)"},
      {"1 >> -1", "error: a shift by -1 (shifts are by 0 to 63)"},
      {"v % 0", "error: remainder by zero"},
  };
  for (const auto& c : cases) EXPECT_EQ(value_of(c.expression), c.expected) << c.expression;
}

// An operator of numbers alone is worked out as it is read; the same operator with an
// operand that is a field (v is 5 at address 5) is worked out at the address. Both must
// agree, value and failure alike, and a sum of numbers must leave one node.
TEST(LanguageEvaluator, NumbersWorkedOutAsReadAgreeWithTheAddress) {
  const char* const cases[] = {
      "5 - 7",     "-5 / 2",   "-5 % 2",     "5 / -2",  "5 / 0",      "5 % 0",   "5 << 62",
      "5 << 64",   "5 >> -1",  "-5 >> 1",    "5 & 3",   "5 | 10",     "5 ^ 1",   "5 == 5",
      "5 != 4",    "5 < 6",    "5 <= 4",     "5 > 6",   "5 >= 5",     "5 && 0",  "5 || 0",
      "min(5, 3)", "max(5, 9)", "abs(-5)",   "msb(5)",  "popcount(5)", "~5",     "!5",
      "-5",        "5 ? 1 : 2", "0 ? 1 : 5", "5 * 3 + 2 * 4",
      "-9223372036854775807 - 1 - 5 + 5", "(-9223372036854775807 - 1) / -1 + 5 - 5",
  };
  for (const char* written : cases) {
    std::string at_address = written;
    at_address.replace(at_address.rfind('5'), 1, "v");
    EXPECT_EQ(value_of(written), value_of(at_address)) << written;
  }
  const LanguageTable sum =
      parse_language("T", "T", std::string("stf 2\nlet E = 1 + 2 * 3 - (4 << 2)\n"));
  EXPECT_EQ(sum.nodes.size(), 1u);
  EXPECT_EQ(sum.nodes[0].value(), -9);
}

TEST(LanguageEvaluator, BudgetEndsTheWork) {
  // Numbers alone are worked out as they are read: the sum starts at a field, five nodes.
  LanguageTable table =
      parse_language("T", "T", std::string("stf 2\nin v A3-A0\nlet E = v + 2 + 3\n"));
  std::int64_t budget = 3;
  Evaluator evaluator(table, budget);
  evaluator.at(0);
  EXPECT_FALSE(evaluator.value(table.symbols[1].expression));
  EXPECT_NE(evaluator.error().message.find("too long"), std::string::npos);
}

// An operator of two numbers or fields is worked out straight from its operands; node by
// node it must come to the same: value, failure and its place, and the budget left, also
// where the budget ends inside it. A constant operand and && or || take the general road.
TEST(LanguageEvaluator, OperatorsOfFieldsAgreeOnBothRoads) {
  const char* const cases[] = {
      "v % 251", "v + 3",   "v - 9",  "v * -4", "v / 2",   "v / 0",   "0 / v",  "v % 0",
      "v << 62", "v << 64", "v >> v", "v >> -1", "v & 6",  "v | 8",   "v ^ v",  "v == 5",
      "v != 5",  "v < 5",   "v <= 5", "v > 4",  "v >= 6",  "v && 1",  "v || 0", "w - v",
      "K + v",   "v + K",   "v / w",  "7 - v",
  };
  for (const char* written : cases) {
    LanguageTable table = parse_language(
        "T", "T",
        std::string("stf 2\nin v A3-A0\nin w A5-A4\nlet K = 2\nlet E = ") + written + "\n");
    ASSERT_EQ(table.errors, 0) << written;
    const int expression = table.symbols[static_cast<std::size_t>(find_symbol(table, "E"))].expression;
    for (std::uint32_t address : {0u, 5u, 0x2Fu, 0x3Fu})
      for (std::int64_t start : {std::int64_t{2}, std::int64_t{3}, std::int64_t{4}, kEvaluationBudget}) {
        std::string seen[2];
        std::int64_t left[2] = {start, start};
        const EvaluationRoad roads[2] = {EvaluationRoad::kFastest, EvaluationRoad::kGeneral};
        for (int r = 0; r < 2; ++r) {
          Evaluator evaluator(table, left[r], roads[r]);
          evaluator.at(address);
          const std::optional<std::int64_t> v = evaluator.value(expression);
          const EvaluationError& e = evaluator.error();
          seen[r] = v ? std::to_string(*v)
                      : e.message + " at " + std::to_string(e.place.column);
        }
        EXPECT_EQ(seen[0], seen[1]) << written << " at " << address << ", budget " << start;
        EXPECT_EQ(left[0], left[1]) << written << " at " << address << ", budget " << start;
      }
  }
}

// Whole expressions are worked out in one walk that touches nothing, else node by node:
// both roads must give the same values, failures and places, and leave the same budget,
// for every budget from none to enough, at addresses in turn (constants are worked out on
// the way: once, or once per address for D and those made of it).
TEST(LanguageEvaluator, ExpressionsAgreeOnBothRoads) {
  std::string chain = "v";
  for (int i = 0; i < 20; ++i) chain += i % 3 == 0 ? " * 3" : i % 3 == 1 ? " - w" : " ^ 5";
  const std::string cases[] = {
      "v % 9 * 7",        "(v + 1) * (w - 1) - K",   "v ? w : K",
      "v > 3 ? v - 4 : 7 / w",  "L[v % 4]",          "L[v]",
      "L[w] + L[v & 3] * 2", "-v + ~w - !v",       "abs(v - 8) + msb(w) + popcount(v * 9)",
      "min(v, w) * max(v, K, 3)", "v && w",        "v || w",
      "!v && (w || 0)",   "w && v / (w - 1)",      "D + D * 2",
      "D / (v - 5)",      "v << w << 60",          "v % 9 * 7 / (w - 2) + 1",
      "K * (v - K) % (w + K)", chain,              "1 + (v ? L[w + 1] : -1) * D",
      "E0[v % 2] + E0[1]",  "L[w - 2]",
      "(v == 5) + (w != 1) + (v <= w) + (v >= w) + (v < K) + (w > 0)",
      "M2 + M2 / (D + 1)", "C4 * C1", "C10 + C1", "M2 > 20 ? C10 : L[3]",
  };
  // Constants of constants, per address: more of them in one expression than the walk
  // keeps (C10).
  std::string lets = "let M2 = abs(D - 9) * D\nlet C1 = v + K\n";
  for (int i = 2; i <= 10; ++i)
    lets += "let C" + std::to_string(i) + " = C" + std::to_string(i - 1) + " * 2 - w\n";
  for (const std::string& written : cases) {
    LanguageTable table = parse_language(
        "T", "T",
        "stf 2\nin v A3-A0\nin w A5-A4\nlet K = 2\nlet L = [3, v, 7 / w, K * 4]\n"
        "let D = v * 3 + w\nlet E0 = [1 / K, L[3]]\n" + lets + "let E = " + written + "\n");
    ASSERT_EQ(table.errors, 0) << written;
    const int expression = table.symbols[static_cast<std::size_t>(find_symbol(table, "E"))].expression;
    // The steps of the whole run, with budget to spare, bound the budgets tried.
    std::int64_t spare = kEvaluationBudget;
    const auto run = [&](EvaluationRoad road, std::int64_t& budget) {
      Evaluator evaluator(table, budget, road);
      std::string seen;
      for (std::uint32_t address : {0u, 5u, 0x2Fu, 0x3Fu, 5u, 0x14u}) {
        evaluator.at(address);
        const std::optional<std::int64_t> v = evaluator.value(expression);
        const EvaluationError& e = evaluator.error();
        seen += (v ? std::to_string(*v) : e.message + " at " + std::to_string(e.place.column)) + "; ";
      }
      return seen;
    };
    (void)run(EvaluationRoad::kGeneral, spare);
    const std::int64_t steps = kEvaluationBudget - spare;
    for (std::int64_t start = 0; start <= steps + 1; ++start) {
      std::int64_t left[2] = {start, start};
      const std::string fastest = run(EvaluationRoad::kFastest, left[0]);
      EXPECT_EQ(fastest, run(EvaluationRoad::kGeneral, left[1]))
          << written << ", budget " << start;
      EXPECT_EQ(left[0], left[1]) << written << ", budget " << start;
    }
  }
}

TEST(LanguageEvaluator, ConstantsOfConstantsAreWorkedOutOncePerAddress) {
  // Each constant doubles the one before: worked out afresh at each use, it would take
  // 2^40 steps.
  std::string body = "stf 2\nin v A3-A0\nlet c0 = v\n";
  for (int i = 1; i <= 40; ++i)
    body += "let c" + std::to_string(i) + " = c" + std::to_string(i - 1) + " + c" +
            std::to_string(i - 1) + "\n";
  LanguageTable table = parse_language("T", "T", body);
  ASSERT_EQ(table.errors, 0);
  std::int64_t budget = 1000;
  Evaluator evaluator(table, budget);
  for (std::uint32_t address : {5u, 3u}) {
    evaluator.at(address);
    EXPECT_EQ(evaluator.value(table.symbols.back().expression), std::int64_t{address} << 40);
  }
}

TEST(LanguageEvaluator, NestingIsBounded) {
  std::string deep = "let E = " + std::string(300, '(') + "1" + std::string(300, ')') + "\n";
  std::string chain = "let E = 1";
  for (int i = 0; i < 300; ++i) chain += " + 1";
  for (const std::string& body : {deep, chain + "\n"}) {
    const LanguageTable table = parse_language("T", "T", "stf 2\n" + body);
    ASSERT_EQ(table.errors, 1);
    EXPECT_NE(table.diagnostics[0].message.find("nested too deeply"), std::string::npos);
  }
}

// Whether the cubes match exactly the members, each value once.
void expect_exact(const std::vector<Cube>& cubes, const std::vector<bool>& member, int bits) {
  std::vector<int> hits(member.size(), 0);
  for (const Cube& cube : cubes)
    for (std::uint32_t v = 0; v < member.size(); ++v) hits[v] += (v & cube.care) == cube.ones;
  for (std::uint32_t v = 0; v < (1u << bits); ++v) EXPECT_EQ(hits[v], member[v] ? 1 : 0) << v;
}

TEST(LanguageCover, RangesAndSetsAsFewPatterns) {
  const struct {
    std::uint32_t low, high;
    std::size_t patterns;
  } ranges[] = {{0, 15, 1}, {0, 7, 1}, {8, 15, 1}, {2, 5, 2}, {1, 14, 6}, {3, 3, 1}, {0, 14, 4}};
  for (const auto& r : ranges) {
    const std::vector<Cube> cubes = range_cover(r.low, r.high, 4);
    std::vector<bool> member(16, false);
    for (std::uint32_t v = r.low; v <= r.high; ++v) member[v] = true;
    expect_exact(cubes, member, 4);
    EXPECT_EQ(cubes.size(), r.patterns) << r.low << ".." << r.high;
  }
  // Odd values are one pattern; a field left X doubles nothing.
  std::int64_t steps = 0;
  std::vector<bool> odd(64);
  for (std::uint32_t v = 0; v < 64; ++v) odd[v] = v & 1;
  EXPECT_EQ(cover(odd, 6, steps).size(), 1u);
  expect_exact(cover(odd, 6, steps), odd, 6);
  std::vector<bool> scattered(256);
  for (std::uint32_t v = 0; v < 256; ++v) scattered[v] = (v * 2654435761u >> 13) & 1;
  expect_exact(cover(scattered, 8, steps), scattered, 8);
  EXPECT_TRUE(cover(std::vector<bool>(16, false), 4, steps).empty());
}

// The bytes of a table's image in hex, two digits each, or its first problem.
std::string image_of(const std::string& body) {
  LanguageTable table = parse_language("T", "T", "stf 2\n" + body);
  WordImage image;
  if (!make_language_image(table, image)) return "error: " + table.diagnostics[0].message;
  std::string text;
  for (const ByteImage& chip : layout_images(table, image.words)) {
    if (!chip.name.empty()) text += (text.empty() ? "" : " ") + chip.name + ":";
    for (const std::uint8_t byte : chip.bytes) {
      char pair[4];
      std::snprintf(pair, sizeof pair, "%02X", byte);
      text += pair;
    }
  }
  return text;
}

TEST(LanguageImage, SmallTables) {
  const struct {
    std::string body, expected;
  } cases[] = {
      // Words wider than a byte, cut by each layout; every line up to D31.
      {"in a A1-A0\nout w D15-D0\nlayout chips HI=D15-D8 LO=D7-D0\n* : w = a * 0x101 + 0x1000\n",
       "HI:10111213 LO:00010203"},
      {"in a A1-A0\nout w D15-D0\nlayout lanes A2 D7-D0 D15-D8\n* : w = a * 0x101 + 0x1000\n",
       "0001020310111213"},
      {"in a A0\nout w D15-D0\nlayout words big\n* : w = 0x1234 + a\n", "12341235"},
      {"in a A0\nout w D15-D0\nlayout words little\n* : w = 0x1234 + a\n", "34123512"},
      {"in a A0\nout !n D31-D24\nout w D23-D0\nlayout words big\na : w=0xABCDEF\n",
       "FF000000FFABCDEF"},
      {"in a A0\nout w D31-D0\nlayout lanes A2-A1 D31-D24 D23-D16 D15-D8 D7-D0\n"
       "* : w = 0xABCDEF01 - a\n",
       "ABABCDCDEFEF0100"},
      // N from the highest line; no rows: every field 0.
      {"in a A1-A0\nout o D7-D0\n", "00000000"},
      {"in a A1-A0\nout o D7-D0\n* : o=a+1\n", "01020304"},
      // Later rows win; a row with a range is one row.
      {"in a A1-A0\nout o D1-D0\n* : o=1\na=1..2 : o=2\na=2 : o=3\n", "01020301"},
      // An active-low field: its lines are 1 unless it is 1.
      {"in a A0\nout !x D0\nout y D1\na : x\n!a : y\n", "0300"},
      {"in a A0\nout !x D3-D0\na : x=5\n", "0F0A"},
      // The default where no row matches, and over `unused` addresses whatever rows say.
      {"in a A1-A0\nout o D7-D0\ndefault o=9\na=1 : o=1\n", "09010909"},
      {"in a A1-A0\nout o D7-D0\ndefault o=a\n* : o=7\nunused a={0, 3}\n", "00070703"},
      // A guard: true or false at each matching address.
      {"in a A2-A0\nout o D7-D0\n* : o=1\n* if a % 3 == 0 : o=2\n", "0201010201010201"},
      // A line in no field, and a pattern; unnamed lines are X.
      {"in a A0\nin c A3\nout o D0\nA2=1 : o\n",
       "0000000001010101"
       "0000000001010101"},
      {"in a A3-A0\nout o D0\na=0b1X0X : o\n", "00000000000000000101000001010000"},
      // A set of values, constants and ranges.
      {"in a A2-A0\nout o D0\nlet K = 6\na={1, K, 3..4} : o\n", "0001000101000100"},
      // A list indexed by a field, expressions per address.
      {"in v A1-A0\nout o D7-D0\nlet L = [3, 1, 4, 1]\n* : o=L[v] * 16 + v\n", "30114213"},
  };
  for (const auto& c : cases) EXPECT_EQ(image_of(c.body), c.expected) << c.body;
}

// Past the first few dozen names the reader's table of names grows: each name is still
// found as itself, a second declaration still meets the first, and a name never declared
// (one that only begins like a declared one) is still unknown.
TEST(LanguageParser, ManyNamesEachFoundAsItself) {
  std::string head = "in a A1-A0\nout o D7-D0\n";
  for (int i = 0; i < 300; ++i)
    head += "let k" + std::to_string(i) + " = " + std::to_string(i % 200) + "\n";
  EXPECT_EQ(image_of(head + "a=0 : o=k0\na=1 : o=k63\na=2 : o=k64 + k135\na=3 : o=k299\n"),
            "003FC763");
  EXPECT_EQ(problems(head + "let k150 = 1\na=0 : o=k3000\n"),
            (std::vector<std::string>{"304:5: 'k150' is declared twice",
                                      "note 154:5: declared first here",
                                      "305:9: unknown name 'k3000'"}));
}

}  // namespace
}  // namespace stf
