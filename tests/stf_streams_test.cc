// Inputs that can be read only once: a FIFO in place of a table or an image gives what the
// same bytes in a regular file give, whether the command looks at it once or twice.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "table/language_table.h"
#include "tests/fixtures.h"
#include "tests/program_runner.h"
#include "tests/stf_cases.h"

namespace stf::testing {
namespace {

struct Streamed {
  const char* name;                    // the test's word for it
  std::string fifo_bytes;              // what the FIFO carries
  std::vector<std::string> arguments;  // F names the FIFO
};

TEST(Streams, AFifoReadsAsTheSameBytesInAFile) {
  const Streamed cases[] = {
      {"ImageSide", kStfSmallBin, {"diff", "SMALL.STF", "F", "--b-format", "bin"}},
      {"ImageSideFound", kStfSmallBin, {"diff", "SMALL.STF", "F"}},
      {"TableSide", kStfSmall, {"diff", "F", "SMALL.bin"}},
      {"CheckedTable", kStfSmall, {"check", "-Wredundant", "F"}},
      {"ExplainedAddress", kStfSmall, {"explain", "F", "0xC"}},
      {"ExplainedLine", kStfSmall, {"explain", "F", "--line", "5"}},
      {"BuiltTable", kStfSmall, {"build", "F", "-o", "-"}},
  };
  for (const Streamed& c : cases) {
    const auto run = [&](const std::string& input) {
      RunDirectory dir;
      write_file(dir.path, "SMALL.STF", kStfSmall);
      write_file(dir.path, "SMALL.bin", kStfSmallBin);
      std::thread writer;
      if (input == "fifo") {
        EXPECT_EQ(::mkfifo((dir.path + "/F").c_str(), 0600), 0);
        writer =
            std::thread([&] { std::ofstream(dir.path + "/F", std::ios::binary) << c.fifo_bytes; });
      } else {
        write_file(dir.path, "F", c.fifo_bytes);
      }
      RunResult result =
          run_program({.directory = dir.path, .program = Program::kStf, .arguments = c.arguments});
      if (writer.joinable()) {
        // Should the program not have opened the FIFO, the writer waits for a reader.
        const int release = ::open((dir.path + "/F").c_str(), O_RDONLY | O_NONBLOCK);
        writer.join();
        if (release >= 0) ::close(release);
      }
      return result;
    };
    const RunResult from_file = run("file");
    const RunResult from_fifo = run("fifo");
    EXPECT_LE(from_file.exit_status, 1) << c.name << ": " << from_file.err;
    EXPECT_EQ(from_fifo.exit_status, from_file.exit_status) << c.name;
    EXPECT_EQ(from_fifo.out, from_file.out) << c.name;
    EXPECT_EQ(from_fifo.err, from_file.err) << c.name;
  }
}

}  // namespace
}  // namespace stf::testing

