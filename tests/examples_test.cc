// The checked-in examples compile to their checked-in images, and those images work in
// the tools a designer already has: xxd, srec_cat and a Verilog simulator.
#include <utime.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/program_runner.h"

namespace stf::testing {
namespace {

// Runs the program on the checked-in example tables inside fresh run directories and compares the
// results with the checked-in images. Most tests share one path: a helper writes a table and runs
// the program, an outside tool reads the image, and its result is compared with bytes that
// memory_of parses from the checked-in .HEX. A helper that makes the image has to run before those
// that read it, since they find it by file name in the same run directory. Tests needing an
// outside tool skip themselves when it is not installed, and the make tests also change a table to
// see the build stop.
struct Example {
  const char* base;  // base name of the table and the image
  int n;             // address lines
};

constexpr Example kExamples[] = {{"SEVENSEG", 4}, {"TRAFFIC", 6}, {"SINE", 14}};

// Commands use this path after a cd into the run directory, so a relative source directory would
// resolve against the wrong place.
const std::string kExamplesDir = std::string(STF2HEX_SOURCE_DIR) + "/examples";

// The shell's own lookup decides: command -v exits with 0 when the name resolves, and its output
// is discarded.
bool have(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Returns the raw status of std::system, not an exit code, so compare it with 0 and nothing else.
// The && keeps the command from running in the wrong directory if the cd fails. The directory
// stands in single quotes and must not contain one itself.
int shell(const std::string& dir, const std::string& command) {
  return std::system(("cd '" + dir + "' && " + command).c_str());
}

// Uses EXPECT_TRUE because gtest's ASSERT macros need a function returning void. An unreadable
// file therefore fails the test but still returns to the caller, which goes on with whatever was
// read.
std::string checked_in(const std::string& name) {
  std::string bytes;
  EXPECT_TRUE(read_file(kExamplesDir, name, bytes)) << name;
  return bytes;
}

// The memory an image describes: its hex pairs in address order.
std::string memory_of(const std::string& image) {
  std::string memory;
  // Writing the bound as i + 1 < size keeps an empty image from wrapping around, as size - 1
  // would.
  for (std::size_t i = 0; i + 1 < image.size(); ++i) {
    // Separators and line ends fail this check and are stepped over one at a time. For "0A 1B",
    // the pair at 0 gives 0x0A, the space at 2 is passed, and the pair at 3 gives 0x1B. The casts
    // matter because isxdigit is undefined for negative values.
    if (std::isxdigit(static_cast<unsigned char>(image[i])) &&
        std::isxdigit(static_cast<unsigned char>(image[i + 1]))) {
      memory += static_cast<char>(std::stoi(image.substr(i, 2), nullptr, 16));
      // Skips the second digit, which would otherwise be taken as the first of another pair.
      ++i;
    }
  }
  return memory;
}

// A run directory holding the example's table and the image the program made of it.
void compile(const Example& example, RunDirectory& dir) {
  const std::string table = std::string(example.base) + ".STF";
  write_file(dir.path, table, checked_in(table));
  // The base name goes in as typed input, without an extension; the program finds BASE.STF and
  // writes BASE.HEX beside it.
  RunResult result =
      run_program({.directory = dir.path, .typed = std::string(example.base) + "\n"});
  ASSERT_EQ(result.exit_status, 0) << result.out << result.err;
  // Exit status 0 is not enough, because the program also exits with 0 after an "aborting"
  // message. A failed ASSERT here leaves just this helper, so the calling test carries on and
  // fails further down as well.
  ASSERT_NE(result.out.find("Program completed without error."), std::string::npos) << result.out;
}

// The raw binary xxd makes of the example's image in the run directory (BASE.BIN).
std::string raw_binary(const Example& example, const RunDirectory& dir) {
  const std::string base = example.base;
  // With -r -p xxd turns plain hex digits back into bytes and ignores the line breaks. BASE.HEX
  // must already be there from compile.
  EXPECT_EQ(shell(dir.path, "xxd -r -p " + base + ".HEX " + base + ".BIN"), 0);
  std::string binary;
  EXPECT_TRUE(read_file(dir.path, base + ".BIN", binary)) << base;
  return binary;
}

// What the Verilog model prints after loading the image: every address and its byte.
std::string simulated(const Example& example, const RunDirectory& dir, const std::string& image) {
  // -P sets the model's parameter N to the example's address lines. IMAGE needs two layers of
  // quotes: the single ones are for the shell, the double ones reach Verilog and make the macro a
  // string literal. vvp runs inside the run directory, so a bare image name resolves there, and -n
  // keeps it from waiting at an interactive prompt.
  EXPECT_EQ(shell(dir.path, "iverilog -g2005 -P rom_check.N=" + std::to_string(example.n) +
                                " -DIMAGE='\"" + image + "\"' -o sim '" + kExamplesDir +
                                "/rom_check.v' && vvp -n sim > read.txt"),
            0);
  std::string printed;
  EXPECT_TRUE(read_file(dir.path, "read.txt", printed));
  return printed;
}

// What the model must print for the memory a hex image describes.
std::string listing(const std::string& image) {
  const std::string memory = memory_of(image);
  std::string expected;
  for (std::size_t a = 0; a < memory.size(); ++a) {
    char line[32];
    // Address 5 holding 0x0A gives "5 0a". Without the cast a byte such as 0x80 could be
    // sign-extended and print as ffffff80. Even a 20-digit address fits in the 32 characters.
    std::snprintf(line, sizeof line, "%zu %02x\n", a, static_cast<unsigned char>(memory[a]));
    expected += line;
  }
  return expected;
}

TEST(Examples, CompileToTheCheckedInImages) {
  for (const Example& example : kExamples) {
    RunDirectory dir;
    compile(example, dir);
    std::string image;
    ASSERT_TRUE(read_file(dir.path, std::string(example.base) + ".HEX", image));
    EXPECT_EQ(image, checked_in(std::string(example.base) + ".HEX")) << example.base;
    // One byte for each address: 16 for SEVENSEG, 64 for TRAFFIC and 16384 for SINE.
    EXPECT_EQ(memory_of(image).size(), std::size_t{1} << example.n) << example.base;
  }
}

TEST(Examples, SineScriptWritesTheCheckedInTable) {
  RunDirectory dir;
  // The redirection is relative to the run directory, so the checked-in table is not overwritten.
  ASSERT_EQ(shell(dir.path, "sh '" + kExamplesDir + "/make_sine.sh' > SINE.STF"), 0);
  std::string table;
  ASSERT_TRUE(read_file(dir.path, "SINE.STF", table));
  EXPECT_EQ(table, checked_in("SINE.STF"));
}

TEST(ForeignTools, XxdGivesTheRawBinary) {
  if (!have("xxd")) GTEST_SKIP() << "xxd is not installed (Debian package xxd)";
  for (const Example& example : kExamples) {
    RunDirectory dir;
    compile(example, dir);
    const std::string binary = raw_binary(example, dir);
    EXPECT_EQ(binary.size(), std::size_t{1} << example.n) << example.base;
    // Two independent readings of the hex text must agree here, xxd's and that of memory_of.
    EXPECT_EQ(binary, memory_of(checked_in(std::string(example.base) + ".HEX"))) << example.base;
  }
}

TEST(ForeignTools, SrecCatMakesIntelHexOfTheBinary) {
  if (!have("srec_cat") || !have("xxd"))
    GTEST_SKIP() << "srec_cat or xxd is not installed (Debian packages srecord, xxd)";
  for (const Example& example : kExamples) {
    RunDirectory dir;
    compile(example, dir);
    const std::string base = example.base;
    const std::string binary = raw_binary(example, dir);
    // Goes from raw to Intel hex and back, so the comparison below shows whether any byte or
    // position changed on the way.
    ASSERT_EQ(
        shell(dir.path, "srec_cat " + base + ".BIN -binary -o " + base +
                            ".IHX -intel && srec_cat " + base + ".IHX -intel -o BACK.BIN -binary"),
        0);
    std::string intel, back;
    ASSERT_TRUE(read_file(dir.path, base + ".IHX", intel));
    ASSERT_TRUE(read_file(dir.path, "BACK.BIN", back));
    EXPECT_EQ(intel.substr(0, 1), ":") << base;
    EXPECT_NE(intel.find(":00000001FF"), std::string::npos) << base;  // the end record
    EXPECT_EQ(back, binary) << base;
  }
}

TEST(ForeignTools, VerilogSimulationReadsTheImage) {
  if (!have("iverilog") || !have("vvp"))
    GTEST_SKIP() << "iverilog is not installed (Debian package iverilog)";
  for (const Example& example : kExamples) {
    RunDirectory dir;
    compile(example, dir);
    const std::string base = example.base;
    // The model loads the freshly compiled image while the expected listing comes from the
    // checked-in one, so a difference in either the compiling or the loading shows up.
    EXPECT_EQ(simulated(example, dir, base + ".HEX"), listing(checked_in(base + ".HEX"))) << base;
  }
}

// The image of an example in a format, made by `stf build` in the run directory.
void build_format(const Example& example, const RunDirectory& dir, const std::string& format,
                  const std::string& output) {
  const std::string table = std::string(example.base) + ".STF";
  write_file(dir.path, table, checked_in(table));
  const RunResult result = run_program({.directory = dir.path,
                                        .program = Program::kStf,
                                        .arguments = {"build", table, "-f", format, "-o", output}});
  ASSERT_EQ(result.exit_status, 0) << result.err;
}

TEST(ForeignTools, SrecCatReadsEveryFormatBackToTheSameBytes) {
  if (!have("srec_cat")) GTEST_SKIP() << "srec_cat is not installed (Debian package srecord)";
  // Pairs the name stf build takes after -f with the option that tells srec_cat how to read the
  // same format.
  const struct {
    const char* format;
    const char* srec_cat_name;
  } formats[] = {{"bin", "-binary"}, {"ihex", "-intel"}, {"srec", "-motorola"}, {"mif", "-mif"}};
  for (const Example& example : kExamples) {
    const std::string memory = memory_of(checked_in(std::string(example.base) + ".HEX"));
    for (const auto& f : formats) {
      // A new directory for each format, since IMAGE and BACK.BIN are reused and a leftover could
      // pass for fresh output.
      RunDirectory dir;
      build_format(example, dir, f.format, "IMAGE");
      ASSERT_EQ(shell(dir.path,
                      std::string("srec_cat IMAGE ") + f.srec_cat_name + " -o BACK.BIN -binary"),
                0);
      std::string back;
      ASSERT_TRUE(read_file(dir.path, "BACK.BIN", back));
      EXPECT_EQ(back, memory) << example.base << " " << f.format;
    }
  }
}

TEST(ForeignTools, VerilogSimulationLoadsTheVmemImage) {
  if (!have("iverilog") || !have("vvp"))
    GTEST_SKIP() << "iverilog is not installed (Debian package iverilog)";
  for (const Example& example : kExamples) {
    RunDirectory dir;
    build_format(example, dir, "vmem", "IMAGE.mem");
    EXPECT_EQ(simulated(example, dir, "IMAGE.mem"),
              listing(checked_in(std::string(example.base) + ".HEX")))
        << example.base;
  }
}

// Makes a file an hour old, older than anything written since.
void age(const std::string& path) {
  // The two members are access and modification time; make goes by the second.
  const utimbuf an_hour_ago{::time(nullptr) - 3600, ::time(nullptr) - 3600};
  ASSERT_EQ(::utime(path.c_str(), &an_hour_ago), 0) << path;
}

TEST(ForeignTools, MakeRebuildsChangedTablesAndStopsAtABrokenOne) {
  if (!have("make")) GTEST_SKIP() << "make is not installed (Debian package make)";
  RunDirectory dir;
  // Tables come before their images in this list, so an image is not written earlier than its
  // table.
  for (const char* name :
       {"Makefile", "TRAFFIC.STF", "TRAFFIC.HEX", "SEVENSEG.STF", "SEVENSEG.HEX"})
    write_file(dir.path, name, checked_in(name));
  age(dir.path + "/TRAFFIC.HEX");  // the table changed after its image
  // Setting STF on the command line overrides the Makefile's own value, so the binary under test
  // is used. The redirection explains err.txt in the directory listing below.
  const std::string make = std::string("make -s STF='") + STF_BINARY + "' 2>err.txt";
  ASSERT_EQ(shell(dir.path, make), 0);
  std::string image, intel, table;
  ASSERT_TRUE(read_file(dir.path, "TRAFFIC.HEX", image));
  EXPECT_EQ(image, checked_in("TRAFFIC.HEX"));
  ASSERT_TRUE(read_file(dir.path, "TRAFFIC.ihx", intel));
  EXPECT_EQ(intel.substr(intel.size() - 12), ":00000001FF\n");
  // The full listing also shows that no temporary file stays behind. Names are in byte order,
  // upper case before lower.
  EXPECT_EQ(list_directory(dir.path),
            (std::vector<std::string>{"Makefile", "SEVENSEG.HEX", "SEVENSEG.STF", "SEVENSEG.ihx",
                                      "TRAFFIC.HEX", "TRAFFIC.STF", "TRAFFIC.ihx", "err.txt"}));

  // A lower-case x in the table: make stops with an error and the old image stays.
  table = checked_in("TRAFFIC.STF");
  // The replacement has the same length, so just the one character changes. If the checked-in
  // table no longer held "001XXX", find would return npos and replace would throw.
  table.replace(table.find("001XXX"), 6, "001xXX");
  write_file(dir.path, "TRAFFIC.STF", table);
  write_file(dir.path, "TRAFFIC.HEX", "old image");
  // Makes the image clearly older than the table; with nearly equal times make might see nothing
  // to do and the error would not arise.
  age(dir.path + "/TRAFFIC.HEX");
  EXPECT_NE(shell(dir.path, make), 0);
  ASSERT_TRUE(read_file(dir.path, "TRAFFIC.HEX", image));
  EXPECT_EQ(image, "old image");
  std::string err;
  ASSERT_TRUE(read_file(dir.path, "err.txt", err));
  EXPECT_NE(err.find("TRAFFIC.STF:"), std::string::npos) << err;
  EXPECT_NE(err.find(": error: 'x' is not a condition"), std::string::npos) << err;
}

// A step and an explain of one address name the same row and the same word: a sim of
// every address of traffic2.stf (the state set by reset, the inputs by the step) against
// stf explain of each.
TEST(Examples, SimAndExplainAgreeAtEveryAddress) {
  RunDirectory dir;
  write_file(dir.path, "traffic2.stf", checked_in("traffic2.stf"));
  // Splits the six address bits: state is the top three, then timer, car and walk. Address 46 is
  // 101110 in binary, so state=5 timer=1 car=1 walk=0.
  write_file(dir.path, "all.steps",
             "for a in 0..63 {\n  reset state=a >> 3\n"
             "  timer=(a >> 2) & 1 car=(a >> 1) & 1 walk=a & 1\n}\n");
  const RunResult sim = run_program({.directory = dir.path,
                                     .program = Program::kStf,
                                     .arguments = {"sim", "traffic2.stf", "--steps", "all.steps"}});
  ASSERT_EQ(sim.exit_status, 0) << sim.err;
  std::vector<std::string> arguments{"explain", "traffic2.stf"};
  for (int a = 0; a < 64; ++a) arguments.push_back(std::to_string(a));
  const RunResult explain =
      run_program({.directory = dir.path, .program = Program::kStf, .arguments = arguments});
  ASSERT_EQ(explain.exit_status, 0) << explain.err;
  // Both outputs are read side by side, relying on both listing the addresses in the order 0 to
  // 63.
  std::istringstream rows(sim.out), told(explain.out);
  std::string row, line;
  std::getline(rows, row);  // the header
  for (int a = 0; a < 64; ++a) {
    ASSERT_TRUE(std::getline(rows, row)) << a;
    std::istringstream words(row);
    unsigned step, state, timer, car, walk, next, lamps;
    words >> step >> state >> timer >> car >> walk >> next >> lamps;
    std::string by;
    // The last column may hold several words, such as "the default", so the rest of the line is
    // taken after skipping the padding.
    std::getline(words >> std::ws, by);
    EXPECT_EQ((state << 3 | timer << 2 | car << 1 | walk), static_cast<unsigned>(a));
    // Passes over what remains of the previous explanation until the next address begins.
    do ASSERT_TRUE(std::getline(told, line)) << a;
    while (line.rfind("address ", 0) != 0);
    const unsigned word =
        static_cast<unsigned>(std::stoul(line.substr(line.find(": 0x") + 4), nullptr, 16));
    // The word holds lamps in its low five bits and next above them: next=1 with lamps=3 makes
    // 0x23.
    EXPECT_EQ(next << 5 | lamps, word) << "address " << a;
    ASSERT_TRUE(std::getline(told, line)) << a;  // the address and word by their fields
    EXPECT_EQ(line.rfind("  state=", 0), 0u) << line;
    ASSERT_TRUE(std::getline(told, line)) << a;
    // sim and explain word the default case differently, so it is translated here; any other
    // decider is quoted as sim printed it.
    const std::string decider = by == "the default"
                                    ? std::string("  no row decides it: the default word")
                                    : "  decided by " + by + ":";
    EXPECT_EQ(line.substr(0, decider.size()), decider) << "address " << a;
  }
}

TEST(ForeignTools, MakeTestRunsTheExamplesTestsAndStopsAtAFailingOne) {
  if (!have("make")) GTEST_SKIP() << "make is not installed (Debian package make)";
  RunDirectory dir;
  for (const char* name : {"Makefile", "TRAFFIC.STF", "TRAFFIC.TESTS", "traffic2.stf"})
    write_file(dir.path, name, checked_in(name));
  const std::string make = std::string("make -s STF='") + STF_BINARY + "' test >out.txt";
  ASSERT_EQ(shell(dir.path, make), 0);
  std::string out;
  ASSERT_TRUE(read_file(dir.path, "out.txt", out));
  EXPECT_EQ(out,
            "traffic2.stf: 4 tests passed, 23 steps\n"
            "TRAFFIC.STF: 2 tests passed, 13 steps\n");

  // Main green no longer left for the walk button alone: its test fails, and make stops.
  std::string table = checked_in("traffic2.stf");
  // 15 is the length of " || car || walk". Like the edit of TRAFFIC.STF, this throws if the text
  // is no longer in the table.
  table.replace(table.find(" || car || walk"), 15, " || car");
  write_file(dir.path, "traffic2.stf", table);
  EXPECT_NE(shell(dir.path, make + " 2>/dev/null"), 0);
  ASSERT_TRUE(read_file(dir.path, "out.txt", out));
  // Compares the first output line whole. Address 0x05 is 000101 in binary, which is state 0 with
  // timer and walk set, the very case the edit took away.
  EXPECT_EQ(out.substr(0, out.find('\n') + 1),
            "traffic2.stf:62: test \"the walk button takes the lights round once\", step 1: "
            "expected next=1, got 0 (address 0x05, state=0 timer=1 car=0 walk=1, decided by "
            "line 34)\n");
  EXPECT_NE(out.find("traffic2.stf: 1 of 4 tests failed, 23 steps\n"), std::string::npos) << out;
  // The upper-case table's tests come second, so a missing result for them shows that make stopped
  // at the first failure.
  EXPECT_EQ(out.find("TRAFFIC.STF:"), std::string::npos) << out;
}

}  // namespace
}  // namespace stf::testing
