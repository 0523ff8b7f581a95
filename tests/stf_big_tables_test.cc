// Every command on tables in the language as long as a table may be (up to 100,000 rows):
// rows of ranges and rows of one address at 20 address lines, rows written twice, guarded
// rows at 14 and 20 lines, wide words in a words and a chips layout, a clocked machine.
// Each run stays in the memory bound, its files in memory counted, and ends quickly: a
// row's addresses were once marked over the whole space, per row, by check.
#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "table/language_table.h"
#include "tests/fixtures.h"
#include "tests/program_runner.h"
#include "tests/stf_cases.h"

namespace stf::testing {
namespace {

// An upper limit on rows. A table whose rows are long reaches the size limit in bytes first and
// ends with fewer.
constexpr std::size_t kMostRows = 100'000;
#if defined(STF2HEX_SANITIZED)
// The bound is for each run of the program, not for the whole test.
constexpr double kSecondsBound = 60;  // the sanitizers' checks take their own time
#else
constexpr double kSecondsBound = 8;
#endif

// A table of `declarations`, then rows from `row` (given the row's number) up to the
// language's limit on a table's size or kMostRows.
std::string long_table(const std::string& declarations,
                       const std::function<std::string(std::size_t)>& row,
                       const std::string& after = "") {
  // The version line is added here, so the declarations start right after it and must end with a
  // line end of their own, or the first row would join them.
  std::string text = "stf 2\n" + declarations;
  for (std::size_t i = 0; i < kMostRows; ++i) {
    const std::string next = row(i);
    // What follows the rows is counted before it is added, so the closing text still fits when the
    // rows stop at the limit. A row that would pass the limit is dropped whole, never cut.
    if (text.size() + next.size() + after.size() > kMaxLanguageBytes) break;
    text += next;
  }
  return text + after;
}

TEST(BigTables, EveryCommandInBoundedMemoryAndQuickly) {
  RunDirectory dir;
  // The fixed seed lets a failure be repeated. All the tables draw from this one generator in
  // turn, so adding or moving a table that draws changes the contents of those after it.
  std::mt19937 random(2026);
  const auto below = [&](unsigned size) { return std::to_string(random() % size); };
  // The two ends are drawn apart and swapped when needed, since a range is written low to high.
  // Equal ends are possible and give a range of one value.
  const auto range = [&](unsigned size) {
    unsigned a = random() % size, b = random() % size;
    if (a > b) std::swap(a, b);
    return std::to_string(a) + ".." + std::to_string(b);
  };
  // hi takes 8 bits and lo takes 12, so the address is hi * 4096 + lo, over 1,048,576 addresses.
  // The 0x12345 explained below is hi=18 lo=837.
  const std::string wide = "in hi A19-A12\nin lo A11-A0\n";
  const std::string machine_tests = "test \"walk\"\n  reset state=0\n  x=5\n  x=7\nend\n";
  const struct {
    const char* name;
    std::string text;
  } tables[] = {
      {"RANGES.stf", long_table(wide + "out d D7-D0\n",
                                [&](std::size_t) {
                                  return "hi=" + below(256) + " lo=" + range(4096) +
                                         " : d=" + below(256) + "\n";
                                })},
      {"POINTS.stf", long_table(wide + "out d D7-D0\nunused hi=0..3\n",
                                [&](std::size_t) {
                                  return "hi=" + below(256) + " lo=" + below(4096) +
                                         " : d=" + below(256) + "\n";
                                })},
      {"TWICE.stf", long_table(wide + "out d D7-D0\n",
                               [&](std::size_t i) {
                                 // Halving the row number writes each row twice running: rows 600
                                 // and 601 both give hi=44 lo=300..307.
                                 return "hi=" + std::to_string(i / 2 % 256) +
                                        " lo=" + std::to_string(i / 2 % 4096) + ".." +
                                        std::to_string(i / 2 % 4096 + 7) + " : d=1\n";
                               })},
      {"GUARDS20.stf", long_table(wide + "out d D7-D0\n",
                                  [&](std::size_t i) {
                                    // The start stays below 4000, so the range ends at 4030 at
                                    // most, inside lo's 4095. The guard cuts only ranges that
                                    // start at 7 or lower: 5..36 keeps 8..36.
                                    return "hi=" + below(256) + " lo=" + std::to_string(i % 4000) +
                                           ".." + std::to_string(i % 4000 + 31) +
                                           " if lo > 7 : d=" + below(256) + "\n";
                                  })},
      {"GUARDS14.stf", long_table("in hi A13-A7\nin lo A6-A0\nout d D7-D0\n",
                                  [&](std::size_t i) {
                                    // The same shape for a 7-bit lo: the start is at most 95 and
                                    // the end at most 126, within 127.
                                    return "hi=" + below(128) + " lo=" + std::to_string(i % 96) +
                                           ".." + std::to_string(i % 96 + 31) +
                                           " if lo > 7 : d=" + below(256) + "\n";
                                  })},
      {"WORDS.stf", long_table(wide + "out d D15-D0\nlayout words big\n",
                               [&](std::size_t) {
                                 return "hi=" + below(256) + " lo=" + range(4096) +
                                        " : d=" + below(65536) + "\n";
                               })},
      {"CHIPS.stf", long_table(wide + "out d D15-D0\nlayout chips HI=D15-D8 LO=D7-D0\n",
                               [&](std::size_t) {
                                 return "hi=" + below(256) + " lo=" + range(4096) +
                                        " : d=" + below(65536) + "\n";
                               })},
      {"MACHINE.stf", long_table(
                          "in state A19-A12\nin x A11-A0\nout next D7-D0\nclock state <- next\n",
                          [&](std::size_t) {
                            // State and next are both 8 bits wide, so each value drawn for next is
                            // a state the clock can load.
                            return "state=" + below(256) + " x=" + range(4096) +
                                   " : next=" + below(256) + "\n";
                          },
                          machine_tests)},
  };
  for (const auto& table : tables) write_file(dir.path, table.name, table.text);
  write_file(dir.path, "STEPS", "x=1\nx=2\nx=3\n");
  // The order matters: the builds come first because the diff runs read RANGES.bin, HI.bin and
  // WORDS.bin from the same directory.
  const std::vector<std::vector<std::string>> runs = {
      {"build", "RANGES.stf", "-f", "bin", "-o", "RANGES.bin"},
      {"build", "CHIPS.stf", "-f", "bin", "--chip", "HI", "-o", "HI.bin"},
      {"build", "WORDS.stf", "-f", "bin", "-o", "WORDS.bin"},
      {"check", "RANGES.stf"},
      {"check", "POINTS.stf"},
      {"check", "TWICE.stf"},
      {"check", "GUARDS20.stf"},
      {"check", "GUARDS14.stf"},
      {"check", "WORDS.stf"},
      {"check", "MACHINE.stf"},
      {"explain", "RANGES.stf", "0x12345"},
      {"explain", "GUARDS20.stf", "0x12345"},
      {"explain", "RANGES.stf", "--line", "40"},
      {"explain", "RANGES.stf", "--listing"},
      {"diff", "RANGES.stf", "RANGES.bin"},
      {"diff", "RANGES.stf", "POINTS.stf"},
      {"diff", "CHIPS.stf", "HI.bin", "--chip", "HI"},
      {"diff", "WORDS.stf", "WORDS.bin"},
      {"graph", "MACHINE.stf", "-o", "MACHINE.dot"},
      {"test", "MACHINE.stf"},
      {"sim", "MACHINE.stf", "--steps", "STEPS"},
      {"lower", "GUARDS14.stf", "-o", "LOWERED.STF"},
  };
  // The checks below do not stop the loop, so one slow or failing command still lets the others
  // run and be reported.
  for (const std::vector<std::string>& arguments : runs) {
    const auto start = std::chrono::steady_clock::now();
    const RunResult result = run_program({.directory = dir.path,
                                          .program = Program::kStf,
                                          .file_memory = FileMemory::kWatched,
                                          .arguments = arguments});
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string what = arguments[0] + " " + arguments[1];
    // diff of two tables that differ says so; check may only warn.
    EXPECT_LE(result.exit_status, 1) << what << ": " << result.err.substr(0, 300);
    EXPECT_EQ(result.signal, 0) << what;
    // The two peaks need not fall at the same moment, so their sum is at least what the run held
    // at once, which makes this the stricter test.
    EXPECT_LT(result.peak_kib + result.peak_file_kib, kMemoryBoundKib) << what;
    EXPECT_LT(seconds, kSecondsBound) << what;
  }
}

}  // namespace
}  // namespace stf::testing
