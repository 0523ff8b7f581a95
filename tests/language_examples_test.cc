// The examples in the language: traffic2.stf and sevenseg2.stf build the bytes of their
// plain tables, the display decoder shows what it should at the addresses that matter,
// and each one's lowered form, compiled by the console compiler, gives the same image.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/program_runner.h"

namespace stf::testing {
namespace {

const std::string kExamplesDir = std::string(STF2HEX_SOURCE_DIR) + "/examples";

std::string example(const std::string& name) {
  std::string bytes;
  EXPECT_TRUE(read_file(kExamplesDir, name, bytes)) << name;
  return bytes;
}

// The image `stf build` makes of an example, in the format asked for.
std::string built(const std::string& name, const std::string& format) {
  RunDirectory dir;
  write_file(dir.path, name, example(name));
  const RunResult result = run_program({.directory = dir.path,
                                        .program = Program::kStf,
                                        .arguments = {"build", name, "-f", format, "-o", "-"}});
  EXPECT_EQ(result.exit_status, 0) << name << ": " << result.err;
  return result.out;
}

TEST(LanguageExamples, BuildThePlainTablesBytes) {
  EXPECT_EQ(built("traffic2.stf", "hex"), example("TRAFFIC.HEX"));
  EXPECT_EQ(built("sevenseg2.stf", "hex"), example("SEVENSEG.HEX"));
}

// The raw image `stf build` makes of a microcode example (with the rows it includes).
std::string microcode(const std::string& name, const std::vector<std::string>& options) {
  RunDirectory dir;
  write_file(dir.path, name, example(name));
  write_file(dir.path, "ucode_rows.stf", example("ucode_rows.stf"));
  std::vector<std::string> arguments{"build", name, "-f", "bin", "-o", "-"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  const RunResult result =
      run_program({.directory = dir.path, .program = Program::kStf, .arguments = arguments});
  EXPECT_EQ(result.exit_status, 0) << name << ": " << result.err;
  return result.out;
}

TEST(LanguageExamples, MicrocodeInLanesAndInChipsGivesTheSameBytesPerChip) {
  const std::string lanes = microcode("ucode_lanes.stf", {});
  const std::string high = microcode("ucode_chips.stf", {"--chip", "HI"});
  const std::string low = microcode("ucode_chips.stf", {"--chip", "LO"});
  ASSERT_EQ(lanes.size(), 1024u);
  ASSERT_EQ(high.size(), 512u);
  ASSERT_EQ(low.size(), 512u);
  // The chips' flags are at A8-A7, the one chip's at A9-A8 over its lane line A7.
  for (std::size_t chip = 0; chip < 512; ++chip) {
    const std::size_t one = (chip & 0x180) << 1 | (chip & 0x7F);
    EXPECT_EQ(lanes[one], high[chip]) << "HI at " << chip;
    EXPECT_EQ(lanes[one | 0x80], low[chip]) << "LO at " << chip;
  }
  // A control word that matters: ADD's step 4 puts the sum in A and sets the flags.
  const std::size_t add_sum = 2 << 3 | 4;
  EXPECT_EQ(static_cast<unsigned char>(high[add_sum]), 0x02);  // AI
  EXPECT_EQ(static_cast<unsigned char>(low[add_sum]), 0x81);   // EO FI
}

TEST(LanguageExamples, DisplayShowsEachDigitAndTheSign) {
  const std::string image = built("display.stf", "bin");
  ASSERT_EQ(image.size(), 2048u);
  constexpr int kSigned = 1 << 10;
  const auto digit = [](int d) { return d << 8; };
  const struct {
    int address;
    unsigned char segments;
    const char* what;
  } cases[] = {
      {digit(0) | 0, 0x3F, "0: ones"},
      {digit(1) | 0, 0x00, "0: no leading zero"},
      {digit(0) | 255, 0x6D, "255: ones 5"},
      {digit(1) | 255, 0x6D, "255: tens 5"},
      {digit(2) | 255, 0x5B, "255: hundreds 2"},
      {digit(3) | 255, 0x00, "255 unsigned: no sign"},
      {kSigned | digit(0) | 255, 0x06, "-1: ones 1"},
      {kSigned | digit(1) | 255, 0x00, "-1: no tens"},
      {kSigned | digit(3) | 255, 0x40, "-1: minus"},
      {kSigned | digit(0) | 128, 0x7F, "-128: ones 8"},
      {kSigned | digit(1) | 128, 0x5B, "-128: tens 2"},
      {kSigned | digit(2) | 128, 0x06, "-128: hundreds 1"},
      {kSigned | digit(3) | 127, 0x00, "127: no sign"},
      {kSigned | digit(2) | 100, 0x06, "100: hundreds 1"},
      {kSigned | digit(1) | 100, 0x3F, "100: tens 0 inside the number"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(static_cast<unsigned char>(image[static_cast<std::size_t>(c.address)]), c.segments)
        << c.what;
}

TEST(LanguageExamples, LoweredFormCompilesToTheSameImage) {
  for (const std::string base : {"traffic2", "sevenseg2", "display"}) {
    RunDirectory dir;
    write_file(dir.path, base + ".stf", example(base + ".stf"));
    const RunResult lowered =
        run_program({.directory = dir.path,
                     .program = Program::kStf,
                     .arguments = {"lower", base + ".stf", "-o", "PLAIN.STF"}});
    ASSERT_EQ(lowered.exit_status, 0) << base << ": " << lowered.err;
    const RunResult compiled = run_program({.directory = dir.path, .typed = "PLAIN\n"});
    ASSERT_NE(compiled.out.find("Program completed without error."), std::string::npos)
        << base << ": " << compiled.out;
    std::string image;
    ASSERT_TRUE(read_file(dir.path, "PLAIN.HEX", image)) << base;
    EXPECT_EQ(image, built(base + ".stf", "hex")) << base;
  }
}

// Each chip's plain table, compiled by the console compiler, gives that chip's image.
TEST(LanguageExamples, MicrocodeLowersToAPlainTablePerChip) {
  RunDirectory dir;
  write_file(dir.path, "ucode_chips.stf", example("ucode_chips.stf"));
  write_file(dir.path, "ucode_rows.stf", example("ucode_rows.stf"));
  const RunResult lowered =
      run_program({.directory = dir.path,
                   .program = Program::kStf,
                   .arguments = {"lower", "ucode_chips.stf", "-o", "CHIP.STF"}});
  ASSERT_EQ(lowered.exit_status, 0) << lowered.err;
  for (const std::string chip : {"HI", "LO"}) {
    const RunResult compiled = run_program({.directory = dir.path, .typed = "CHIP." + chip + "\n"});
    ASSERT_NE(compiled.out.find("Program completed without error."), std::string::npos)
        << chip << ": " << compiled.out;
    std::string image;
    ASSERT_TRUE(read_file(dir.path, "CHIP." + chip + ".HEX", image)) << chip;
    const RunResult built_chip =
        run_program({.directory = dir.path,
                     .program = Program::kStf,
                     .arguments = {"build", "ucode_chips.stf", "--chip", chip, "-o", "-"}});
    EXPECT_EQ(image, built_chip.out) << chip;
  }
}

}  // namespace
}  // namespace stf::testing
