// stf diff at the largest images and the most problems: it answers in bounded memory
// (two chips of 16M, every other byte differing; a file giving one address at the top;
// a million bad words read leniently) and lists and warns in bounded lines.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "tests/fixtures.h"
#include "tests/program_runner.h"

namespace stf::testing {
namespace {

// A.bin and B.bin of `size` bytes, every other byte differing (B's the complement of A's).
void write_half_differing(const std::string& directory, std::size_t size) {
  std::string chip(size, '\0');
  for (std::size_t i = 0; i < chip.size(); ++i) chip[i] = static_cast<char>(i * 7 + (i >> 11));
  write_file(directory, "A.bin", chip);
  for (std::size_t i = 0; i < chip.size(); i += 2) chip[i] = static_cast<char>(~chip[i]);
  write_file(directory, "B.bin", chip);
}

TEST(DiffMemory, LargestImagesAndMostProblemsInBoundedMemory) {
  RunDirectory dir;
  write_half_differing(dir.path, std::size_t{16} << 20);
  std::string line, bad;
  write_file(dir.path, "TOP.mem", "@FFFFFF 00\n");
  for (int i = 0; i < 1000; ++i) line += "xx ";
  for (int i = 0; i < 1000; ++i) bad += line + "\n";
  write_file(dir.path, "BAD.mem", bad);
  const struct {
    std::vector<std::string> arguments;
    std::string out_ends;
    std::size_t err_lines;
  } cases[] = {
      {{"diff", "A.bin", "B.bin"},
       "and 8388558 more runs\n8388608 of 16777216 addresses differ\n",
       0},
      {{"diff", "TOP.mem", "B.bin"},
       "0x000000-0xFFFFFE: not in TOP.mem\n0xFFFFFF: 0x00 | 0xF8\n16777216 of 16777216 addresses "
       "differ\n",
       0},
      {{"diff", "--lenient", "BAD.mem", "A.bin"}, "1000000 of 1000000 addresses differ\n", 101},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments[1] + " " + c.arguments.back());
    const RunResult result =
        run_program({.directory = dir.path, .program = Program::kStf, .arguments = c.arguments});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_TRUE(result.out.ends_with(c.out_ends)) << result.out.substr(0, 300);
    EXPECT_EQ(static_cast<std::size_t>(std::count(result.err.begin(), result.err.end(), '\n')),
              c.err_lines)
        << result.err.substr(0, 300);
    EXPECT_LT(result.peak_kib, kMemoryBoundKib);
    std::printf("peak resident size, stf %s: %ld KiB\n", c.arguments.back().c_str(),
                result.peak_kib);
  }
}

// Every run listed, a million of them: written as they are found, never held.
TEST(DiffMemory, EveryRunListedInBoundedMemory) {
  RunDirectory dir;
  write_half_differing(dir.path, std::size_t{2} << 20);
  const RunResult result = run_program({.directory = dir.path,
                                        .program = Program::kStf,
                                        .arguments = {"diff", "--max-runs", "100000000", "A.bin",
                                                      "B.bin"}});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_LT(result.peak_kib, kMemoryBoundKib);
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), (1 << 20) + 1);
  EXPECT_TRUE(result.out.starts_with("0x000000: 0x00 | 0xFF\n0x000002: 0x0E | 0xF1\n"))
      << result.out.substr(0, 100);
  EXPECT_TRUE(result.out.ends_with("0x1FFFFE: 0xF1 | 0x0E\n1048576 of 2097152 addresses differ\n"))
      << result.out.substr(result.out.size() - 100);
}

}  // namespace
}  // namespace stf::testing
