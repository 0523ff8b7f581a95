// Tables made from images in the language, by declared fields: conditions and words by
// field in their shortest forms; random declarations with random images, and random
// tables in the language, come back as tables that build to exactly their bytes, with no
// more rows than the plain table has lines and the counts of their comments adding up to
// the memory; and the examples' declarations against the examples' images.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "stf/row_text.h"
#include "stf/format_hex.h"
#include "stf/made_language_text.h"
#include "stf/made_table_text.h"
#include "table/language_image.h"
#include "table/language_parser.h"

namespace stf {
namespace {

LanguageTable parsed(const std::string& text) {
  LanguageTable table = parse_language("", "T", text);
  for (const LanguageDiagnostic& d : table.diagnostics)
    ADD_FAILURE() << d.place.line << ":" << d.place.column << ": " << d.message << "\n" << text;
  return table;
}

// The bytes the text builds to, as stf build makes them.
std::vector<std::uint8_t> built(const std::string& text) {
  LanguageTable table = parsed(text);
  WordImage image;
  EXPECT_TRUE(make_language_image(table, image)) << text;
  return {image.words.begin(), image.words.end()};
}

TEST(FieldText, ConditionsInTheirShortestForm) {
  const Dimension digit{"digit", 0, 4, DimensionKind::kField};
  const Dimension car{"car", 4, 1, DimensionKind::kField};
  const Dimension line{"A5", 5, 1, DimensionKind::kLine};
  const struct {
    Dimension part;
    std::vector<Cube> values;  // over the part's own bits
    const char* text;
  } cases[] = {
      {digit, {{0xF, 3}}, "digit=3"},
      {digit, {{0xC, 4}}, "digit=4..7"},      // shorter than 0b01XX
      {digit, {{0xE, 0xE}}, "digit=14..15"},  // no longer than 0b111X
      {digit, {{0xE, 0x2}}, "digit=2..3"},    // as long as 0b001X
      {digit, {{0xA, 0x8}}, "digit=0b1X0X"},  // no range
      {digit, {{0, 0}}, ""},                  // every value: no condition
      {digit, {{0x8, 0}, {0x8, 8}}, ""},      // every value, in two halves
      {digit, {{0xF, 1}, {0xF, 2}, {0xF, 5}}, "digit={1, 2, 5}"},
      {digit, {{0xF, 0}, {0xF, 1}, {0xE, 2}, {0xC, 4}, {0xF, 9}}, "digit={0..7, 9}"},
      {digit, {{0x1, 1}, {0xF, 2}}, "digit={0bXXX1, 2}"},  // the patterns, shorter than runs
      {car, {{1, 1}}, "car"},
      {car, {{1, 0}}, "!car"},
      {car, {{1, 0}, {1, 1}}, ""},
      {line, {{1, 1}}, "A5=1"},
      {line, {{1, 0}}, "A5=0"},
  };
  for (const auto& c : cases) EXPECT_EQ(values_text(c.part, c.values), c.text) << c.text;
}

TEST(FieldText, WordsByLogicalValue) {
  const LanguageTable table =
      parsed("stf 2\nin a A3-A0\nout next D7-D5\nout !stop D4\nout lamps D3-D0\n");
  const struct {
    std::uint32_t word;
    const char* text;
  } cases[] = {
      {0x10, "next=0"},           // every field 0: the first named
      {0x00, "stop"},             // an active-low field is set by its line at 0
      {0x5F, "next=2 lamps=15"},  // four lines: decimal
      {0xF3, "next=7 lamps=3"},
  };
  for (const auto& c : cases) EXPECT_EQ(assignments_text(table, c.word), c.text) << c.text;
  const LanguageTable wide = parsed("stf 2\nin a A0\nout seg D6-D0\n");
  EXPECT_EQ(assignments_text(wide, 0x3F), "seg=0x3F");
  EXPECT_EQ(assignments_text(wide, 0), "seg=0x00");
  EXPECT_EQ(data_lines_in_fields(wide), 0x7Fu);
  const LanguageTable none = parsed("stf 2\nin a A0\n");
  EXPECT_EQ(assignments_text(none, 0), "");
}

// Random declarations, and images or tables in the language over them.
class Cases {
 public:
  explicit Cases(unsigned seed) : random_(seed) {}
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  struct Field {
    std::string name;
    int low, width;
  };
  std::vector<Field> ins, outs;
  std::uint32_t data_lines = 0;