namespace stf::testing {
namespace {

// Three million lines that all match every address: what a command keeps per line, or per
// earlier matching line, would pass the bound; what it needs of them must not.
TEST(Streams, LongTablesInBoundedMemory) {
  RunDirectory dir;
  std::string table = "Every line\r\nmatches every address\r\n14 00000000\r\n";
  const std::string line = "XXXXXXXXXXXXXX 00000001\r\n";
  table.reserve(table.size() + 3000000 * line.size());
  for (int i = 0; i < 3000000; ++i) table += line;
  write_file(dir.path, "T.STF", table);
  table.clear();
  table.shrink_to_fit();
  const std::vector<std::vector<std::string>> runs = {
      {"check", "-Wredundant", "T.STF"},
      {"explain", "T.STF", "5"},
      {"graph", "T.STF", "--state", "A13:D0", "-o", "-"}};
  for (const std::vector<std::string>& arguments : runs) {
    const RunResult result =
        run_program({.directory = dir.path, .program = Program::kStf, .arguments = arguments});
    EXPECT_LE(result.exit_status, 1) << arguments[0] << ": " << result.err.substr(0, 200);
    EXPECT_LT(result.peak_kib, kMemoryBoundKib) << arguments[0];
  }
}

#if defined(STF2HEX_SANITIZED)
constexpr double kCheckSeconds = 40;  // the sanitizers' checks take their own time
constexpr double kBuildSeconds = 40;
#else
constexpr double kCheckSeconds = 4;
constexpr double kBuildSeconds = 4;
#endif

// Tables in the language as large as a table may be, each made of what costs its reading
// the most a byte: a row of one-line conditions, a list, chains of operators, rows of a
// few bytes, sets, errors, and one at every bound on what a table holds. Every command that
// reads one stays in the bound, and quickly: a row's conditions were once each checked
// against all those before them.
TEST(Streams, LanguageTablesAtTheirLimitInBoundedMemory) {
  RunDirectory dir;
  std::string head = "stf 2\n";
  for (int k = 0; k < 20; ++k)
    head += "in " + std::string(1, static_cast<char>('a' + k)) + " A" + std::to_string(k) + "\n";
  head += "out x D7-D0\n";
  const std::size_t room = kMaxLanguageBytes - head.size() - 64;
  // `unit` again and again, cut into lines of about `line` bytes between `before` and
  // `after`, to the table's limit.
  const auto table = [&](const std::string& before, const std::string& unit,
                         const std::string& after, std::size_t line) {
    std::string text = head;
    std::string current = before;
    while (text.size() + current.size() + unit.size() + after.size() < head.size() + room) {
      current += unit;
      if (current.size() >= line) {
        text += current + after;
        current = before;
      }
    }
    return text + current + after;
  };
  // As many names, rows, conditions, values and steps as a table may hold, all at once.
  const auto at_the_bounds = [&] {
    std::string text = head;
    for (std::size_t k = 0; k + 21 < EntryBounds::kNames; ++k)
      text += "let k" + std::to_string(k) + " = " + std::to_string(k) + "\n";
    for (std::size_t k = 0; k < EntryBounds::kRows; ++k)
      text += "b=" + std::to_string(k % 2) + " c=1:x=" + std::to_string(k % 256) + "\n";
    text += "test \"t\"\n";
    for (std::size_t k = 0; k < EntryBounds::kSteps; ++k) text += "a=1\n";
    return text + "end\n";
  };
  const std::vector<std::pair<std::string, std::string>> tables = {
      {"BITS.stf", table("", "a ", ": x=1\n", room)},
      {"LIST.stf", table("let L = [", "1,", "1]\n", room) + "*: x=L[0]\n"},
      {"BINARY.stf", table("*: x=", "1+", "1\n", 380)},
      {"TERNARY.stf", table("*: x=", "1?1:", "1\n", 380)},
      {"TINY.stf", table("", "a:x=1\n", "", 1)},
      {"SETS.stf", table("b=0 a={", "1,", "1}: x=1\n", 4000)},
      // Nothing but errors: a value that does not fit at every other byte, a line that
      // cannot be read at every other.
      {"UNFIT.stf", table("b=0 a={", "2,", "2}: x=1\n", 4000)},
      {"BAD.stf", table("", "@\n", "", 1)},
      {"BOUNDS.stf", at_the_bounds()}};
  for (const auto& [name, text] : tables) {
    ASSERT_LE(text.size(), kMaxLanguageBytes) << name;
    write_file(dir.path, name, text);
  }
  for (const auto& [name, text] : tables) {
    std::vector<std::vector<std::string>> runs = {{"build", name, "-f", "bin", "-o", "OUT.bin"},
                                                  {"explain", name, "5"},
                                                  {"lower", name, "-o", "OUT.STF"},
                                                  {"check", name}};
    for (const std::vector<std::string>& arguments : runs) {
      const auto start = std::chrono::steady_clock::now();
      const RunResult result =
          run_program({.directory = dir.path, .program = Program::kStf, .arguments = arguments});
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      EXPECT_LE(result.exit_status, 2)
          << name << " " << arguments[0] << ": " << result.err.substr(0, 200);
      EXPECT_EQ(result.signal, 0) << name << " " << arguments[0];
      EXPECT_LT(result.peak_kib, kMemoryBoundKib) << name << " " << arguments[0];
      if (arguments[0] == "build") {
        EXPECT_LT(seconds, kBuildSeconds) << name;
      }
      if (arguments[0] == "check") {
        EXPECT_LT(seconds, kCheckSeconds) << name;
      }
    }
  }
}

}  // namespace
}  // namespace stf::testing

