// Both programs on plain tables too large to keep their lines, run as users run them:
// the image is byte for byte the one the lines give read one by one into the batch,
// whatever ends the last line, and a bad line late in the table is told as on any table
// (the console's four columns show these counts as ****).
#include <memory>
#include <random>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "table/hex_image.h"
#include "table/image_table.h"
#include "tests/fixtures.h"
#include "tests/program_runner.h"

namespace stf::testing {
namespace {

using namespace std::literals;

struct LargeCase {
  const char* name;
  int n;
  int lines;
  bool open_column;      // column 1 always "0": the lines read again are all of them
  std::string_view end;  // after the last line's value
  int bad_line;          // the state table line (from 0) whose value is spoiled, or -1
};

const LargeCase kCases[] = {
    {"CtrlZAfterLastLine", 12, 70000, false, "\x1A"sv, -1},
    {"NulAfterLastLineEnd", 14, 80000, false, "\r\n\0\0"sv, -1},
    {"EveryLineReadAgain", 10, 70000, true, "\n"sv, -1},
    {"BadLineLate", 10, 70000, false, "\r\n"sv, 69990},
};

TEST(LargeTableRun, ImageAsTheBatchGivesItAndLateErrorsTold) {
  for (const LargeCase& c : kCases) {
    SCOPED_TRACE(c.name);
    std::mt19937 random(31);
    auto image = std::make_unique<ImageTable>();
    set_address_lines(*image, c.n);
    fill_default(*image, 0xA5);
    std::string text = "Large table\r\nRead twice\r\n" + std::to_string(c.n) + " 10100101\r\n";
    for (int i = 0; i < c.lines; ++i) {
      StateLine line{{0, 0}, c.n, 0};
      for (int col = 0; col < c.n; ++col) {
        const unsigned pick = col == 0 && c.open_column ? 0 : random() % 3;
        text += "01X"[pick];
        const std::uint32_t bit = std::uint32_t{1} << col;
        if (pick != 2) line.care |= bit;
        if (pick == 1) line.ones |= bit;
      }
      line.output = static_cast<std::uint8_t>(random());
      text += ' ';
      for (int b = 7; b >= 0; --b) text += (line.output >> b) & 1 ? '1' : '0';
      if (i == c.bad_line) text.back() = '2';
      text += i + 1 == c.lines ? std::string(c.end) : i % 3 == 0 ? "\n" : "\r\n";
      apply_line(*image, line);
    }
    resolve_image(*image);
    const std::size_t size = std::size_t{1} << c.n;
    std::string hex;
    for (std::size_t a = 0; a < size; a += kValuesPerHexLine) {
      std::array<char, kHexLineColumns> columns;
      hex.append(hex_image_line(&image->values[a], kValuesPerHexLine, columns)).append("\r\n");
    }
    hex += "\r\n";

    RunDirectory dir;
    write_file(dir.path, "BIG.STF", text);
    const RunResult built =
        run_program({.directory = dir.path,
                     .program = Program::kStf,
                     .arguments = {"build", "BIG.STF", "-f", "bin", "-o", "BIG.bin"}});
    const RunResult compiled = run_program({.directory = dir.path, .typed = "BIG\n"});
    std::string bytes;
    if (c.bad_line < 0) {
      EXPECT_EQ(built.exit_status, 0) << built.err;
      ASSERT_TRUE(read_file(dir.path, "BIG.bin", bytes));
      EXPECT_TRUE(bytes ==
                  std::string_view(reinterpret_cast<const char*>(image->values.data()), size));
      EXPECT_NE(compiled.out.find("\r\n**** state table lines processed."), std::string::npos)
          << compiled.out;
      ASSERT_TRUE(read_file(dir.path, "BIG.HEX", bytes));
      EXPECT_TRUE(bytes == hex);
    } else {
      EXPECT_EQ(built.exit_status, 1);
      EXPECT_EQ(built.err.rfind("BIG.STF:" + std::to_string(c.bad_line + 4) + ":" +
                                    std::to_string(c.n + 9) +
                                    ": error: the output value must be eight binary digits",
                                0),
                0u)
          << built.err;
      EXPECT_NE(compiled.out.find("Illegal output data in state table line ****"),
                std::string::npos)
          << compiled.out;
      EXPECT_EQ(list_directory(dir.path), (std::vector<std::string>{"BIG.STF"}));
    }
  }
}

}  // namespace
}  // namespace stf::testing
