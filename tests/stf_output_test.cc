// What every command of stf does when its output cannot be written: a full device is a
// failure with its reason and status 2; a reader that went away (a closed pipe) ends the
// command quietly with status 2, never with a signal.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/program_runner.h"
#include "tests/stf_cases.h"

namespace stf::testing {
namespace {

struct Writer {
  const char* name;                    // the test's word for it
  const char* command;                 // as stf's messages name it: "stf build: "
  std::vector<std::string> arguments;  // a run that writes to standard output
};

const Writer kWriters[] = {
    {"BuildImage", "build", {"build", "SMALL.STF", "-o", "-"}},
    {"BuildFigures", "build", {"build", "SMALL.STF", "-o", "SMALL.bin", "-f", "bin", "-v"}},
    {"ExplainListing", "explain", {"explain", "SMALL.STF", "--listing"}},
    {"ExplainAddress", "explain", {"explain", "SMALL.STF", "3"}},
    {"DiffDifferences", "diff", {"diff", "SMALL.STF", "OTHER.STF"}},
    {"GraphDot", "graph", {"graph", "TOGGLE.STF", "--state", "A3:D0", "-o", "-"}},
    {"Help", "", {"--help"}},
    {"CommandHelp", "", {"diff", "--help"}},
    {"Version", "", {"--version"}},
};

RunResult run_writer(const Writer& writer, Output output) {
  RunDirectory dir;
  write_file(dir.path, "SMALL.STF", kStfSmall);
  std::string other = kStfSmall;
  other.replace(other.rfind("00000010"), 8, "00000011");  // the last line's value
  write_file(dir.path, "OTHER.STF", other);
  // A machine that draws without a warning.
  write_file(dir.path, "TOGGLE.STF", "Toggle\r\nTwo states\r\n 4 00000000\r\n0XXX 00000001\r\n1XXX 00000000\r\n");
  return run_program({.directory = dir.path,
                      .output = output,
                      .program = Program::kStf,
                      .arguments = writer.arguments});
}

TEST(OutputFaults, FullDeviceIsAWriteError) {
  for (const Writer& writer : kWriters) {
    const RunResult result = run_writer(writer, Output::kDevFull);
    const std::string prefix =
        *writer.command ? "stf " + std::string(writer.command) + ": " : std::string("stf: ");
    EXPECT_EQ(result.exit_status, 2) << writer.name;
    EXPECT_EQ(result.err, prefix + "write error: No space left on device\n") << writer.name;
  }
}

TEST(OutputFaults, ClosedPipeEndsQuietly) {
  for (const Writer& writer : kWriters) {
    const RunResult result = run_writer(writer, Output::kClosedPipe);
    EXPECT_EQ(result.signal, 0) << writer.name;
    EXPECT_EQ(result.exit_status, 2) << writer.name;
    EXPECT_EQ(result.err, "") << writer.name;
  }
}

}  // namespace
}  // namespace stf::testing
