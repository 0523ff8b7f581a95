// Reports of millions of errors or warnings, asked for in full: they are written as they
// are found, in order, so that the memory stays bounded however many are shown.
#include <string>

#include <gtest/gtest.h>

#include "tests/fixtures.h"
#include "tests/program_runner.h"

namespace stf::testing {
namespace {

RunResult run_stf(const std::string& directory, std::vector<std::string> arguments) {
  return run_program({.directory = directory,
                      .program = Program::kStf,
                      .arguments = std::move(arguments)});
}

// A table of N = 14 whose state table lines are `line` (without its line end) `count` times.
std::string table_of(const std::string& line, long count) {
  std::string table = "A table\r\nof one line again and again\r\n14 00000000\r\n";
  for (long k = 0; k < count; ++k) table += line + "\r\n";
  return table;
}

// How many times `text` holds `part`.
long count_of(const std::string& text, const std::string& part) {
  long count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

TEST(ReportMemory, EveryWarningOfAHugeTableShownInBoundedMemory) {
  RunDirectory dir;
  // Every line after the first repeats it: each is a duplicate, and each but the last is
  // shadowed by it; the addresses of A0 = 0 hold the default, a warning more.
  const long lines = 150'000;
  write_file(dir.path, "T.STF", table_of("XXXXXXXXXXXXX1 00000001", lines));
  const RunResult checked = run_stf(dir.path, {"check", "T.STF", "--max-warnings", "100000000"});
  EXPECT_EQ(checked.exit_status, 0);
  EXPECT_LT(checked.peak_kib, kMemoryBoundKib);
  EXPECT_EQ(count_of(checked.err, "[-Wshadowed]"), lines - 1);
  EXPECT_EQ(count_of(checked.err, "[-Wduplicate]"), lines - 1);
  EXPECT_EQ(count_of(checked.err, "not shown"), 0);
  // In line order, to the last: the last line shadows the others and repeats the one before.
  const std::string last_line = std::to_string(lines + 3);
  EXPECT_NE(checked.err.find("T.STF:" + last_line + ":1: warning: the same conditions as line " +
                             std::to_string(lines + 2) + ", with the same value [-Wduplicate]\n"
                             "    XXXXXXXXXXXXX1 00000001\n    ^\n"
                             "T.STF: 0 errors, " + std::to_string(2 * (lines - 1) + 1) +
                             " warnings\n"),
            std::string::npos)
      << checked.err.substr(checked.err.size() - 600);
}

TEST(ReportMemory, EveryErrorOfAHugeTableShownInBoundedMemory) {
  RunDirectory dir;
  const long lines = 300'000;
  write_file(dir.path, "T.STF", table_of("0000000000000z 00000000", lines));
  const RunResult built =
      run_stf(dir.path, {"build", "T.STF", "--max-errors", "100000000", "-o", "T.hex"});
  EXPECT_EQ(built.exit_status, 1);
  EXPECT_LT(built.peak_kib, kMemoryBoundKib);
  EXPECT_EQ(count_of(built.err, ": error: "), lines);
  EXPECT_TRUE(built.err.ends_with(std::string("\nT.STF: ") + std::to_string(lines) +
                                  " errors, no image written\n"))
      << built.err.substr(built.err.size() - 300);
  EXPECT_EQ(list_directory(dir.path), (std::vector<std::string>{"T.STF"}));
}

}  // namespace
}  // namespace stf::testing
