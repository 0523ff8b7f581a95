// Seeded random tables in the language against a literal reading of their meaning (every
// address takes the last row whose conditions and guard hold, its assignments worked out
// there, else the default; `unused` addresses hold the default), read as stf reads them;
// and each one's lowered plain form, read the plain way, against the same image.
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "stf/chip_images.h"
#include "table/language_layout.h"
#include "table/language_lower.h"
#include "tests/table_text.h"

namespace stf {
namespace {

using Fields = std::vector<std::int64_t>;  // each in field's value at an address

// An expression as text and as the value it must have.
struct Expression {
  // An operator's result is put in parentheses together with its operands, so the text groups
  // exactly as the closure computes and precedence cannot make the two differ.
  std::string text;
  // Takes the in fields' values in the order of `ins_`; the closures hold an index into that
  // order, not a reference to a field.
  std::function<std::int64_t(const Fields&)> value;
};

// Serves in fields and out fields alike: lines `low` to `low + width - 1`, of the address or of
// the data. `active_low` is drawn for out fields alone.
struct Field {
  std::string name;
  int low, width;
  bool active_low = false;
};

// What one condition allows of an in field's value, with its text.
struct FieldTest {
  std::string text;
  // Gets the raw address beside the field values, because a condition on a line that lies in no
  // field can be judged only from the address.
  std::function<bool(const Fields&, std::uint32_t)> holds;
};

// A row that holds supplies the whole word. Its assignments are not merged with those of earlier
// rows or of the default, so an out field it leaves out is simply not set.
struct Row {
  std::vector<FieldTest> tests;
  std::optional<Expression> guard;
  std::vector<std::pair<int, Expression>> assignments;  // out field, value
};

// Draws a table as text and keeps the same table as closures. `table()` must run before
// `meaning()`, which reads what the last draw left in the members. All draws come from one stream,
// so adding or moving a `pick` changes the tables of every seed.
class Generator {
 public:
  explicit Generator(unsigned seed) : random_(seed) {}

  // Both ends are included, so `pick(0, 3) == 0` is a chance of one in four. `low` must not be
  // above `high`.
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  // An expression over the in fields and small numbers, of depth at most `depth`.
  Expression expression(int depth) {
    // Depth 0 leaves only the two leaf kinds, a number or a field, which ends the recursion. With
    // depth at most 3 and leaves at most 20, the largest product is 20 to the 8th, 25,600,000,000:
    // past 32 bits but well inside 64.
    const int kind = depth == 0 ? pick(0, 1) : pick(0, 7);
    if (kind == 0) {
      const int v = pick(0, 20);
      return {std::to_string(v), [v](const Fields&) { return std::int64_t{v}; }};
    }
    if (kind == 1) {
      // Needs at least one in field, or the upper bound would be -1; `table()` puts the top line
      // in a field before it draws any expression.
      const int f = pick(0, static_cast<int>(ins_.size()) - 1);
      return {ins_[static_cast<std::size_t>(f)].name,
              [f](const Fields& fields) { return fields[static_cast<std::size_t>(f)]; }};
    }
    const Expression a = expression(depth - 1), b = expression(depth - 1);
    // The closures are copied so that the lambdas below, which capture by value, own their
    // operands after `a` and `b` are gone.
    const auto av = a.value, bv = b.value;
    switch (kind) {
      case 2:
        return {"(" + a.text + " + " + b.text + ")",
                [=](const Fields& f) { return av(f) + bv(f); }};
      case 3:
        return {"(" + a.text + " - " + b.text + ")",
                [=](const Fields& f) { return av(f) - bv(f); }};
      case 4:
        return {"(" + a.text + " * " + b.text + ")",
                [=](const Fields& f) { return av(f) * bv(f); }};
      case 5:
        return {"(" + a.text + " ^ " + b.text + ")",
                [=](const Fields& f) { return av(f) ^ bv(f); }};
      case 6:
        return {"(" + a.text + " < " + b.text + ")",
                [=](const Fields& f) { return std::int64_t{av(f) < bv(f)}; }};
      // Kind 7 is the conditional. Any value but 0, a negative one too, picks the second operand.
      default: {
        const Expression c = expression(depth - 1);
        const auto cv = c.value;
        return {"(" + a.text + " ? " + b.text + " : " + c.text + ")",
                [=](const Fields& f) { return av(f) ? bv(f) : cv(f); }};
      }
    }
  }

