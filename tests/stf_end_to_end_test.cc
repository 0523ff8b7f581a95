// `stf build` as a script or a makefile meets it: whole runs kept as data (the files
// before, the command line, every byte of standard output and standard error, the exit
// status and the files after), then the faults of the file system around the image.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/fixtures.h"
#include "tests/golden_cases.h"
#include "tests/program_runner.h"
#include "tests/stf_cases.h"

namespace stf::testing {
namespace {

// The build fault tests below lay down this one table; where a build succeeds, its output is
// compared with kSmallImage, so the two must stay in step.
const std::string& kSmall = kStfSmall;

// Holds no state of its own: every suite instantiated below runs the same body, and a case differs
// only in its data.
class Stf : public ::testing::TestWithParam<StfCase> {};

// Lays out the case's files, runs the program among them, then compares the outcome and the files.
// The closing comparison of the whole listing catches a file nobody expected, such as a temporary
// one left behind, because the loop over c.after looks only at the names it is given.
TEST_P(Stf, EveryByte) {
  const StfCase& c = GetParam();
  RunDirectory dir;
  std::vector<std::string> expected_names;
  for (const auto& [name, bytes] : c.files) {
    // A name ending in '/' asks for a directory and its bytes are ignored: "out/" is made by mkdir
    // and expected afterwards as "out". back() needs a name that is not empty.
    if (name.back() != '/') {
      write_file(dir.path, name, bytes);
      continue;
    }
    ::mkdir((dir.path + "/" + name).c_str(), 0755);
    // A directory is expected to outlive the run without being named in c.after. Plain files are
    // not added here, so a case must list every one it expects to find, its own table included.
    expected_names.push_back(name.substr(0, name.size() - 1));
  }
  const RunResult result = run_program({.directory = dir.path,
                                        .typed = c.input,
                                        .program = Program::kStf,
                                        .arguments = c.arguments});
  EXPECT_EQ(result.exit_status, c.exit_status);
  EXPECT_EQ(result.out, c.out);
  EXPECT_EQ(result.err, c.err);
  for (const FileAfter& file : c.after) {
    std::string bytes;
    // No value means the file must be absent, while an empty string means it exists with no bytes.
    // The continue keeps the absent name out of the expected listing.
    if (!file.bytes) {  // must not exist
      EXPECT_FALSE(read_file(dir.path, file.name, bytes)) << file.name;
      continue;
    }
    ASSERT_TRUE(read_file(dir.path, file.name, bytes)) << file.name;
    EXPECT_EQ(bytes, *file.bytes) << file.name;
    expected_names.push_back(file.name);
  }
  // Vector equality depends on order, and a case may name its files in any order.
  std::sort(expected_names.begin(), expected_names.end());
  EXPECT_EQ(list_directory(dir.path), expected_names);
}

// gtest accepts only letters, digits and underscores here and wants names unique within one suite,
// so a StfCase name must keep to that.
std::string case_name(const ::testing::TestParamInfo<StfCase>& info) { return info.param.name; }

// The prefix keeps equal case names in different suites apart and serves as a filter, as in
// Graph/Stf.EveryByte/TrafficDiagram.
INSTANTIATE_TEST_SUITE_P(Build, Stf, ::testing::ValuesIn(build_cases()), case_name);
INSTANTIATE_TEST_SUITE_P(Check, Stf, ::testing::ValuesIn(check_cases()), case_name);
INSTANTIATE_TEST_SUITE_P(Diff, Stf, ::testing::ValuesIn(diff_cases()), case_name);
INSTANTIATE_TEST_SUITE_P(Graph, Stf, ::testing::ValuesIn(graph_cases()), case_name);
INSTANTIATE_TEST_SUITE_P(Decompile, Stf, ::testing::ValuesIn(decompile_cases()), case_name);
INSTANTIATE_TEST_SUITE_P(Language, Stf, ::testing::ValuesIn(language_cases()), case_name);
INSTANTIATE_TEST_SUITE_P(Tests, Stf, ::testing::ValuesIn(test_cases()), case_name);
INSTANTIATE_TEST_SUITE_P(Wide, Stf, ::testing::ValuesIn(wide_cases()), case_name);

// Graphviz draws every DOT text the graph cases produce.
TEST(GraphRendering, DotAcceptsEveryGraph) {
  // The shell's own lookup decides: a non-zero status means no dot on the PATH, and the test is
  // skipped rather than failed.
  if (std::system("command -v dot >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "Graphviz is not installed (Debian package graphviz)";
  for (const StfCase& c : graph_cases()) {
    // Searching backwards from position 0 can match only at the start, so this is a starts-with
    // test. Cases with empty output, such as errors or diagrams written to a file, are passed
    // over.
    if (c.out.rfind("digraph", 0) != 0) continue;
    RunDirectory dir;
    write_file(dir.path, "G.dot", c.out);
    // Only dot's exit status is judged, not the picture. The single quotes hold as long as the
    // directory's path has no quote in it.
    EXPECT_EQ(
        std::system(("dot -Tsvg '" + dir.path + "/G.dot' -o '" + dir.path + "/G.svg'").c_str()), 0)
        << c.name;
  }
}

// The image in hex is exactly what the console compiler writes for every example.
TEST(BuildExamples, HexIsTheConsoleCompilersImage) {
  for (const char* base : {"SEVENSEG", "TRAFFIC", "SINE"}) {
    RunDirectory dir;
    std::string table, image;
    const std::string examples = std::string(STF2HEX_SOURCE_DIR) + "/examples";
    ASSERT_TRUE(read_file(examples, std::string(base) + ".STF", table));
    ASSERT_TRUE(read_file(examples, std::string(base) + ".HEX", image));
    write_file(dir.path, std::string(base) + ".STF", table);
    // No -f is given, so the comparison also pins hex as the default format; -o - sends the image
    // to standard output, where it is compared byte for byte.
    const RunResult built =
        run_program({.directory = dir.path,
                     .program = Program::kStf,
                     .arguments = {"build", std::string(base) + ".STF", "-o", "-"}});
    EXPECT_EQ(built.exit_status, 0) << base;
    EXPECT_EQ(built.out, image) << base;
  }
}

// Faults of the file system: the old image stays, no temporary file is left.
TEST(BuildFaults, FullDiskKeepsTheOldImage) {
  // Hex and bin are ours to write; the library's formats pass through a file in memory
  // a piece at a time, where the same limit stops the library's writer.
  for (const char* format : {"hex", "bin", "srec"}) {
    const bool ours = std::string(format) == "hex" || std::string(format) == "bin";
    RunDirectory dir;
    write_file(dir.path, "SMALL.STF", kSmall);
    write_file(dir.path, "SMALL.img", "old");
    const RunResult result =
        run_program({.directory = dir.path,
                     .file_size_limit = 8,
                     .program = Program::kStf,
                     .arguments = {"build", "SMALL.STF", "-f", format, "-o", "SMALL.img"}});
    EXPECT_EQ(result.exit_status, 2) << format;
    // Anything printed before the first "stf build: " is skipped; from there on the text must
    // match to the end.
    EXPECT_EQ(result.err.substr(result.err.find("stf build: ")),
              ours ? "stf build: cannot write SMALL.img: File too large\n"
                   : "stf build: the image could not be made: File too large\n")
        << result.err;
    std::string bytes;
    ASSERT_TRUE(read_file(dir.path, "SMALL.img", bytes));
    EXPECT_EQ(bytes, "old") << format;
    EXPECT_EQ(list_directory(dir.path), (std::vector<std::string>{"SMALL.STF", "SMALL.img"}));
  }
}

// On Linux /dev/full fails every write with ENOSPC, which gives the disk-full error without
// filling a disk. The listing then shows that nothing was left beside the table.
TEST(BuildFaults, FullDeviceIsAFailure) {
  RunDirectory dir;
  write_file(dir.path, "SMALL.STF", kSmall);
  const RunResult result = run_program({.directory = dir.path,
                                        .program = Program::kStf,
                                        .arguments = {"build", "SMALL.STF", "-o", "/dev/full"}});
  EXPECT_EQ(result.exit_status, 2);
  EXPECT_EQ(result.err, "stf build: cannot write /dev/full: No space left on device\n");
  EXPECT_EQ(list_directory(dir.path), (std::vector<std::string>{"SMALL.STF"}));
}

TEST(BuildFaults, ReadOnlyDirectoryAndImage) {
  // Root ignores file modes: the run is an unprivileged user's.
  RunDirectory dir;
  write_file(dir.path, "SMALL.STF", kSmall);
  write_file(dir.path, "SMALL.HEX", "old");
  ::chmod((dir.path + "/SMALL.HEX").c_str(), 0444);
  // Renaming over a file asks for write permission on its directory, not on the file, so this run
  // pins that the image's own mode 0444 is respected.
  const RunResult read_only_image = run_program({.directory = dir.path,
                                                 .user = User::kUnprivileged,
                                                 .program = Program::kStf,
                                                 .arguments = {"build", "SMALL.STF"}});
  EXPECT_EQ(read_only_image.exit_status, 2);
  EXPECT_EQ(read_only_image.err, "stf build: cannot replace SMALL.HEX: Permission denied\n");
  ::chmod((dir.path + "/SMALL.HEX").c_str(), 0666);
  ::chmod(dir.path.c_str(), 0555);
  // The image is writable again and the directory is 0555, so this time only the directory stands
  // in the way. The checks of the old bytes further down cover both runs.
  const RunResult read_only_directory = run_program({.directory = dir.path,
                                                     .user = User::kUnprivileged,
                                                     .program = Program::kStf,
                                                     .arguments = {"build", "SMALL.STF"}});
  ::chmod(dir.path.c_str(), 0777);
  EXPECT_EQ(read_only_directory.exit_status, 2);
  EXPECT_EQ(read_only_directory.err, "stf build: cannot create a file in .: Permission denied\n");
  std::string bytes;
  ASSERT_TRUE(read_file(dir.path, "SMALL.HEX", bytes));
  EXPECT_EQ(bytes, "old");
  EXPECT_EQ(list_directory(dir.path), (std::vector<std::string>{"SMALL.HEX", "SMALL.STF"}));
}

// A replaced image keeps the old file's permissions, not those of a file made new; a new
// one gets what any new file would, 0666 less the umask (which the run inherits).
TEST(BuildFaults, ImageModeKeptOrFromTheUmask) {
  // The first two rows use a umask that would give a new file another mode: 0666 less 022 is 0644,
  // not 0640, and less 077 it is 0600, not 0751. The last two start without an image: 0666 less
  // 027 is 0640, less 002 it is 0664.
  const struct {
    mode_t before;  // 0: no image yet
    mode_t umask;
    mode_t after;
  } modes[] = {{0640, 022, 0640}, {0751, 077, 0751}, {0, 027, 0640}, {0, 002, 0664}};
  // Modes are compared as text so that a failure prints 0640 and not the decimal 416.
  auto octal = [](mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode));
    return std::string(text);
  };
  for (const auto& m : modes) {
    RunDirectory dir;
    write_file(dir.path, "SMALL.STF", kSmall);
    if (m.before != 0) {
      write_file(dir.path, "SMALL.HEX", "old");
      ::chmod((dir.path + "/SMALL.HEX").c_str(), m.before);
    }
    // The umask belongs to the whole process, so it is put back straight after the run, before an
    // ASSERT can leave the test early.
    const mode_t saved = ::umask(m.umask);
    const RunResult result = run_program(
        {.directory = dir.path, .program = Program::kStf, .arguments = {"build", "SMALL.STF"}});
    ::umask(saved);
    const std::string row = "before " + octal(m.before) + ", umask " + octal(m.umask);
    EXPECT_EQ(result.exit_status, 0) << row << ": " << result.err;
    struct stat image {};
    ASSERT_EQ(::stat((dir.path + "/SMALL.HEX").c_str(), &image), 0) << row;
    // st_mode carries the file type as well; the mask turns 0100640 into 0640.
    EXPECT_EQ(octal(image.st_mode & 07777), octal(m.after)) << row;
    std::string bytes;
    ASSERT_TRUE(read_file(dir.path, "SMALL.HEX", bytes));
    EXPECT_EQ(bytes, kSmallImage) << row;
    EXPECT_EQ(list_directory(dir.path), (std::vector<std::string>{"SMALL.HEX", "SMALL.STF"}));
  }
}

// Mode 0200 lets the owner write but nobody read. The run is unprivileged because root would read
// the table all the same.
TEST(BuildFaults, UnreadableTable) {
  RunDirectory dir;
  write_file(dir.path, "SMALL.STF", kSmall);
  ::chmod((dir.path + "/SMALL.STF").c_str(), 0200);
  const RunResult result = run_program({.directory = dir.path,
                                        .user = User::kUnprivileged,
                                        .program = Program::kStf,
                                        .arguments = {"build", "SMALL.STF"}});
  EXPECT_EQ(result.exit_status, 2);
  EXPECT_EQ(result.err, "stf build: SMALL.STF: Permission denied\n");
  EXPECT_EQ(list_directory(dir.path), (std::vector<std::string>{"SMALL.STF"}));
}

}  // namespace
}  // namespace stf::testing
