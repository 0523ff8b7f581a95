// Both programs read a table the same way: on seeded random tables and on the fuzz
// corpus, the console compiler's failure is the first error `stf build` reports (same
// line, same kind), and where it succeeds both give the same image and line count.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compiler/compile.h"
#include "stf/table_loader.h"

namespace stf {
namespace {

// Words of each kind of diagnostic, as `stf` writes them.
const char* kind_words(FailureCode code) {
  switch (code) {
    case FailureCode::kCannotReadParameters:
      return "parameter line|not a number";
    case FailureCode::kAddressLinesOutOfRange:
      return "must be 4 to 14";
    case FailureCode::kInvalidDefault:
      return "default value";
    case FailureCode::kCannotReadStateLine:
      return "no state table lines";
    case FailureCode::kInvalidOutput:
      return "output value";
    case FailureCode::kInvalidCondition:
      return "not a condition|empty line|the line ends after";
    default:
      return "";
  }
}

bool has_any(const std::string& message, const std::string& alternatives) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t bar = alternatives.find('|', start);
    if (message.find(alternatives.substr(start, bar - start)) != std::string::npos) return true;
    if (bar == std::string::npos) return false;
    start = bar + 1;
  }
}

// Lines at or past the second title: a shorter file ends the console compiler's process,
// which the end-to-end tests cover.
bool has_two_lines(const std::string& bytes) {
  std::size_t end = bytes.size();
  while (end > 0 && (bytes[end - 1] == '\x1a' || bytes[end - 1] == '\0')) --end;
  const std::size_t first = bytes.find('\n');
  return first != std::string::npos && first + 1 < end;
}

class OneReading : public ::testing::Test {
 protected:
  std::string path = (std::filesystem::temp_directory_path() /
                      ("stf-one-reading-" + std::to_string(::getpid()) + ".STF"))
                         .string();
  void TearDown() override { std::filesystem::remove(path); }

  void compare(const std::string& bytes, const std::string& what) {
    if (!has_two_lines(bytes)) return;
    {
      std::ofstream file(path, std::ios::binary | std::ios::trunc);
      file << bytes;
    }
    ConsoleState console;
    console.output_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    RunState state;
    auto input = std::make_unique<TextFile>();
    auto image = std::make_unique<ImageTable>();
    ASSERT_EQ(open_for_reading(*input, path, nullptr), kOk);
    compile_table(console, state, *input, *image);
    (void)close(*input);
    ::close(console.output_fd);

    LoadedTable table;
    Report report;
    const LoadStatus status = load_table(path, table, report);
    ASSERT_NE(status, LoadStatus::kUnreadable) << what;
    if (!state.failed) {
      ASSERT_EQ(status, LoadStatus::kSound) << what << "\n" << format_report(report);
      EXPECT_EQ(table.state_lines, state.line_number - 4) << what;
      EXPECT_EQ(table.image->last_address, image->last_address) << what;
      const std::size_t used = static_cast<std::size_t>(image->last_address) + 1;
      EXPECT_TRUE(std::equal(image->values.begin(), image->values.begin() + used,
                             table.image->values.begin()))
          << what;
      return;
    }
    ASSERT_EQ(status, LoadStatus::kTableErrors) << what;
    ASSERT_FALSE(report.shown.empty()) << what;
    const Diagnostic& first = report.shown.front();
    const std::int64_t line = state.failure_code == FailureCode::kInvalidOutput ||
                                      state.failure_code == FailureCode::kInvalidCondition
                                  ? state.line_number
                              : state.failure_code == FailureCode::kCannotReadStateLine ? 4
                                                                                        : 3;
    EXPECT_EQ(first.line, line) << what << "\n" << format_report(report);
    EXPECT_TRUE(has_any(first.message, kind_words(state.failure_code)))
        << what << ": failure " << static_cast<int>(state.failure_code) << " but " << first.message;
  }
};

// A table with random lines, then a few bytes spoiled where mistakes are made.
std::string random_table(std::mt19937& random) {
  const int n = 4 + static_cast<int>(random() % 11);
  std::string text = "Title\r\nSecond\r\n";
  text += (n < 10 ? " " : "") + std::to_string(n) + " 01011010\r\n";
  const int lines = 1 + static_cast<int>(random() % 40);
  for (int i = 0; i < lines; ++i) {
    for (int c = 0; c < n; ++c) text += "01X"[random() % 3];
    text += ' ';
    for (int b = 0; b < 8; ++b) text += "01"[random() % 2];
    text += random() % 4 == 0 ? "\n" : "\r\n";
  }
  static const char kSpoilers[] = "x2 \t\r\n0X1o";
  const int spoiled = static_cast<int>(random() % 4);
  for (int s = 0; s < spoiled; ++s) {
    const std::size_t at = random() % text.size();
    switch (random() % 3) {
      case 0:
        text[at] = kSpoilers[random() % (sizeof kSpoilers - 1)];
        break;
      case 1:
        text.erase(at, 1);
        break;
      default:
        text.insert(at, 1, kSpoilers[random() % (sizeof kSpoilers - 1)]);
        break;
    }
  }
  return text;
}

TEST_F(OneReading, SeededRandomTables) {
  std::mt19937 random(8086);
  for (int round = 0; round < 3000; ++round) {
    const std::string table = random_table(random);
    compare(table, "round " + std::to_string(round));
    if (HasFatalFailure()) return;
  }
}

TEST_F(OneReading, FuzzCorpus) {
  const std::filesystem::path corpus =
      std::filesystem::path(STF2HEX_SOURCE_DIR) / "fuzz/corpus/table";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    std::ifstream file(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    compare(bytes, entry.path().filename().string());
    ++files;
  }
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace stf
