// stf decompile on the largest images, as a user runs it: a 16 KiB chip of random bytes
// (the worst case: hardly two neighbours alike) and a sine table are turned into tables
// within two seconds and 64 MiB, and stf build makes exactly the same bytes of them again.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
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

}  // namespace
}  // namespace stf::testing
