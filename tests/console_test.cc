// Console records, typed lines and the termination, written through pipes.
#include "recordio/console.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace stf {
namespace {

// A console whose three streams are pipes the test can feed and drain.
struct PipedConsole {
  ConsoleState console;
  int typed_fd = -1;   // write typed bytes here
  int output_fd = -1;  // read what the console wrote
  int error_fd = -1;   // read the failure report

  // The console gets the read end of the input pipe and the write ends of the other two; the test
  // keeps the opposite ends. The test's read ends are non-blocking because the console's write
  // ends stay open, so a read from an empty pipe would otherwise wait forever.
  explicit PipedConsole(ConsoleKind kind) {
    int in[2], out[2], err[2];
    EXPECT_EQ(::pipe(in), 0);
    EXPECT_EQ(::pipe(out), 0);
    EXPECT_EQ(::pipe(err), 0);
    console.input_fd = in[0];
    console.output_fd = out[1];
    console.error_fd = err[1];
    console.kind = kind;
    typed_fd = in[1];
    output_fd = out[0];
    error_fd = err[0];
    ::fcntl(output_fd, F_SETFL, O_NONBLOCK);
    ::fcntl(error_fd, F_SETFL, O_NONBLOCK);
  }
  // Skips a descriptor set to -1, as end_input leaves typed_fd.
  ~PipedConsole() {
    for (int fd :
         {console.input_fd, console.output_fd, console.error_fd, typed_fd, output_fd, error_fd})
      if (fd >= 0) ::close(fd);
  }
  // The bytes wait in the pipe until the console reads them, so a test can type first and read
  // afterwards in one thread.
  void type(const std::string& bytes) {
    ASSERT_EQ(::write(typed_fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Closing the write end lets the reader see end of file once the bytes already typed are used
  // up. The -1 keeps the destructor from closing the same number twice.
  void end_input() {
    ::close(typed_fd);
    typed_fd = -1;
  }
  // Reads until the pipe is empty and consumes what it returns, so a second call gives only what
  // was written since.
  static std::string drain(int fd) {
    std::string bytes;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, n);
    return bytes;
  }
  std::string written() { return drain(output_fd); }
  std::string reported() { return drain(error_fd); }
};

// The first character controls the spacing and is not printed. An open line is ended first, so
// "0text" gives one CR LF on a closed line and two on an open one; '1' and '+' give the same bytes
// either way, and an unknown control such as 'X' acts like a blank.
TEST(ConsoleRecords, SpacingControls) {
  const struct {
    bool line_open;
    const char* record;
    const char* bytes;
  } cases[] = {
      // clang-format off
      {false, " text", "text"},         {true, " text", "\r\ntext"},
      {false, "0text", "\r\ntext"},     {true, "0text", "\r\n\r\ntext"},
      {false, "1text", "\r\n\f\b \rtext"}, {true, "1text", "\r\n\f\b \rtext"},
      {false, "+text", "\rtext"},       {true, "+text", "\rtext"},
      {false, "Xtext", "text"},         {true, "Xtext", "\r\ntext"},
      {true, " ", "\r\n"},
      // clang-format on
  };
  for (const auto& c : cases) {
    PipedConsole piped(ConsoleKind::kRedirected);
    piped.console.line_open = c.line_open;
    put_record(piped.console, c.record);
    EXPECT_EQ(piped.written(), c.bytes) << c.record << " open=" << c.line_open;
    // A record leaves its line open; the line end is written only when later output needs it.
    EXPECT_TRUE(piped.console.line_open);
    EXPECT_FALSE(piped.console.prompt_pending);
  }
}

// Behind a pending prompt the empty list line adds its leading blank as text instead of starting a
// new line, hence two spaces after the question mark. The next record then spaces as usual.
TEST(ConsoleRecords, RecordAfterPromptIsWrittenWhole) {
  PipedConsole piped(ConsoleKind::kRedirected);
  put_prompt(piped.console, "0Name? ");
  EXPECT_TRUE(piped.console.prompt_pending);
  put_list_line(piped.console);
  put_record(piped.console, "0Next");
  EXPECT_EQ(piped.written(), "\r\nName?  \r\n\r\nNext");
}

// The pieces are 50 characters each, so the break falls inside the second one, after its 29th
// character. The markers b and c pin the last column of the first line and the first of the next.
TEST(ConsoleRecords, ListLineWrapsAfter79Characters) {
  PipedConsole piped(ConsoleKind::kRedirected);
  std::string text(100, 'a');
  text[78] = 'b';
  text[79] = 'c';
  put_list_line(piped.console, {text.substr(0, 50), text.substr(50)});
  EXPECT_EQ(piped.written(), text.substr(0, 79) + "\r\n" + text.substr(79));
}

// The result has exactly the asked width, padded with blanks or cut. A tab stays one character, a
// CR drops the rest of its line, and a last line without a line end still counts.
TEST(TypedLines, WidthLineEndsAndWhatIsKept) {
  const struct {
    const char* typed;
    std::size_t width;
    const char* result;
  } cases[] = {
      {"TEST\n", 8, "TEST    "},       {"TEST\r\n", 8, "TEST    "},
      {"LONGERNAME\n", 8, "LONGERNA"}, {"\n", 1, " "},
      {"a\tb\n", 4, "a\tb "},          {"ab\rcd\n", 8, "ab      "},
      {"last", 8, "last    "},
  };
  for (const auto& c : cases) {
    PipedConsole piped(ConsoleKind::kRedirected);
    piped.type(c.typed);
    piped.end_input();
    EXPECT_EQ(read_typed_line(piped.console, c.width), c.result) << c.typed;
  }
}

TEST(TypedLines, EachReadTakesOneLineAndLeavesTheRest) {
  PipedConsole piped(ConsoleKind::kRedirected);
  piped.type("FIRST\nsecond\nthird");
  piped.end_input();
  EXPECT_EQ(read_typed_line(piped.console, 8), "FIRST   ");
  // The rest of "second" is dropped with its line and does not spill into the next read.
  EXPECT_EQ(read_typed_line(piped.console, 1), "s");
  EXPECT_EQ(read_typed_line(piped.console, 5), "third");
  EXPECT_EXIT((void)read_typed_line(piped.console, 5), ::testing::ExitedWithCode(1), "");
}

TEST(TypedLines, LineOf131CharactersIsAccepted) {
  PipedConsole piped(ConsoleKind::kRedirected);
  piped.type(std::string(131, 'x') + "\n");
  EXPECT_EQ(read_typed_line(piped.console, 2), "xx");
}

// The character 0x1A means end of file even behind other characters, so "ab" is lost, whereas
// "last" with no line end is accepted in the test above. At 132 characters the line is one past
// the accepted length.
TEST(TypedLines, RunTimeFailures) {
  const struct {
    std::string typed;
    const char* report;
  } cases[] = {
      {"", "\r\nrun-time error F6501: READ(CON)\r\n- end of file encountered\r\n"},
      {"\x1a\n", "\r\nrun-time error F6501: READ(CON)\r\n- end of file encountered\r\n"},
      {"ab\x1a\r\n", "\r\nrun-time error F6501: READ(CON)\r\n- end of file encountered\r\n"},
      {std::string(132, 'x') + "\n",
       "\r\nrun-time error F6407: READ(CON)\r\n- input line longer than 131 characters\r\n"},
  };
  for (const auto& c : cases) {
    PipedConsole piped(ConsoleKind::kRedirected);
    piped.type(c.typed);
    piped.end_input();
    piped.console.line_open = true;
    // The exit happens in a child process that shares the pipes, so the parent can still read what
    // the child wrote to them.
    EXPECT_EXIT((void)read_typed_line(piped.console, 8), ::testing::ExitedWithCode(1), "");
    EXPECT_EQ(piped.reported(), c.report);
    EXPECT_EQ(piped.written(), "\r\n");  // the console's open line is closed
  }
}

TEST(TypedLines, TerminalStartsTypingOnAFreshLine) {
  PipedConsole piped(ConsoleKind::kTerminal);
  put_record(piped.console, " message");
  piped.type("y\n");
  EXPECT_EQ(read_typed_line(piped.console, 1), "y");
  EXPECT_FALSE(piped.console.line_open);
  put_list_line(piped.console);  // nothing yet: the typed line end closed the line
  put_record(piped.console, " next");
  // The read wrote the first CR LF, to end the open message line; the record " next" wrote the
  // second, to end the empty list line.
  EXPECT_EQ(piped.written(), "message\r\n\r\nnext");
}

TEST(TypedLines, TerminalTypesBehindThePrompt) {
  PipedConsole piped(ConsoleKind::kTerminal);
  put_prompt(piped.console, "0Name? ");
  piped.type("T\n");
  EXPECT_EQ(read_typed_line(piped.console, 1), "T");
  put_record(piped.console, " after");
  // No CR LF comes before the typing or before "after": the typed line end counts as closing the
  // prompt's line, and its echo does not pass through this pipe.
  EXPECT_EQ(piped.written(), "\r\nName? after");
}

TEST(TypedLines, RedirectedReadLeavesTheOutputSideAlone) {
  PipedConsole piped(ConsoleKind::kRedirected);
  put_record(piped.console, " message");
  piped.type("y\n");
  EXPECT_EQ(read_typed_line(piped.console, 1), "y");
  EXPECT_TRUE(piped.console.line_open);
  EXPECT_EQ(piped.written(), "message");
}

// The sign takes a column, so -999 just fits in 4 while -1000 needs 5 and fills the field with
// asterisks.
TEST(IntegerText, RightAlignedOrAsterisks) {
  const struct {
    std::int64_t value;
    std::size_t width;
    const char* text;
  } cases[] = {{8, 4, "   8"},     {-5, 4, "  -5"},   {0, 4, "   0"},     {9999, 4, "9999"},
               {10000, 4, "****"}, {-999, 4, "-999"}, {-1000, 4, "****"}, {16384, 5, "16384"}};
  for (const auto& c : cases) EXPECT_EQ(integer_text(c.value, c.width), c.text) << c.value;
}

TEST(Termination, ClosingBytesAndStatus) {
  PipedConsole piped(ConsoleKind::kRedirected);
  put_list_line(piped.console, {"done"});
  EXPECT_EXIT(terminate(piped.console), ::testing::ExitedWithCode(0), "");
  // The first CR LF closes the line that "done" left open; the last one leaves a blank line behind
  // the message.
  EXPECT_EQ(piped.written(), "done\r\nStop - Program terminated.\r\n\r\n");
}

TEST(Termination, RunTimeFailureClosesOpenFilesWithTheirData) {
  char dir_template[] = "/tmp/stf2hex-console-XXXXXX";
  const std::string dir = ::mkdtemp(dir_template);
  const std::string path = dir + "/OUT.HEX";
  PipedConsole piped(ConsoleKind::kRedirected);
  TextFile file;
  // Passing the console's open_files registers the file there; runtime_failure is given the
  // console but not the file itself.
  ASSERT_EQ(open_for_writing(file, path, &piped.console.open_files), kOk);
  ASSERT_EQ(write_record(file, "buffered line"), kOk);
  EXPECT_EXIT(runtime_failure(piped.console, kReadRefused, Statement::kRead, "TEST    .STF"),
              ::testing::ExitedWithCode(1), "");
  EXPECT_EQ(piped.reported(),
            "\r\nrun-time error F6500: READ(TEST    .STF)\r\n- read refused by the operating "
            "system\r\n");
  char bytes[64] = {};
  int fd = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  // The parent has not closed its own TextFile, so the line must be on disk without that. The
  // buffer is larger than the 15 bytes expected, so surplus output would show.
  EXPECT_EQ(std::string(bytes, ::read(fd, bytes, sizeof bytes)), "buffered line\r\n");
  ::close(fd);
  ::unlink(path.c_str());
  ::rmdir(dir.c_str());
}

}  // namespace
}  // namespace stf