  // A random table's text, with its meaning kept to be read literally.
  std::string table() {
    // From 16 to 1024 addresses, few enough for `meaning()` to try every row at each one.
    n_ = pick(4, 10);
    ins_.clear();
    outs_.clear();
    rows_.clear();
    free_lines_.clear();
    std::string text = "stf 2\ntitle Random\n";
    // The top line is always in a field, so that N is what was drawn.
    for (int high = n_ - 1; high >= 0;) {
      // Lines are handed out from the top down, and a field takes at most the `high + 1` lines
      // that are left. With `high` 9 and width 3 the field is A9-A7, its `low` is 7, and the next
      // one starts at 6.
      const int width = pick(1, std::min(high + 1, 4));
      if (high != n_ - 1 && pick(0, 4) == 0) {
        free_lines_.push_back(high--);
        continue;
      }
      ins_.push_back({"i" + std::to_string(ins_.size()), high - width + 1, width});
      high -= width;
    }
    for (const Field& f : ins_)
      text += "in " + f.name + " A" + std::to_string(f.low + f.width - 1) + "-A" +
              std::to_string(f.low) + "\n";
    for (int high = 7; high >= 0;) {
      const int width = pick(1, std::min(high + 1, 4));
      if (pick(0, 5) == 0) {
        --high;  // a data line in no field stays 0
        continue;
      }
      outs_.push_back(
          {"o" + std::to_string(outs_.size()), high - width + 1, width, pick(0, 3) == 0});
      high -= width;
    }
    for (const Field& f : outs_)
      text += "out " + std::string(f.active_low ? "!" : "") + f.name + " D" +
              std::to_string(f.low + f.width - 1) + "-D" + std::to_string(f.low) + "\n";
    // Drawn only now because assignments need both field lists filled. It may come out empty; then
    // no default line is written and `default_` sets nothing.
    default_ = assignments();
    if (!default_.empty()) text += "default " + assignment_text(default_) + "\n";
    const int rows = pick(0, 12);
    for (int r = 0; r < rows; ++r) {
      Row row;
      for (std::size_t f = 0; f < ins_.size(); ++f)
        if (pick(0, 2) == 0) row.tests.push_back(field_test(f));
      for (int line : free_lines_)
        if (pick(0, 3) == 0) {
          const int bit = pick(0, 1);
          // The condition names the address line itself, so it tests the address and leaves the
          // field values aside.
          row.tests.push_back({"A" + std::to_string(line) + "=" + std::to_string(bit),
                               [line, bit](const Fields&, std::uint32_t a) {
                                 return static_cast<int>((a >> line) & 1) == bit;
                               }});
        }
      if (pick(0, 3) == 0) row.guard = expression(2);
      row.assignments = assignments();
      std::string conditions;
      for (const FieldTest& test : row.tests) conditions += test.text + " ";
      // A row without conditions still needs something before its colon. A guard may follow the
      // star, which then is all that limits the row.
      if (row.tests.empty()) conditions = "* ";
      if (row.guard) conditions += "if " + row.guard->text + " ";
      // Must come before the row is moved into `rows_`, since the text is made from its
      // assignments.
      text += conditions + ": " + assignment_text(row.assignments) + "\n";
      rows_.push_back(std::move(row));
    }
    has_unused_ = pick(0, 3) == 0;
    if (has_unused_) {
      // Tests the first in field, the one that holds the top line. When no `unused` line is drawn,
      // `unused_` keeps its old or empty state, so `has_unused_` has to be asked before it.
      unused_ = field_test(0);
      text += "unused " + unused_.text + "\n";
    }
    return text;
  }

  // The image the table means, read literally.
  std::vector<std::uint8_t> meaning() {
    std::vector<std::uint8_t> image(std::size_t{1} << n_);
    for (std::uint32_t a = 0; a < image.size(); ++a) {
      Fields fields;
      // Pushed in the order of `ins_`, which the closures index by. For a field with `low` 7 and
      // width 3, address 709 gives 709 >> 7 = 5, and 5 & 7 = 5.
      for (const Field& f : ins_) fields.push_back((a >> f.low) & ((1u << f.width) - 1));
      const std::vector<std::pair<int, Expression>>* word = &default_;
      for (const Row& row : rows_) {
        bool holds = true;
        for (const FieldTest& test : row.tests) holds = holds && test.holds(fields, a);
        // The guard is worked out only where the conditions hold.
        if (holds && row.guard) holds = row.guard->value(fields) != 0;
        // The loop goes on after a match, so a later row replaces an earlier one.
        if (holds) word = &row.assignments;
      }
      // Comes after the rows, so that `unused` beats whichever row was found.
      if (has_unused_ && unused_.holds(fields, a)) word = &default_;
      // Starts from the word in which no field is set: lines of active low fields at 1, the others
      // at 0.
      std::uint32_t bits = 0;
      for (const Field& f : outs_)
        if (f.active_low) bits |= ((1u << f.width) - 1) << f.low;
      for (const auto& [o, value] : *word) {
        const Field& f = outs_[static_cast<std::size_t>(o)];
        const std::uint32_t mask = (1u << f.width) - 1;
        std::uint32_t v = static_cast<std::uint32_t>(value.value(fields));
        // An active low value is inverted within its own width: 1 in a field of three lines
        // becomes 6.
        if (f.active_low) v = ~v & mask;
        // The field's lines are cleared first, since those of an active low field already stand at
        // 1 and a plain OR could not bring them to 0.
        bits = (bits & ~(mask << f.low)) | v << f.low;
      }
      image[a] = static_cast<std::uint8_t>(bits);
    }
    return image;
  }