namespace stf::testing {
namespace {

// Past the diagnostics a table keeps, errors are counted: the ones shown are still the
// first in reading order, those found working the rows out (before the bad lines, found
// after them) among them, and the count is of every error.
TEST(Streams, LanguageErrorsPastThoseKeptAreCounted) {
  RunDirectory dir;
  std::string text = "stf 2\nin a A0\nout x D7-D0\ninclude \"I.stf\"\n";
  for (int k = 2; k < 10; ++k) text += "a=" + std::to_string(k) + ": x=1\n";
  const std::size_t bad = 3 * kKeptDiagnostics;
  for (std::size_t k = 0; k < bad; ++k) text += "@\n";
  write_file(dir.path, "T.stf", text);
  write_file(dir.path, "I.stf", "in b A2-A1\nb=7: x=1\n@\n");
  const RunResult result = run_program({.directory = dir.path,
                                        .program = Program::kStf,
                                        .arguments = {"build", "T.stf", "-o", "OUT.bin"}});
  EXPECT_EQ(result.exit_status, 1);
  std::vector<std::string> errors;
  for (std::size_t at = 0; at < result.err.size();) {
    const std::size_t end = result.err.find('\n', at);
    const std::string line = result.err.substr(at, end - at);
    if (line.find(": error: ") != std::string::npos) errors.push_back(line);
    at = end == std::string::npos ? result.err.size() : end + 1;
  }
  ASSERT_EQ(errors.size(), 20u) << result.err.substr(0, 400);
  EXPECT_EQ(errors[0], "I.stf:2:3: error: 7 does not fit 'b' (2 lines: 0 to 3)");
  EXPECT_EQ(errors[1], "I.stf:3:1: error: unexpected character");
  EXPECT_EQ(errors[2], "T.stf:5:3: error: 2 does not fit 'a' (1 line: 0 to 1)");
  EXPECT_EQ(errors[9], "T.stf:12:3: error: 9 does not fit 'a' (1 line: 0 to 1)");
  EXPECT_EQ(errors[10], "T.stf:13:1: error: unexpected character");
  EXPECT_EQ(errors[19], "T.stf:22:1: error: unexpected character");
  const std::size_t total = bad + 8 + 2;
  EXPECT_NE(result.err.find("T.stf: " + std::to_string(total - 20) + " more errors not shown\n" +
                            "T.stf: " + std::to_string(total) + " errors, no image written\n"),
            std::string::npos)
      << result.err.substr(result.err.size() - std::min<std::size_t>(result.err.size(), 200));
  EXPECT_EQ(result.out, "");
  // Words that do not fit are found address by address: here the last row's first.
  std::string reversed = "stf 2\nin b A13-A0\nout x D7-D0\n";
  for (int k = 16383; k >= 0; --k) reversed += "b=" + std::to_string(k) + ": x=256\n";
  write_file(dir.path, "R.stf", reversed);
  const RunResult words = run_program({.directory = dir.path,
                                       .program = Program::kStf,
                                       .arguments = {"build", "R.stf", "-o", "OUT.bin"}});
  EXPECT_EQ(words.err.substr(0, words.err.find('\n')),
            "R.stf:4:10: error: 'x' = 256 does not fit (8 lines: 0 to 255) at address 0x3FFF "
            "(b=16383)");
  EXPECT_NE(words.err.find("R.stf: 16364 more errors not shown\nR.stf: 16384 errors"),
            std::string::npos);
}

// A file past the most a command reads is refused before it is read, table or image, by
// every command that reads one; nothing is left behind. (The files are sparse: they take
// no room.)
TEST(Streams, FilesPastTheBound) {
  RunDirectory dir;
  write_file(dir.path, "SMALL.STF", kStfSmall);
  for (const char* name : {"BIG.STF", "BIG.hex"}) {
    write_file(dir.path, name, "");
    ASSERT_EQ(::truncate((dir.path + "/" + name).c_str(), (1LL << 30) + 1), 0);
  }
  const std::string past = ": more than 1 GiB, the most read from a file\n";
  const struct {
    std::vector<std::string> arguments;
    std::string err;
  } cases[] = {
      {{"check", "BIG.STF"}, "stf check: BIG.STF" + past},
      {{"build", "BIG.STF", "-o", "OUT.hex"}, "stf build: BIG.STF" + past},
      {{"explain", "BIG.STF", "0"}, "stf explain: BIG.STF" + past},
      {{"lower", "BIG.STF", "-o", "OUT.STF"}, "stf lower: BIG.STF" + past},
      {{"graph", "BIG.STF", "--state", "A1:D0", "-o", "OUT.dot"}, "stf graph: BIG.STF" + past},
      {{"diff", "SMALL.STF", "BIG.hex"}, "stf diff: BIG.hex" + past},
      {{"decompile", "BIG.hex", "-o", "OUT.STF"}, "stf decompile: BIG.hex" + past},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    const RunResult result =
        run_program({.directory = dir.path, .program = Program::kStf, .arguments = c.arguments});
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(list_directory(dir.path),
              (std::vector<std::string>{"BIG.STF", "BIG.hex", "SMALL.STF"}));
  }
}

// Standard input past the most a command copies is refused with the bound, not taken in
// without end, whether the command reads it once or more.
TEST(Streams, StandardInputPastTheBound) {
  struct statvfs room {};
  const char* tmpdir = std::getenv("TMPDIR");
  const std::string directory = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
  if (::statvfs(directory.c_str(), &room) != 0 ||
      static_cast<unsigned long long>(room.f_bavail) * room.f_frsize < (3ULL << 30))
    GTEST_SKIP() << "the copy needs more than 1 GiB free in " << directory;
  RunDirectory dir;
  const std::string err = dir.path + "/err";
  for (const std::string command_name : {"check", "build"}) {
    const std::string command = "head -c 1073741825 /dev/zero | '" + std::string(STF_BINARY) +
                                "' " + command_name + " - 2>'" + err + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    std::ifstream said(err);
    const std::string text((std::istreambuf_iterator<char>(said)),
                           std::istreambuf_iterator<char>());
    EXPECT_EQ(text,
              "stf " + command_name +
                  ": <stdin>: more than 1 GiB, the most read from a pipe or standard input\n");
  }
}

}  // namespace
}  // namespace stf::testing