  // In fields over N lines (the top one always in a field), some lines left to no field;
  // out fields over some of D7-D0, some active low; a constant and comments between.
  std::string declarations(int n) {
    ins.clear();
    outs.clear();
    data_lines = 0;
    std::string text = "stf 2\n# declarations\ntitle Random fields\n";
    for (int k = n - 1; k >= 0;) {
      if (k != n - 1 && pick(0, 4) == 0) {
        --k;
        continue;
      }
      const int width = std::min(k + 1, pick(1, 5));
      ins.push_back({"i" + std::to_string(ins.size()), k - width + 1, width});
      text += "in " + ins.back().name + " A" + std::to_string(k) +
              (width > 1 ? "-A" + std::to_string(k - width + 1) : "") + "   # an in field\n";
      k -= width;
    }
    for (int k = 7; k >= 0;) {
      if (pick(0, 4) == 0) {
        --k;
        continue;
      }
      const int width = std::min(k + 1, pick(1, 6));
      outs.push_back({"o" + std::to_string(outs.size()), k - width + 1, width});
      text += std::string("out ") + (pick(0, 3) == 0 ? "!" : "") + outs.back().name + " D" +
              std::to_string(k) + (width > 1 ? "-D" + std::to_string(k - width + 1) : "") + "\n";
      data_lines |= ((1u << width) - 1) << (k - width + 1);
      k -= width;
    }
    if (pick(0, 1) == 0) text += "let K = 3\n";
    return text + "\n";
  }

  // Bytes of a few words, or any, on the declared data lines only.
  std::vector<std::uint8_t> image(int n) {
    std::vector<std::uint8_t> palette(static_cast<std::size_t>(pick(1, 6)));
    for (std::uint8_t& word : palette) word = static_cast<std::uint8_t>(random_() & data_lines);
    const bool any = pick(0, 3) == 0;
    std::vector<std::uint8_t> bytes(std::size_t{1} << n);
    for (std::uint8_t& byte : bytes)
      byte = static_cast<std::uint8_t>(
          any ? random_() & data_lines
              : palette[static_cast<std::size_t>(pick(0, static_cast<int>(palette.size()) - 1))]);
    return bytes;
  }

  // Rows of values, patterns, ranges and sets, words of numbers and of in fields.
  std::string rows(int count) {
    std::string text;
    for (int r = 0; r < count; ++r) {
      std::string row;
      for (const Field& in : ins) {
        if (pick(0, 2) == 0) continue;
        const int top = (1 << in.width) - 1;
        const int a = pick(0, top), b = pick(a, top);
        if (in.width == 1)
          row += (a == 0 ? "!" : "") + in.name + " ";
        else if (pick(0, 2) == 0)
          row += in.name + "=" + std::to_string(a) + ".." + std::to_string(b) + " ";
        else if (pick(0, 1) == 0)
          row += in.name + "={" + std::to_string(a) + ", " + std::to_string(b) + "} ";
        else
          row += in.name + "=" + std::to_string(a) + " ";
      }
      if (row.empty()) row = "* ";
      row += ":";
      for (const Field& out : outs) {
        if (pick(0, 2) == 0) continue;
        const int mask = (1 << out.width) - 1;
        if (!ins.empty() && pick(0, 2) == 0)
          row += " " + out.name + "=(" + ins[0].name + " + " + std::to_string(pick(0, 5)) + ") & " +
                 std::to_string(mask);
        else
          row += " " + out.name + "=" + std::to_string(pick(0, mask));
      }
      text += row + "\n";
    }
    return text;
  }