 private:
  std::mt19937 random_;
  int n_ = 4;
  std::vector<Field> ins_, outs_;
  std::vector<int> free_lines_;
  std::vector<Row> rows_;
  std::vector<std::pair<int, Expression>> default_;
  bool has_unused_ = false;
  FieldTest unused_;

  // A value, a range, a pattern or a set of an in field.
  FieldTest field_test(std::size_t f) {
    const Field field = ins_[f];
    const int top = (1 << field.width) - 1;
    const auto value_of = [f](const Fields& fields) { return static_cast<int>(fields[f]); };
    switch (pick(0, 3)) {
      case 0: {
        const int v = pick(0, top);
        return {field.name + "=" + std::to_string(v),
                [=](const Fields& x, std::uint32_t) { return value_of(x) == v; }};
      }
      case 1: {
        // `high` is drawn from `low` up, so a range is never empty, though it may be a single
        // value.
        const int low = pick(0, top), high = pick(low, top);
        return {field.name + " = " + std::to_string(low) + ".." + std::to_string(high),
                [=](const Fields& x, std::uint32_t) {
                  return value_of(x) >= low && value_of(x) <= high;
                }};
      }
      case 2: {
        std::string digits;
        // `care` marks the digits that are not X, and `ones` those that are 1. The digits 1X0 give
        // care 101 and ones 100, which 4 and 6 satisfy; all X gives 0 and 0, which every value
        // satisfies.
        int care = 0, ones = 0;
        for (int b = field.width - 1; b >= 0; --b) {
          const int kind = pick(0, 2);
          digits += kind == 0 ? '0' : kind == 1 ? '1' : 'X';
          care |= (kind != 2) << b;
          ones |= (kind == 1) << b;
        }
        return {field.name + "=0b" + digits,
                [=](const Fields& x, std::uint32_t) { return (value_of(x) & care) == ones; }};
      }
      default: {
        // The parts may overlap or repeat a value; a set asks only whether some part contains the
        // value.
        const int a = pick(0, top), b = pick(0, top), low = pick(0, top), high = pick(low, top);
        return {field.name + "={" + std::to_string(a) + ", " + std::to_string(low) + ".." +
                    std::to_string(high) + ", " + std::to_string(b) + "}",
                [=](const Fields& x, std::uint32_t) {
                  const int v = value_of(x);
                  return v == a || v == b || (v >= low && v <= high);
                }};
      }
    }
  }

