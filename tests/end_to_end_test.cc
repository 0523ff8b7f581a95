// The built program run as a user runs it, compared byte for byte.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include <gtest/gtest.h>

#include "tests/fixtures.h"
#include "tests/golden_cases.h"
#include "tests/program_runner.h"

namespace stf::testing {
namespace {

// A FileAfter without bytes stands for a file that must be absent; one with bytes must exist and
// match exactly. The ASSERT leaves only this function, so after a missing file the later entries
// go unchecked while the calling test runs on. ASSERT also needs the void return type.
void expect_files(const std::string& dir, const std::vector<FileAfter>& after) {
  for (const FileAfter& file : after) {
    std::string bytes;
    bool present = read_file(dir, file.name, bytes);
    if (!file.bytes) {
      EXPECT_FALSE(present) << file.name << " must not exist";
    } else {
      ASSERT_TRUE(present) << file.name << " is missing";
      EXPECT_EQ(bytes, *file.bytes) << file.name;
    }
  }
}

// One golden case on one channel. The case is pointed to, not owned, and the tests run long after
// golden_runs() has returned, so the cases must live in storage that outlasts them.
struct GoldenRun {
  const GoldenCase* golden;
  Channel channel;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// GoldenRun. Without it a failing run would be shown as the raw bytes of the struct instead of the
// case's name.
void PrintTo(const GoldenRun& run, std::ostream* os) { *os << run.golden->name; }

class Golden : public ::testing::TestWithParam<GoldenRun> {};

TEST_P(Golden, EveryByte) {
  const GoldenCase& golden = *GetParam().golden;
  const bool terminal = GetParam().channel == Channel::kTerminal;
  RunDirectory dir;
  // The directory must be filled before the program starts. It is fresh for each run, so the pipe
  // and the terminal run of one case cannot see each other's output.
  for (const auto& [name, bytes] : golden.files) write_file(dir.path, name, bytes);
  RunResult result =
      run_program({.directory = dir.path, .typed = golden.typed, .channel = GetParam().channel});
  // Only the expected standard output is adapted to the channel; standard error is compared as the
  // case gives it, on a terminal and on a pipe alike.
  EXPECT_EQ(result.out, for_channel(golden.out, terminal));
  EXPECT_EQ(result.err, golden.err);
  EXPECT_EQ(result.exit_status, golden.exit_status);
  EXPECT_EQ(result.signal, 0);
  expect_files(dir.path, golden.after);
}

// Each condition excludes the opposite channel, so a case marked for neither one alone passes both
// and gives two runs. A case marked kPipe passes the first and fails the second: one run, through
// a pipe.
std::vector<GoldenRun> golden_runs() {
  std::vector<GoldenRun> runs;
  for (const GoldenCase& golden : golden_cases()) {
    if (golden.channels != Channels::kTerminal) runs.push_back({&golden, Channel::kPipe});
    if (golden.channels != Channels::kPipe) runs.push_back({&golden, Channel::kTerminal});
  }
  return runs;
}

// The suffix keeps test names unique, as GoogleTest demands: a case run on both channels would
// otherwise register the same name twice. The case names themselves may hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Runs, Golden, ::testing::ValuesIn(golden_runs()), [](const auto& info) {
  return info.param.golden->name + (info.param.channel == Channel::kPipe ? "_Pipe" : "_Terminal");
});

// ---------------------------------------------------------------------------------------
// Reading the state table file: every failure the reading finds, and the forms it takes.

struct ReadingCase {
  const char* name;
  std::string table;                 // the whole state table file
  std::string message;               // the final message as shown
  // Empty for a table that must be refused; the test then demands that an image already there
  // stays as it was and that no count of processed lines is shown.
  std::optional<std::string> image;  // the hex image file, when one must be written
};

// Builds the expected hex text for 2^n addresses: all hold `fill`, then each range is overwritten
// with `value`. Both ends of a range are included and must lie within 0 to 2^n - 1, since the
// index is not checked. With no ranges `value` has no effect.
std::string image_of(int n, std::uint8_t fill, std::initializer_list<std::pair<int, int>> ranges,
                     std::uint8_t value) {
  std::vector<std::uint8_t> memory(std::size_t{1} << n, fill);
  for (auto [from, to] : ranges)
    for (int a = from; a <= to; ++a) memory[a] = value;
  return hex_image(memory);
}

const char kOk[] = "Program completed without error.";
const std::string kHead = "First\r\nSecond\r\n";

std::vector<ReadingCase> reading_cases() {
  // The image shared by the accepted tables with N = 4: the default 00001111 is 0x0F and remains
  // at addresses 0 to 7, while 1XXX matches 8 to 15 and puts 00000001 there.
  const std::string ok4 = image_of(4, 0x0F, {{8, 15}}, 0x01);
  const std::string read3 = "Can't read third line of input (.STF) file - aborting.";
  // A blank N field gets this message and not the one for an unreadable third line, which is kept
  // for a field such as X8 or a missing line.
  const std::string range = "Number of address lines must be between 4 and 14 - aborting.";
  return {
      {"NoParameterLine", kHead, read3, std::nullopt},
      {"InvalidNField", kHead + "X8 00000000\r\n1XXX 00000001\r\n", read3, std::nullopt},
      {"BlankNField", kHead + "   00000000\r\n1XXX 00000001\r\n", range, std::nullopt},
      {"NAbove14", kHead + "15 00000000\r\n1XXX 00000001\r\n", range, std::nullopt},
      {"NBelow4", kHead + " 3 00000000\r\n1XX 00000001\r\n", range, std::nullopt},
      {"InvalidDefault", kHead + " 4 0000000a\r\n1XXX 00000001\r\n",
       "Can't convert default output value to hex - aborting.", std::nullopt},
      {"OnlyHeaderLines", kHead + " 4 00000000\r\n",
       "Error reading input (.STF) file line    4 - aborting.", std::nullopt},
      {"InvalidOutputGroup", kHead + " 4 00000000\r\n1XXX 00000001\r\n1XXX 0000000\r\n",
       "Illegal output data in state table line    2 - aborting.", std::nullopt},
      {"BlankBetweenGroups", kHead + " 4 00000000\r\n1XXX 0000 0001\r\n",
       "Illegal output data in state table line    1 - aborting.", std::nullopt},
      {"LowerCaseX", kHead + " 4 00000000\r\n1XXX 00000001\r\nxXXX 00000001\r\n",
       "Illegal condition character in state table line    2 - aborting.", std::nullopt},
      {"EmptyLineAmongLines", kHead + " 4 00000000\r\n1XXX 00000001\r\n\r\n0XXX 00000001\r\n",
       "Illegal condition character in state table line    2 - aborting.", std::nullopt},
      {"TabInConditions", kHead + " 4 00000000\r\n1\tXX 00000001\r\n",
       "Illegal condition character in state table line    1 - aborting.", std::nullopt},
      {"OutputFailureBeforeLaterCondition",
       kHead + " 4 00000000\r\n1XXX 0000000b\r\n1XXY 00000001\r\n",
       "Illegal output data in state table line    1 - aborting.", std::nullopt},
      {"ConditionCheckedBeforeOutput", kHead + " 4 00000000\r\n1XXZ 0000000b\r\n",
       "Illegal condition character in state table line    1 - aborting.", std::nullopt},
      {"BlankThenDigit", kHead + " 4 00001111\r\n1XXX 00000001\r\n", kOk, ok4},
      {"DigitThenBlank", kHead + "4  00001111\r\n1XXX 00000001\r\n", kOk, ok4},
      {"LeadingZero", kHead + "04 00001111\r\n1XXX 00000001\r\n", kOk, ok4},
      {"HexRadix", kHead + "#4 00001111\r\n1XXX 00000001\r\n", kOk, ok4},
      {"TabInNField", kHead + "\t4 00001111\r\n1XXX 00000001\r\n", kOk, ok4},
      {"AnySkippedColumns", kHead + " 4|00001111\r\n1XXX|00000001 trailing words\r\n", kOk, ok4},
      {"LfOnlyLines", "First\nSecond\n 4 00001111\n1XXX 00000001\n", kOk, ok4},
      {"TrailingCtrlZ", kHead + " 4 00001111\r\n1XXX 00000001\r\n\x1a", kOk, ok4},
      {"TrailingNulBytes", kHead + " 4 00001111\r\n1XXX 00000001\r\n" + std::string(3, '\0'), kOk,
       ok4},
      {"LastLineWithoutLineEnd", kHead + " 4 00001111\r\n1XXX 00000001", kOk, ok4},
      {"HexRadixFourteen", kHead + "#E 00001111\r\nXXXXXXXXXXXXXX 00000001\r\n", kOk,
       image_of(14, 0x01, {}, 0)},
  };
}

void PrintTo(const ReadingCase& c, std::ostream* os) { *os << c.name; }

class Reading : public ::testing::TestWithParam<ReadingCase> {};

TEST_P(Reading, FinalMessageAndImage) {
  const ReadingCase& c = GetParam();
  RunDirectory dir;
  write_file(dir.path, "T.STF", c.table);
  // A failing run must leave an existing image alone (a succeeding one would ask first).
  if (!c.image) write_file(dir.path, "T.HEX", "kept\r\n");
  RunResult result = run_program({.directory = dir.path, .typed = "T\n"});
  const std::string tail = "\r\n\r\n" + c.message + CLOSING;
  // Guards the subtraction below: the sizes are unsigned, so output shorter than the tail would
  // wrap around and make substr throw.
  ASSERT_GE(result.out.size(), tail.size());
  EXPECT_EQ(result.out.substr(result.out.size() - tail.size()), tail) << result.out;
  // A refused table also exits with 0; the message is what tells it apart. As the typed input ends
  // after the name, a refused run that went on to the replace question would meet the end of input
  // and exit with 1.
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.err, "");
  // The count belongs to runs that accepted the whole table, so it must appear exactly when an
  // image is expected.
  const bool counted = result.out.find("state table lines processed.") != std::string::npos;
  EXPECT_EQ(counted, c.image.has_value());
  std::string written, table;
  ASSERT_TRUE(read_file(dir.path, "T.HEX", written));
  EXPECT_EQ(written, c.image ? *c.image : "kept\r\n");
  ASSERT_TRUE(read_file(dir.path, "T.STF", table));
  EXPECT_EQ(table, c.table);
  // Neither outcome may leave any other file behind, such as a temporary one.
  EXPECT_EQ(list_directory(dir.path), (std::vector<std::string>{"T.HEX", "T.STF"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, Reading, ::testing::ValuesIn(reading_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// The question before an existing hex image file is replaced.

const std::string kSmall = kHead + kSmallLines;

// The first character alone decides, in either case: "yes" replaces, while an empty line or a
// blank before the y keeps the old file. A refusal still exits with 0.
TEST(Replace, OnlyAnswersStartingWithYReplace) {
  const struct {
    const char* answer;
    bool replaced;
  } answers[] = {{"y\n", true},  {"Y\n", true}, {"yes\n", true}, {"n\n", false},
                 {"N\n", false}, {"\n", false}, {" y\n", false}, {"q\n", false}};
  for (const auto& a : answers) {
    RunDirectory dir;
    write_file(dir.path, "T.STF", kSmall);
    write_file(dir.path, "T.HEX", "old contents\r\n");
    RunResult result = run_program({.directory = dir.path, .typed = std::string("T\n") + a.answer});
    std::string hex;
    ASSERT_TRUE(read_file(dir.path, "T.HEX", hex));
    EXPECT_EQ(hex, a.replaced ? kSmallImage : "old contents\r\n") << a.answer;
    const std::string final = a.replaced ? kOk : "Output (.HEX) file exists - aborting.";
    EXPECT_NE(result.out.find("\r\n" + final + CLOSING), std::string::npos) << a.answer;
    EXPECT_EQ(result.exit_status, 0);
  }
}

// Running out of input is not taken as a "no": the run ends with a run-time error and status 1,
// yet the old image must be as untouched as after a refusal.
TEST(Replace, EndOfInputAtTheQuestionKeepsTheOldFile) {
  RunDirectory dir;
  write_file(dir.path, "T.STF", kSmall);
  write_file(dir.path, "T.HEX", "old\r\n");
  RunResult result = run_program({.directory = dir.path, .typed = "T\n"});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.err, "\r\nrun-time error F6501: READ(CON)\r\n- end of file encountered\r\n");
  std::string hex;
  ASSERT_TRUE(read_file(dir.path, "T.HEX", hex));
  EXPECT_EQ(hex, "old\r\n");
}

// ---------------------------------------------------------------------------------------
// Faults of the environment around the output file.

const std::string kSmallDialogue =
    "\r\nEnter the eight character file name (without .STF extension):  \r\nProcessing: " +
    title65("First") + "\r\n            " + title65("Second") +
    "\r\n\r\nDefault output = 00 hex.\r\n\r\n   4 address bits used."
    "\r\n   2 state table lines processed."
    "\r\n\r\nOutput file already exists.  Replace it? (y or n)  ";
const std::string kWriteFailed = "\r\nCan't write to hex output (.HEX) file - aborting." CLOSING;
// Although this notice says "continuing", the tests below expect kWriteFailed after it, so a
// failed close still ends the run as a failure.
const std::string kCloseNotice = "\r\nError closing output file  - continuing.";

TEST(OutputFaults, ReadOnlyExistingFileKeepsItsContents) {
  RunDirectory dir;
  write_file(dir.path, "T.STF", kSmall);
  write_file(dir.path, "T.HEX", "precious\r\n");
  ::chmod((dir.path + "/T.HEX").c_str(), 0444);
  // Permission bits do not bind root, so the program has to run as an unprivileged user for the
  // mode 0444 to have an effect.
  RunResult result =
      run_program({.directory = dir.path, .typed = "T\ny\n", .user = User::kUnprivileged});
  EXPECT_EQ(result.out, kSmallDialogue + "\r\n" + kWriteFailed);
  EXPECT_EQ(result.exit_status, 0);
  std::string hex;
  ASSERT_TRUE(read_file(dir.path, "T.HEX", hex));
  EXPECT_EQ(hex, "precious\r\n");
}

// The image is small enough to stay in the output buffer until the file is closed, so
// only the close finds the device full: that must not be reported as success.
TEST(OutputFaults, FullDeviceFoundAtCloseIsAFailure) {
  RunDirectory dir;
  write_file(dir.path, "T.STF", kSmall);
  // On Linux each write to /dev/full fails for lack of space. The link makes T.HEX count as
  // existing, which is why a "y" has to be typed after the name.
  ASSERT_EQ(::symlink("/dev/full", (dir.path + "/T.HEX").c_str()), 0);
  RunResult result = run_program({.directory = dir.path, .typed = "T\ny\n"});
  EXPECT_EQ(result.out, kSmallDialogue + kCloseNotice + "\r\n" + kWriteFailed);
  EXPECT_EQ(result.exit_status, 0);
}

TEST(OutputFaults, FullDeviceOnEveryWrite) {
  RunDirectory dir;
  // With N = 14 the image has 16384 bytes, against 16 for the small table, so the writing itself
  // meets the full device and not just the close. The close notice is expected all the same, and
  // no count of values written.
  write_file(dir.path, "T.STF", kHead + "14 00000000\r\nXXXXXXXXXXXXXX 00000001\r\n");
  ASSERT_EQ(::symlink("/dev/full", (dir.path + "/T.HEX").c_str()), 0);
  RunResult result = run_program({.directory = dir.path, .typed = "T\ny\n"});
  EXPECT_NE(result.out.find("   1 state table lines processed."), std::string::npos);
  const std::string tail = kCloseNotice + "\r\n" + kWriteFailed;
  ASSERT_GE(result.out.size(), tail.size());
  EXPECT_EQ(result.out.substr(result.out.size() - tail.size()), tail);
  EXPECT_EQ(result.out.find("hex values written"), std::string::npos);
  EXPECT_EQ(result.exit_status, 0);
}

// A directory of that name counts as an existing file, so the question comes first and the failure
// only when the file is opened after the "y".
TEST(OutputFaults, DirectoryCannotBeOpened) {
  RunDirectory dir;
  write_file(dir.path, "T.STF", kSmall);
  ASSERT_EQ(::mkdir((dir.path + "/T.HEX").c_str(), 0755), 0);
  RunResult result = run_program({.directory = dir.path, .typed = "T\ny\n"});
  EXPECT_EQ(result.out,
            kSmallDialogue + "\r\n\r\nCan't open output (.HEX) file - aborting." CLOSING);
}

// ---------------------------------------------------------------------------------------
// Faults of the console itself.

TEST(ConsoleFaults, RunTimeFailureReports) {
  const struct {
    const char* name;
    Input input;
    Output output;
    const char* err;
  } cases[] = {
      {"stdout on a full device", Input::kTyped, Output::kDevFull,
       "\r\nrun-time error F6422: WRITE(CON)\r\n- no room left on the device\r\n"},
      {"stdout on a closed pipe", Input::kTyped, Output::kClosedPipe,
       "\r\nrun-time error F6421: WRITE(CON)\r\n- write refused by the operating system\r\n"},
      {"stdin from /dev/null", Input::kDevNull, Output::kCapture,
       "\r\nrun-time error F6501: READ(CON)\r\n- end of file encountered\r\n"},
      {"stdin from a directory", Input::kDirectory, Output::kCapture,
       "\r\nrun-time error F6500: READ(CON)\r\n- read refused by the operating system\r\n"},
  };
  // All four faults must end with status 1, a report on standard error and no T.HEX. The signal
  // matters for the closed pipe: SIGPIPE would by default kill the process before it could report
  // anything.
  for (const auto& c : cases) {
    RunDirectory dir;
    write_file(dir.path, "T.STF", kSmall);
    RunResult result =
        run_program({.directory = dir.path, .typed = "T\n", .input = c.input, .output = c.output});
    EXPECT_EQ(result.err, c.err) << c.name;
    EXPECT_EQ(result.exit_status, 1) << c.name;
    EXPECT_EQ(result.signal, 0) << c.name;
    EXPECT_EQ(list_directory(dir.path), std::vector<std::string>{"T.STF"}) << c.name;
  }
}

// The full device forces a run-time error whose report has nowhere to go; the status must still be
// 1.
TEST(ConsoleFaults, ClosedStandardErrorStillFailsCleanly) {
  RunDirectory dir;
  write_file(dir.path, "T.STF", kSmall);
  RunResult result = run_program({.directory = dir.path,
                                  .typed = "T\n",
                                  .output = Output::kDevFull,
                                  .error = ErrorStream::kClosed});
  EXPECT_EQ(result.exit_status, 1);
  std::string table;
  // A newly opened file gets the lowest free descriptor, so with standard error closed it could
  // become descriptor 2 and receive the report. Comparing the table shows whether that happened.
  ASSERT_TRUE(read_file(dir.path, "T.STF", table));
  EXPECT_EQ(table, kSmall);
  EXPECT_EQ(list_directory(dir.path), std::vector<std::string>{"T.STF"});
}

TEST(ConsoleFaults, TypedLineOf132BytesWithoutLineEnd) {
  RunDirectory dir;
  // No table is needed, as the run ends while reading the name. 140 bytes exceed the 131 allowed
  // and give an error, whereas a name that is merely longer than eight characters is cut.
  RunResult result = run_program({.directory = dir.path, .typed = std::string(140, 'A')});
  EXPECT_EQ(result.err,
            "\r\nrun-time error F6407: READ(CON)\r\n- input line longer than 131 "
            "characters\r\n");
  EXPECT_EQ(result.exit_status, 1);
}

// ---------------------------------------------------------------------------------------
// Names typed at the prompt.

TEST(Names, BaseNameFormsTheHostFileName) {
  // Leading blanks are dropped and inner ones kept, letters keep their case, a CR before the line
  // end is no part of the name, and the rest is cut to eight characters: LONGNAMEXYZ becomes
  // LONGNAME.
  const struct {
    const char* typed;
    const char* input;
    const char* output;
  } cases[] = {
      {"AB\n", "AB.STF", "AB.HEX"},
      {"A B\n", "A B.STF", "A B.HEX"},
      {"  LEAD\n", "LEAD.STF", "LEAD.HEX"},
      {"LONGNAMEXYZ\n", "LONGNAME.STF", "LONGNAME.HEX"},
      {"MiXed\r\n", "MiXed.STF", "MiXed.HEX"},
  };
  for (const auto& c : cases) {
    RunDirectory dir;
    write_file(dir.path, c.input, kSmall);
    RunResult result = run_program({.directory = dir.path, .typed = c.typed});
    std::string hex;
    EXPECT_TRUE(read_file(dir.path, c.output, hex)) << c.typed << result.out;
    EXPECT_EQ(hex, kSmallImage) << c.typed;
  }
}

TEST(Names, UnreadableTableCannotBeOpened) {
  RunDirectory dir;
  write_file(dir.path, "T.STF", kSmall);
  ::chmod((dir.path + "/T.STF").c_str(), 0);
  RunResult result =
      run_program({.directory = dir.path, .typed = "T\n", .user = User::kUnprivileged});
  EXPECT_NE(result.out.find("\r\nCan't open input (.STF) file - aborting." CLOSING),
            std::string::npos);
  EXPECT_EQ(list_directory(dir.path), std::vector<std::string>{"T.STF"});
}

// On Linux a directory can be opened for reading and fails only when read, so a successful open is
// not enough to accept the file. The refusal must come before any "Processing:" line.
TEST(Names, DirectoryIsNoStateTable) {
  RunDirectory dir;
  ASSERT_EQ(::mkdir((dir.path + "/T.STF").c_str(), 0755), 0);
  RunResult result = run_program({.directory = dir.path, .typed = "T\n"});
  EXPECT_EQ(result.out,
            "\r\nEnter the eight character file name (without .STF extension):  "
            "\r\nCan't open input (.STF) file - aborting." CLOSING);
}

// ---------------------------------------------------------------------------------------
// The image read back by a tool nobody here wrote.

TEST(ForeignTools, XxdTurnsTheImageIntoTheMemoryContents) {
  if (std::system("command -v xxd >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "xxd is not installed (Debian package xxd)";
  RunDirectory dir;
  write_file(dir.path, "BIG.STF", kTable14);
  RunResult result = run_program({.directory = dir.path, .typed = "BIG\n"});
  ASSERT_EQ(result.exit_status, 0);
  // xxd -r -p turns plain hex digits back into bytes. The path stands in single quotes, so it must
  // not contain one itself.
  ASSERT_EQ(std::system(("cd '" + dir.path + "' && xxd -r -p BIG.HEX BIG.BIN").c_str()), 0);
  std::string binary;
  ASSERT_TRUE(read_file(dir.path, "BIG.BIN", binary));
  std::vector<std::uint8_t> memory = memory14();
  // image_of takes its expected text from hex_image; here the digits are decoded independently and
  // compared as bytes, so a mistake shared by the program and hex_image would still show. kTable14
  // and memory14() must be kept in step.
  EXPECT_EQ(binary, std::string(memory.begin(), memory.end()));
}

}  // namespace
}  // namespace stf::testing
