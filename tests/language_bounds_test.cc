// The bounds on what a table in the language holds: past each, one error at the entry
// that passes it, the same on both roads of rows, and nothing read after it; just inside
// every bound at once, a table reads clean. (Assignments need no bound: each has a node of
// its own.)
#include <array>
#include <cstddef>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "table/language_lexer.h"
#include "table/language_parser.h"
#include "table/language_table.h"

namespace stf {
namespace {

const std::string kHead = "stf 2\nin a A0\nin b A1\nin c A2\nout x D3-D0\nout y D7-D4\n";

// `unit` `count` times after the head (lines 7 on), then a line that would be an error
// were it read.
std::string repeated(const std::string& unit, std::size_t count, const std::string& before = "",
                     const std::string& after = "") {
  std::string text = kHead + before;
  text.reserve(text.size() + unit.size() * count + after.size() + 8);
  for (std::size_t k = 0; k < count; ++k) text += unit;
  return text + after + "\n@\n";
}

struct BoundCase {
  const char* name;
  std::string text;
  std::string where;  // LINE:COLUMN of the one error
  std::string message;
};

TEST(LanguageBounds, PastEachBoundOneErrorAtTheEntryThatPassesIt) {
  const std::size_t rows = EntryBounds::kRows, values = EntryBounds::kValues;
  const BoundCase cases[] = {
      {"Rows", repeated("a:x=1\n", rows + 1), std::to_string(7 + rows) + ":1",
       "the table holds more than 140000 rows"},
      // Three conditions a row, at columns 1, 3 and 5; three values, at 3, 8 and 10.
      {"Conditions", repeated("a b c:x=1\n", EntryBounds::kConditions / 3 + 1),
       std::to_string(7 + EntryBounds::kConditions / 3) + ":" +
           std::to_string(1 + 2 * (EntryBounds::kConditions % 3)),
       "the table holds more than 280000 conditions"},
      {"Values", repeated("b=0 a={1,0}:x=1\n", values / 3 + 1),
       std::to_string(7 + values / 3) + ":" + std::to_string(std::array{3, 8, 10}[values % 3]),
       "the table holds more than 280000 values"},
      {"Nodes", repeated("*:x=a+b+c\n", EntryBounds::kNodes / 5 + 1),
       std::to_string(7 + EntryBounds::kNodes / 5) + ":5",
       "the table holds more than 280000 expression nodes"},
      {"Names", "", "", "the table holds more than 10000 names"},
      {"Steps", repeated("a=1\n", EntryBounds::kSteps + 1, "test \"t\"\n", "end\n"),
       std::to_string(8 + EntryBounds::kSteps) + ":1",
       "the table's tests hold more than 20000 steps"},
      // Not a bound of the table: the line alone is refused, and the next one read.
      {"Tokens", repeated("a ", kMaxLineTokens + 1, "", ": x=1").substr(0, kHead.size() + 2 * kMaxLineTokens + 7),
       "7:" + std::to_string(2 * kMaxLineTokens + 1),
       "the line holds more than 100000 tokens"},
  };
  for (const BoundCase& c : cases) {
    std::string text = c.text;
    std::string where = c.where;
    if (std::string(c.name) == "Names") {
      text = kHead;
      for (std::size_t k = 0; k <= EntryBounds::kNames; ++k)
        text += "let k" + std::to_string(k) + " = 1\n";
      text += "@\n";
      // Five fields are names too.
      where = std::to_string(7 + EntryBounds::kNames - 5) + ":5";
    }
    for (const RowRoads roads :
         {RowRoads::kAll, RowRoads::kFastAndGeneral, RowRoads::kGeneralOnly}) {
      const LanguageTable table = parse_language("", "T", text, roads);
      ASSERT_EQ(table.diagnostics.size(), 1u) << c.name << ": " << table.diagnostics[0].message;
      const LanguageDiagnostic& d = table.diagnostics[0];
      EXPECT_EQ(d.message, c.message) << c.name;
      EXPECT_EQ(std::to_string(d.place.line) + ":" + std::to_string(d.place.column), where)
          << c.name;
      EXPECT_LE(table.rows.size(), EntryBounds::kRows) << c.name;
      EXPECT_LE(table.conditions.size(), EntryBounds::kConditions) << c.name;
      EXPECT_LE(table.values.size(), EntryBounds::kValues) << c.name;
      EXPECT_LE(table.nodes.size(), EntryBounds::kNodes) << c.name;
    }
  }
}

// Every bound reached but none passed: the table reads without a word.
TEST(LanguageBounds, JustInsideEveryBoundReadsClean) {
  std::string text = kHead;
  for (std::size_t k = 0; k + 5 < EntryBounds::kNames; ++k)
    text += "let k" + std::to_string(k) + " = 1\n";
  // Two conditions, two values and two nodes a row, the names' nodes
  // and the steps' counted.
  const std::size_t rows = (EntryBounds::kNodes - (EntryBounds::kNames - 5) - EntryBounds::kSteps) / 2;
  for (std::size_t k = 0; k < rows; ++k) text += k % 2 ? "b=0 c=1:x=1 y=2\n" : "b=1 c=0:x=2 y=1\n";
  text += "test \"t\"\n";
  for (std::size_t k = 0; k < EntryBounds::kSteps; ++k) text += "a=1\n";
  text += "end\n";
  ASSERT_LE(text.size(), kMaxLanguageBytes);
  const LanguageTable table = parse_language("", "T", text);
  EXPECT_TRUE(table.diagnostics.empty()) << table.diagnostics[0].message;
  EXPECT_EQ(table.rows.size(), rows);
  EXPECT_GE(table.nodes.size() + 1, EntryBounds::kNodes);
}

}  // namespace
}  // namespace stf

namespace stf {
namespace {

// A table as large as a table may be, of one long line or of nothing but line ends: the
// place of the problem at its far end is told exactly (a place keeps lines and columns of
// every table that may be read).
TEST(LanguageBounds, PlacesAtTheFarEndOfTheLargestTables) {
  const std::string head = "stf 2\nin a A0\nout x D0\n";
  const std::size_t room = kMaxLanguageBytes - head.size() - 2;
  const std::string one_line = head + std::string(room, ' ') + "@\n";
  const std::string many_lines = head + std::string(room, '\n') + "@\n";
  for (const auto& [text, where] :
       {std::pair{one_line, "4:" + std::to_string(room + 1)},
        std::pair{many_lines, std::to_string(4 + room) + ":1"}}) {
    ASSERT_EQ(text.size(), kMaxLanguageBytes);
    const LanguageTable table = parse_language("", "T", text);
    ASSERT_EQ(table.diagnostics.size(), 1u);
    const Place& at = table.diagnostics[0].place;
    EXPECT_EQ(at.source, 0);
    EXPECT_EQ(std::to_string(at.line) + ":" + std::to_string(at.column), where);
  }
}

}  // namespace
}  // namespace stf