 private:
  std::mt19937 random_;
};

// Decompiles `bytes` by the declarations and holds the text to its promises.
void hold(const std::string& declarations, const std::vector<std::uint8_t>& bytes, int n,
          const std::string& what) {
  const LanguageTable fields = parsed(declarations);
  ASSERT_EQ(fields.address_lines, n) << what;
  const MadeTable table = make_table(bytes, n);
  const Result<MadeLanguage> made = made_language_text(table, fields, bytes, "IMAGE", "DECLS");
  ASSERT_TRUE(made.ok()) << what << ": " << made.failure().message;
  const std::string& text = made->text;
  EXPECT_EQ(built(text), bytes) << what << "\n" << text;
  EXPECT_LE(made->rows, static_cast<std::int64_t>(table.lines.size())) << what;
  // The header, then the declarations' own lines as they were.
  const std::string head = "stf 2\n# Made by stf decompile from IMAGE by the fields of DECLS\n# " +
                           checksum_text(bytes) + "\n";
  EXPECT_EQ(text.substr(0, head.size()), head) << what;
  const std::string own =
      declarations.substr(6, declarations.size() - 7);  // no "stf 2", no last \n
  EXPECT_EQ(text.substr(head.size(), own.size()), own) << what;
  // After the declarations: the default and the rows, each with the addresses it decides.
  std::istringstream rest(text.substr(head.size() + own.size()));
  std::int64_t sum = 0, rows = 0;
  bool in_rows = false;
  for (std::string line; std::getline(rest, line);) {
    if (line.rfind("default", 0) == 0) in_rows = true;
    if (!in_rows) continue;
    const std::size_t at = line.rfind("# ");
    ASSERT_NE(at, std::string::npos) << line;
    const std::size_t digits = line.find_first_of("0123456789", at);
    const std::int64_t count = std::stoll(line.substr(digits));
    if (line.rfind("default", 0) != 0) {
      ++rows;
      EXPECT_GE(count, 1) << what << ": " << line;
    }
    sum += count;
  }
  EXPECT_EQ(rows, made->rows) << what;
  EXPECT_EQ(sum, std::int64_t{1} << n) << what << "\n" << text;
}

TEST(DecompileFields, RandomImagesComeBackByTheirFields) {
  for (unsigned seed = 0; seed < 300; ++seed) {
    Cases cases(seed);
    const int n = cases.pick(1, seed % 10 == 0 ? 12 : 8);
    const std::string declarations = cases.declarations(n);
    hold(declarations, cases.image(n), n, "seed " + std::to_string(seed));
  }
}

TEST(DecompileFields, RandomTablesComeBackToTheirBytes) {
  for (unsigned seed = 0; seed < 300; ++seed) {
    Cases cases(1000 + seed);
    const int n = cases.pick(1, 9);
    const std::string declarations = cases.declarations(n);
    const std::string table = declarations + cases.rows(cases.pick(0, 12));
    hold(declarations, built(table), n, "seed " + std::to_string(1000 + seed) + "\n" + table);
  }
}

// The examples' declarations, the lines up to their first row, against their images.
TEST(DecompileFields, ExamplesByTheirOwnFields) {
  const struct {
    const char* table;
    const char* image;
    const char* last_declaration;
  } examples[] = {{"traffic2.stf", "TRAFFIC.HEX", "clock "},
                  {"sevenseg2.stf", "SEVENSEG.HEX", "let FONT"}};
  for (const auto& example : examples) {
    const std::string folder = std::string(STF2HEX_SOURCE_DIR) + "/examples/";
    std::ifstream in(folder + example.table);
    std::string declarations;
    for (std::string line; std::getline(in, line);) {
      declarations += line + "\n";
      if (line.rfind(example.last_declaration, 0) == 0) break;
    }
    std::ifstream hex(folder + example.image, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(hex), std::istreambuf_iterator<char>()};
    std::vector<std::uint8_t> bytes;
    for (std::size_t at = 0; at + 2 <= text.size(); ++at)
      if (std::isxdigit(static_cast<unsigned char>(text[at])) &&
          std::isxdigit(static_cast<unsigned char>(text[at + 1]))) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(at, 2), nullptr, 16)));
        ++at;
      }
    int n = 0;
    while ((std::size_t{1} << n) < bytes.size()) ++n;
    ASSERT_EQ(std::size_t{1} << n, bytes.size()) << example.image;
    hold(declarations, bytes, n, example.image);
  }
}

// One value over the whole memory is the default alone.
TEST(DecompileFields, OneValueIsTheDefaultAlone) {
  const std::string declarations = "stf 2\nin a A5-A0\nout !x D7-D0\n";
  const std::vector<std::uint8_t> bytes(64, 0xFE);
  const Result<MadeLanguage> made =
      made_language_text(make_table(bytes, 6), parsed(declarations), bytes, "I", "D");
  ASSERT_TRUE(made.ok());
  EXPECT_EQ(made->rows, 0);
  EXPECT_NE(made->text.find("\ndefault x=0x01  # the default: 64 addresses\n"), std::string::npos)
      << made->text;
}

// A table that does not give the image, or that the language cannot hold, is never handed on.
TEST(DecompileFields, RefusedUnlessProvenAndHeld) {
  const LanguageTable fields = parsed("stf 2\nin a A3-A0\nout d D7-D0\n");
  std::vector<std::uint8_t> bytes(16, 0);
  bytes[5] = 7;
  std::vector<std::uint8_t> other = bytes;
  other[9] = 1;
  const Result<MadeLanguage> wrong =
      made_language_text(make_table(other, 4), fields, bytes, "I", "D");
  ASSERT_FALSE(wrong.ok());
  EXPECT_EQ(wrong.failure().message,
            "the table made gives 0x01 at 0x09 where the image holds 0x00: nothing written");

  std::string lines = "stf 2\n";
  for (int k = 13; k >= 0; --k)
    lines += "in a" + std::to_string(k) + " A" + std::to_string(k) + "\n";
  lines += "out d D7-D0\n";
  std::mt19937 random(7);
  std::vector<std::uint8_t> noise(16384);
  for (std::uint8_t& byte : noise) byte = static_cast<std::uint8_t>(random());
  // A row per address of fourteen one-line fields: once past what a table might hold,
  // now well inside it, and proven as any other.
  const Result<MadeLanguage> large =
      made_language_text(make_table(noise, 14), parsed(lines), noise, "I", "D");
  ASSERT_TRUE(large.ok()) << large.failure().message;
  EXPECT_GT(large->text.size(), std::size_t{512} << 10);
  EXPECT_LE(large->text.size(), kMaxLanguageBytes);
}

}  // namespace
}  // namespace stf
