// stf build of the largest image in every format, and stf diff reading it back: each in
// bounded memory, the files a run keeps in memory counted beside its resident size, and
// every byte read back as it was built.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "tests/fixtures.h"
#include "tests/program_runner.h"

namespace stf::testing {
namespace {

// A table whose image has a run of every length up to 63 and 64 values in turn.
std::string irregular_table() {
  std::string table = "Runs of every length\r\nand values in turn\r\n14 00000000\r\n";
  for (int line = 0; line < 64; ++line) {
    std::string pattern;
    for (int bit = 13; bit >= 0; --bit) pattern += bit >= 6 ? 'X' : ((line >> bit) & 1) ? '1' : '0';
    std::string value;
    for (int bit = 7; bit >= 0; --bit) value += (((line * 37 + 11) >> bit) & 1) ? '1' : '0';
    table += pattern + " " + value + "\r\n";
  }
  return table;
}

TEST(BuildMemory, LargestImageInEveryFormatAndBack) {
  RunDirectory dir;
  write_file(dir.path, "T.STF", irregular_table());
  const struct {
    const char* format;
    const char* file;
    const char* size;
    const char* addresses;
  } cases[] = {
      {"hex", "OUT.hex", "16M", "16777216"},         {"bin", "OUT.bin", "16M", "16777216"},
      {"ihex", "OUT.ihx", "16M", "16777216"},        {"srec", "OUT.s19", "16M", "16777216"},
      {"vmem", "OUT.mem", "16M", "16777216"},        {"vmemb", "OUT.memb", "4M", "4194304"},
      {"mif", "OUT.mif", "16M", "16777216"},         {"coe", "OUT.coe", "16M", "16777216"},
      {"logisim", "OUT.logisim", "16M", "16777216"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    const auto run = [&](std::vector<std::string> arguments) {
      return run_program({.directory = dir.path,
                          .program = Program::kStf,
                          .file_memory = FileMemory::kWatched,
                          .arguments = std::move(arguments)});
    };
    const RunResult reference =
        run({"build", "T.STF", "-f", "bin", "--size", c.size, "--fill", "5A", "-o", "REF.bin"});
    ASSERT_EQ(reference.exit_status, 0) << reference.err;
    const RunResult built =
        run({"build", "T.STF", "-f", c.format, "--size", c.size, "--fill", "5A", "-o", c.file});
    EXPECT_EQ(built.exit_status, 0) << built.err;
    EXPECT_EQ(list_directory(dir.path), (std::vector<std::string>{c.file, "REF.bin", "T.STF"}));
    EXPECT_LT(built.peak_kib + built.peak_file_kib, kMemoryBoundKib);
    const RunResult back = run({"diff", c.file, "REF.bin"});
    EXPECT_EQ(back.exit_status, 0) << back.err;
    EXPECT_EQ(back.out, std::string("0 of ") + c.addresses + " addresses differ\n");
    EXPECT_LT(back.peak_kib + back.peak_file_kib, kMemoryBoundKib);
    std::printf(
        "stf build -f %s --size %s: %ld KiB resident, %ld KiB in files in memory; "
        "stf diff of it: %ld KiB, %ld KiB\n",
        c.format, c.size, built.peak_kib, built.peak_file_kib, back.peak_kib, back.peak_file_kib);
    std::remove((dir.path + "/" + c.file).c_str());
  }
}

}  // namespace
}  // namespace stf::testing
