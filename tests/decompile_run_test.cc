// stf decompile on the largest images, as a user runs it: a 16 KiB chip of random bytes
// (the worst case: hardly two neighbours alike) and a sine table are turned into tables
// within two seconds and 64 MiB, and stf build makes exactly the same bytes of them again;
// and the examples in the language, built, decompiled by their own declarations and built
// again, give their bytes.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/fixtures.h"
#include "tests/program_runner.h"

namespace stf::testing {
namespace {

#if defined(STF2HEX_SANITIZED)
constexpr double kSecondsBound = 60;  // the sanitizers' checks take their own time
#else
constexpr double kSecondsBound = 2;
#endif

TEST(DecompileLargest, FastBoundedAndExact) {
  std::mt19937 random(14);
  std::string noise(16384, '\0');
  for (char& byte : noise) byte = static_cast<char>(random());
  std::ifstream hex(std::string(STF2HEX_SOURCE_DIR) + "/examples/SINE.HEX", std::ios::binary);
  const std::string sine{std::istreambuf_iterator<char>(hex), std::istreambuf_iterator<char>()};
  ASSERT_FALSE(sine.empty());
  const struct {
    const char* name;
    const std::string& bytes;
  } images[] = {{"NOISE.bin", noise}, {"SINE.HEX", sine}};
  for (const auto& image : images) {
    RunDirectory dir;
    write_file(dir.path, image.name, image.bytes);
    const auto start = std::chrono::steady_clock::now();
    const RunResult made = run_program({.directory = dir.path,
                                        .program = Program::kStf,
                                        .arguments = {"decompile", image.name, "-o", "T.STF"}});
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(made.exit_status, 0) << image.name << ": " << made.err;
    EXPECT_LT(seconds, kSecondsBound) << image.name;
    EXPECT_LT(made.peak_kib, kMemoryBoundKib) << image.name;
    std::printf("%s: %.2f s, peak resident size %ld KiB\n", image.name, seconds, made.peak_kib);
    const RunResult built = run_program(
        {.directory = dir.path,
         .program = Program::kStf,
         .arguments = {"build", "T.STF", "-f", image.name[0] == 'N' ? "bin" : "hex", "-o", "-"}});
    EXPECT_EQ(built.exit_status, 0) << built.err;
    EXPECT_TRUE(built.out == image.bytes) << image.name << ": the table builds other bytes";
  }
}

// The declarations of a table in the language: its lines but its rows, its default and
// its unused addresses.
std::string declarations_of(const std::string& table) {
  std::istringstream in(table);
  std::string kept;
  for (std::string line; std::getline(in, line);) {
    const std::string word = line.substr(0, line.find(' '));
    if (line.empty() || line[0] == '#' || word == "stf" || word == "title" || word == "in" ||
        word == "out" || word == "let" || word == "clock")
      kept += line + "\n";
  }
  return kept;
}

TEST(DecompileFields, ExamplesBuiltDecompiledAndBuiltAgain) {
  for (const char* example : {"traffic2.stf", "sevenseg2.stf", "display.stf"}) {
    std::ifstream file(std::string(STF2HEX_SOURCE_DIR) + "/examples/" + example, std::ios::binary);
    const std::string table{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(table.empty()) << example;
    RunDirectory dir;
    write_file(dir.path, "TABLE.stf", table);
    write_file(dir.path, "fields.stf", declarations_of(table));
    const auto run = [&](std::vector<std::string> arguments) {
      return run_program(
          {.directory = dir.path, .program = Program::kStf, .arguments = std::move(arguments)});
    };
    const RunResult image = run({"build", "TABLE.stf", "-f", "bin", "-o", "IMAGE.bin"});
    ASSERT_EQ(image.exit_status, 0) << example << ": " << image.err;
    const RunResult made = run({"decompile", "IMAGE.bin", "--fields", "fields.stf", "-o", "T.stf"});
    ASSERT_EQ(made.exit_status, 0) << example << ": " << made.err;
    const RunResult built = run({"build", "T.stf", "-f", "bin", "-o", "-"});
    ASSERT_EQ(built.exit_status, 0) << example << ": " << built.err;
    std::string bytes;
    ASSERT_TRUE(read_file(dir.path, "IMAGE.bin", bytes));
    EXPECT_TRUE(built.out == bytes) << example << ": the table builds other bytes";
  }
}

}  // namespace
}  // namespace stf::testing