  // Passes over each out field with a chance of one in three, so a list sets a field at most once
  // and may be empty.
  std::vector<std::pair<int, Expression>> assignments() {
    std::vector<std::pair<int, Expression>> all;
    for (std::size_t o = 0; o < outs_.size(); ++o) {
      if (pick(0, 2) == 0) continue;
      const Expression e = expression(pick(0, 3));
      const std::int64_t size = std::int64_t{1} << outs_[o].width;
      // Kept inside the field: the remainder of a value made positive.
      const auto v = e.value;
      // The text carries the same `abs` and remainder as the closure, so both stay in step: -5 for
      // a field of two lines is 5 % 4 = 1 either way.
      all.push_back({static_cast<int>(o),
                     {"abs(" + e.text + ") % " + std::to_string(size),
                      [v, size](const Fields& f) { return std::abs(v(f)) % size; }}});
    }
    return all;
  }
  // The separator, a comma or just a blank, is drawn afresh for each assignment. Each join
  // therefore uses up a random number, and a second call on the same list may give other text.
  std::string assignment_text(const std::vector<std::pair<int, Expression>>& all) {
    std::string text;
    for (const auto& [o, e] : all)
      text += (text.empty() ? ""
               : pick(0, 1) ? ", "
                            : " ") +
              outs_[static_cast<std::size_t>(o)].name + "=" + e.text;
    return text;
  }
};

std::vector<std::uint8_t> bytes_of(const LoadedTable& table) {
  // `last_address` is itself an address of the table, hence the 1 added to reach the end.
  return {table.image->values.begin(), table.image->values.begin() + table.image->last_address + 1};
}

// The bytes build writes: of a table in the language, read for build, from its words.
std::vector<std::uint8_t> built_bytes(const LoadedTable& table) {
  const Result<std::vector<ByteImage>> images = table_images(table, std::nullopt, "T.stf");
  // A failure, or any number of images but one, gives no bytes. That cannot equal a meaning of at
  // least 16 bytes, so the comparison fails instead of reading a missing image.
  if (!images.ok() || images->size() != 1) return {};
  return {images->front().bytes.begin(), images->front().bytes.end()};
}

TEST(LanguageDifferential, RandomTablesMeanWhatTheySayAndLowerToTheSameImage) {
  for (unsigned seed = 1; seed <= 300; ++seed) {
    // A new generator for each seed, so a failing table can be drawn again from the printed seed
    // alone.
    Generator generator(seed);
    const std::string text = generator.table();
    LoadedTable table;
    Report report;
    ASSERT_EQ(testing::load_text(text, table, report, Keep::kImage), LoadStatus::kSound)
        << text << format_report(report);
    ASSERT_TRUE(table.language);
    EXPECT_EQ(built_bytes(table), generator.meaning()) << "seed " << seed << "\n" << text;
    std::string why;
    const std::vector<LoweredTable> plains = lower_language(*table.language, *table.words, why);
    // Stops the test before `plains[0]` is read, and shows the reason the lowering gave.
    ASSERT_EQ(plains.size(), 1u) << why;
    const std::string& plain = plains[0].text;
    LoadedTable lowered;
    Report plain_report;
    ASSERT_EQ(testing::load_text(plain, lowered, plain_report, Keep::kImage), LoadStatus::kSound)
        << plain << format_report(plain_report);
    // Shows that the lowered text was read as a plain table; otherwise the next comparison would
    // only test the language against itself.
    EXPECT_FALSE(lowered.language);
    EXPECT_EQ(bytes_of(lowered), built_bytes(table)) << "seed " << seed << "\n" << text << plain;
  }
}

// What reads the image a byte per address (graph, the plain explain) sees, up to 14 lines,
// each address's byte of the first chip, of its lane, or its first byte: in every layout
// the first image the layout makes, with each address's deciding row.
TEST(LanguageDifferential, TheImageHoldsTheFirstImageOfEveryLayout) {
  // The two bytes of a word mostly differ, so taking the wrong one shows: a=2, b=3 gives 0x2225.
  // The rows overlap, so the deciding row varies too. A7 is in no field, which leaves it free as a
  // lane line.
  const std::string rows =
      "in a A11-A8\nin b A6-A0\n"
      "* : w=0x1234\na=1..9 : w=a*0x1111 + b\nb=0b1XX0X01 : w=0xFFFF - b\n";
  // Chips, lanes and word orders each come both ways round, so that neither the high nor the low
  // byte can pass as the first by habit.
  for (const std::string layout :
       {"out w D15-D0\nlayout chips HI=D15-D8 LO=D7-D0",
        "out w D15-D0\nlayout chips LO=D7-D0 HI=D15-D8",
        "out w D15-D0\nlayout lanes A7 D15-D8 D7-D0", "out w D15-D0\nlayout lanes A7 D7-D0 D15-D8",
        "out w D31-D0\nlayout lanes A13-A12 D7-D0 D31-D24 D15-D8 D23-D16",
        "out w D15-D0\nlayout words big", "out w D15-D0\nlayout words little"}) {
    const std::string text = "stf 2\n" + layout + "\n" + rows;
    LoadedTable table;
    Report report;
    // The deciders have to be asked for here, as they are compared below.
    ASSERT_EQ(testing::load_text(text, table, report, Keep::kDeciders), LoadStatus::kSound)
        << text << format_report(report);
    const std::vector<ByteImage> images = layout_images(*table.language, table.words->words);
    const std::size_t per = static_cast<std::size_t>(bytes_per_address(*table.language));
    std::vector<std::uint8_t> first;
    std::vector<std::int64_t> deciders;
    for (std::size_t a = 0; a < table.words->words.size(); ++a) {
      // An address takes `per` bytes in the image, so its first byte is at `a * per`.
      first.push_back(images[0].bytes[a * per]);
      deciders.push_back(table.words->deciders[a]);
    }
    EXPECT_EQ(bytes_of(table), first) << text;
    // The deciders are a bare array without a length, so the number of addresses is taken from
    // `first`.
    EXPECT_EQ(std::vector<std::int64_t>(table.image->deciders.get(),
                                        table.image->deciders.get() + first.size()),
              deciders)
        << text;
  }
}

}  // namespace
}  // namespace stf
