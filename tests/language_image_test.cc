// The image of tables in the language whose rows are numbers, patterns and ranges (the
// rows taken straight to the image method, as one pattern, blocks or a run of
// addresses), against the same tables with every bound written as a constant (which
// takes the general way) and against the rows' meaning read literally: per address the
// last row whose every condition holds, `unused` giving the default back.
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "table/language_eval.h"
#include "table/language_image.h"
#include "table/language_parser.h"
#include "table/straight_rows.h"

namespace stf {
namespace {

struct Field {
  int low, width;
};

// One condition: the field's value from `low` to `high`, or a pattern where `care` is not 0.
struct Check {
  int field;
  std::uint32_t low, high, care = 0, ones = 0;
};

struct RandomTable {
  int n = 0;
  std::vector<Field> fields;
  std::vector<std::vector<Check>> rows, unused;
  std::vector<int> words;  // per row
  int default_word = 0;
};

RandomTable random_table(int n, int rows, std::mt19937& random) {
  RandomTable table;
  table.n = n;
  // Fields from A0 up; a line here and there in no field, the top one always in one.
  for (int low = 0; low < n;) {
    const int width = std::min(n - low, 1 + static_cast<int>(random() % 6));
    if (low + width < n && random() % 6 == 0) {
      low += width;
      continue;
    }
    table.fields.push_back({low, width});
    low += width;
  }
  const auto conditions = [&] {
    std::vector<Check> tests;
    for (int f = 0; f < static_cast<int>(table.fields.size()); ++f) {
      if (random() % 2) continue;
      const std::uint32_t all = (std::uint32_t{1} << table.fields[f].width) - 1;
      std::uint32_t a = static_cast<std::uint32_t>(random()) & all,
                    b = static_cast<std::uint32_t>(random()) & all;
      if (a > b) std::swap(a, b);
      switch (random() % 3) {
        case 0:
          tests.push_back({f, a, a});
          break;
        case 1:
          tests.push_back({f, a, b});
          break;
        default: {
          const std::uint32_t care = static_cast<std::uint32_t>(random()) & all;
          tests.push_back({f, 0, 0, care | 0x80000000u, static_cast<std::uint32_t>(random()) & care});
        }
      }
    }
    return tests;
  };
  for (int r = 0; r < rows; ++r) {
    table.rows.push_back(conditions());
    table.words.push_back(static_cast<int>(random() % 256));
  }
  if (random() % 2) table.unused.push_back(conditions());
  table.default_word = static_cast<int>(random() % 256);
  return table;
}

// The table's text: bounds as numbers, or each one as a constant of its own.
std::string text_of(const RandomTable& table, bool constants) {
  std::string text = "stf 2\n", lets;
  for (std::size_t f = 0; f < table.fields.size(); ++f) {
    const Field& field = table.fields[f];
    text += "in f" + std::to_string(f) + " A" + std::to_string(field.low + field.width - 1) +
            (field.width > 1 ? "-A" + std::to_string(field.low) : "") + "\n";
  }
  text += "out o D7-D0\ndefault o=" + std::to_string(table.default_word) + "\n";
  int named = 0;
  const auto bound = [&](std::uint32_t value) {
    if (!constants) return std::to_string(value);
    const std::string name = "C" + std::to_string(named++);
    lets += "let " + name + " = " + std::to_string(value) + "\n";
    return name;
  };
  const auto conditions = [&](const std::vector<Check>& tests) {
    std::string line = tests.empty() ? "*" : "";
    for (const Check& test : tests) {
      line += (line.empty() ? "f" : " f") + std::to_string(test.field) + "=";
      if (test.care != 0) {
        line += "0b";
        for (int k = table.fields[test.field].width - 1; k >= 0; --k)
          line += (test.care >> k) & 1 ? ((test.ones >> k) & 1 ? '1' : '0') : 'X';
      } else if (test.low == test.high) {
        line += bound(test.low);
      } else {
        line += bound(test.low) + ".." + bound(test.high);
      }
    }
    return line;
  };
  std::string body;
  for (std::size_t r = 0; r < table.rows.size(); ++r)
    body += conditions(table.rows[r]) + " : o=" + std::to_string(table.words[r]) + "\n";
  for (const std::vector<Check>& tests : table.unused) body += "unused " + conditions(tests) + "\n";
  return text + lets + body;
}

bool holds(const RandomTable& table, const std::vector<Check>& tests, std::uint32_t address) {
  for (const Check& test : tests) {
    const Field& field = table.fields[test.field];
    const std::uint32_t v = (address >> field.low) & ((std::uint32_t{1} << field.width) - 1);
    if (test.care != 0 ? (v & test.care) != test.ones : v < test.low || v > test.high) return false;
  }
  return true;
}

WordImage image_of(const std::string& text) {
  LanguageTable table = parse_language("/nonexistent/T.stf", "T.stf", text);
  WordImage image;
  EXPECT_TRUE(make_language_image(table, image)) << text;
  return image;
}

TEST(LanguageImage, RowsOfNumbersAndRangesFollowTheirMeaning) {
  std::mt19937 random(2028);
  for (int n : {1, 4, 6, 9, 13, 14, 16, 20}) {
    for (int round = 0; round < (n >= 16 ? 2 : 12); ++round) {
      const RandomTable table = random_table(n, n >= 16 ? 12 : 40, random);
      const std::string text = text_of(table, false);
      SCOPED_TRACE(text);
      const WordImage straight = image_of(text), general = image_of(text_of(table, true));
      ASSERT_EQ(straight.address_lines, n);
      EXPECT_TRUE(straight.words == general.words);
      EXPECT_TRUE(straight.deciders == general.deciders);
      std::vector<std::string> wrong;
      for (std::uint32_t a = 0; a < (std::uint32_t{1} << n) && wrong.size() < 5; ++a) {
        std::int32_t row = -1;
        for (std::size_t r = table.rows.size(); r-- > 0 && row < 0;)
          if (holds(table, table.rows[r], a)) row = static_cast<std::int32_t>(r);
        for (const std::vector<Check>& tests : table.unused)
          if (holds(table, tests, a)) row = -1;
        const std::uint32_t word =
            static_cast<std::uint32_t>(row < 0 ? table.default_word : table.words[row]);
        if (straight.deciders[a] != row || straight.words[a] != word)
          wrong.push_back(std::to_string(a) + ": row " + std::to_string(straight.deciders[a]) +
                          " word " + std::to_string(straight.words[a]) + ", meant row " +
                          std::to_string(row) + " word " + std::to_string(word));
      }
      EXPECT_TRUE(wrong.empty()) << testing::PrintToString(wrong);
    }
  }
}

// A range with one bound a constant and the other a number goes the general way, which
// works the constant out: the image is that of both bounds written as numbers.
TEST(LanguageImage, RangesHalfWrittenAsConstants) {
  const std::string head = "stf 2\nin f A3-A0\nout o D7-D0\nlet K = 5\n";
  const WordImage mixed = image_of(head + "f=2..K : o=1\nf=K..9 : o=2\n"),
                  numbers = image_of(head + "f=2..5 : o=1\nf=5..9 : o=2\n");
  EXPECT_TRUE(mixed.words == numbers.words);
  EXPECT_TRUE(mixed.deciders == numbers.deciders);
}

// A straight row spends the steps its range's patterns would: the count must be the
// cover's own, for every range of a small field, for wide ones, and at the top of 32 bits.
TEST(LanguageImage, RangeBlocksAreThoseOfTheCover) {
  for (std::uint32_t low = 0; low < 256; ++low)
    for (std::uint32_t high = low; high < 256; ++high)
      ASSERT_EQ(range_block_count(low, high), std::ssize(range_cover(low, high, 8)))
          << low << ".." << high;
  std::mt19937 random(29);
  for (int round = 0; round < 2000; ++round) {
    std::uint32_t low = random() % (1u << 20), high = random() % (1u << 20);
    if (low > high) std::swap(low, high);
    ASSERT_EQ(range_block_count(low, high), std::ssize(range_cover(low, high, 20)))
        << low << ".." << high;
  }
  EXPECT_EQ(range_block_count(0, 0xFFFFFFFFu), 1);
  EXPECT_EQ(range_block_count(1, 0xFFFFFFFFu), 32);
  EXPECT_EQ(range_block_count(0, 0xFFFFFFFEu), 32);
  EXPECT_EQ(range_block_count(1, 0xFFFFFFFEu), 62);
}

// Rows whose words are expressions, some of the address, some not, over the blocks and
// scattered runs of addresses the random conditions give (a row's word worked out at its
// first address, a run filled once it is known not to vary): each address's word must be
// its deciding row's assignments worked out there, node by node.
TEST(LanguageImage, WordsAreTheDecidingRowsWorkedOutAtEachAddress) {
  std::mt19937 random(2029);
  for (int n : {4, 7, 10, 14}) {
    for (int round = 0; round < 6; ++round) {
      const RandomTable table = random_table(n, 30, random);
      const std::string low = "f0", high = "f" + std::to_string(table.fields.size() - 1);
      const std::string pool[] = {
          low,  high + " * 3 + 1", "7", "K", low + " ^ " + high, low + " > " + high + " ? " + low + " - " + high + " : D",
          "L[" + low + " % 3]", "D * 2", "(" + low + " + 1) % (" + high + " + 1)",
      };
      std::string text = text_of(table, false);
      text.replace(text.find("default o="), 0,
                   "let K = 9\nlet D = " + low + " + " + high + "\nlet L = [5, " + high +
                       ", K]\nout !p D9-D8\nlayout chips HI=D15-D8 LO=D7-D0\n");
      // Each row's word, a number, becomes an expression from the pool, or p's too.
      std::string rows;
      for (std::size_t at = 0, next; (next = text.find(" : o=", at)) != std::string::npos; at = next + 1) {
        const std::size_t end = text.find('\n', next);
        const std::string expression = pool[random() % std::size(pool)];
        text.replace(next, end - next,
                     " : o=(" + expression + ") & 255" + (random() % 3 ? "" : " p=" + low + " % 4"));
      }
      SCOPED_TRACE(text);
      LanguageTable language = parse_language("/nonexistent/T.stf", "T.stf", text);
      WordImage image;
      ASSERT_TRUE(make_language_image(language, image));
      std::int64_t budget = kEvaluationBudget;
      Evaluator evaluator(language, budget, EvaluationRoad::kGeneral);
      std::vector<std::string> wrong;
      for (std::uint32_t a = 0; a < (std::uint32_t{1} << n) && wrong.size() < 5; ++a) {
        const std::int32_t row = image.deciders[a];
        const std::span<const Assignment> assignments =
            row == kDefaultDecider ? std::span<const Assignment>(language.default_word)
                                   : language.assignments_of(language.rows[static_cast<std::size_t>(row)]);
        std::uint32_t word = 3u << 8;  // p is active low: its lines 1 where it is not set
        evaluator.at(a);
        for (const Assignment& assignment : assignments) {
          const std::int64_t v = evaluator.value(assignment.expression).value_or(-1);
          if (language.symbols[static_cast<std::size_t>(assignment.symbol)].name == "p")
            word = (word & 0xFFu) | static_cast<std::uint32_t>(~v & 3) << 8;
          else
            word = (word & ~0xFFu) | static_cast<std::uint32_t>(v);
        }
        if (image.words[a] != word)
          wrong.push_back(std::to_string(a) + ": " + std::to_string(image.words[a]) + ", meant " +
                          std::to_string(word));
      }
      EXPECT_TRUE(wrong.empty()) << testing::PrintToString(wrong);
    }
  }
}

}  // namespace
}  // namespace stf
