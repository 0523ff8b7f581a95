// Reading table lines: what the parameter line and a state table line give, with the
// kind and column of each problem, and the in-place shortcut for well-formed lines giving
// what the general road (read_record, then the field rules) gives on every kind of line.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include <gtest/gtest.h>

#include "table/exact_run_avx2.h"
#include "table/line_columns.h"
#include "table/state_line.h"

namespace stf {
namespace {

std::string random_line(int n, std::mt19937& random) {
  static const char kConditionBytes[] = "01X01X01Xx \t\r";
  static const char kBitBytes[] = "0101010101 o\r\n";
  std::string line;
  for (int c = 0; c < n; ++c) {
    const bool odd = random() % 40 == 0;
    line += odd ? kConditionBytes[random() % 13] : "01X"[random() % 3];
  }
  line += random() % 30 == 0 ? "\r\n|"[random() % 3] : ' ';
  for (int b = 0; b < 8; ++b)
    line += random() % 60 == 0 ? kBitBytes[random() % 14] : "01"[random() % 2];
  switch (random() % 8) {
    case 0:
      line += " trailing words";
      break;
    case 1:
      line.resize(random() % line.size());
      break;
    default:
      break;
  }
  line += random() % 3 == 0 ? "\n" : "\r\n";
  return line;
}

TEST(StateLineReading, ShortcutAgreesWithTheGeneralRoad) {
  std::mt19937 random(31337);
  // A name of this process's own: two builds' tests may run at once on one machine.
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("stf2hex-reading-test-" + std::to_string(::getpid()) + ".STF"))
                               .string();
  for (int n : {4, 7, 8, 13, 14}) {
    {
      std::ofstream file(path, std::ios::binary | std::ios::trunc);
      for (int i = 0; i < 40000; ++i) file << random_line(n, random);
    }
    TextFile shortcut, general;
    ASSERT_EQ(open_for_reading(shortcut, path, nullptr), kOk);
    ASSERT_EQ(open_for_reading(general, path, nullptr), kOk);
    for (int i = 0;; ++i) {
      StateLine fast;
      const StateLineRead read = read_state_line(shortcut, n, fast);
      std::string_view record;
      Status status = read_record(general, record);
      if (status == kEndOfFile) {
        EXPECT_EQ(read.check.problem, LineProblem::kMissing) << "line " << i;
        break;
      }
      ASSERT_EQ(status, kOk);
      EXPECT_EQ(read.record, record) << "line " << i;
      StateLine slow;
      const LineCheck check = cut_state_line(record, n, slow);
      ASSERT_EQ(read.check.problem, check.problem) << "line " << i << ": " << record;
      ASSERT_EQ(read.check.column, check.column) << "line " << i << ": " << record;
      if (check.problem != LineProblem::kNone) continue;
      EXPECT_EQ(fast.care, slow.care) << "line " << i << ": " << record;
      EXPECT_EQ(fast.ones, slow.ones) << "line " << i << ": " << record;
      EXPECT_EQ(fast.output, slow.output) << "line " << i << ": " << record;
    }
    EXPECT_EQ(close(shortcut), kOk);
    EXPECT_EQ(close(general), kOk);
  }
  std::filesystem::remove(path);
}

TEST(StateLineReading, RunTakesOnlyLinesWaitingWholeWithTheByteAfter) {
  // A run ends where the buffer does: a last line without all the bytes it is judged
  // by waits for the next read, however whole the stale bytes past the end of the
  // buffer make it look.
  for (const std::string ending : {"\r\n", "\n"}) {
    const std::string line = "01X1 10100101" + ending;
    for (std::size_t short_by : {1u, 0u}) {
      auto file = std::make_unique<TextFile>();
      std::string bytes;
      for (int i = 0; i < 50; ++i) bytes += line;
      std::memcpy(file->in.data(), bytes.data(), bytes.size());
      file->in_end = bytes.size() - short_by;
      std::uint64_t packed[64];
      // A line cut is N+11 bytes from its start: CR LF ends itself, an LF line needs the
      // byte after it as well (which would tell a CR LF line from it).
      const bool whole = ending.size() == 2 && short_by == 0;
      EXPECT_EQ(cut_exact_lines(*file, 4, packed, 64), whole ? 50u : 49u)
          << ending.size() << " " << short_by;
      EXPECT_EQ(buffered(*file).size(), whole ? 0 : line.size() - short_by);
    }
  }
}

// A byte of a well-formed line spoiled now and then, with the bytes each column's test
// must tell apart: the digits' neighbours, "X" and "x", line ends, and the bytes 0x08 to
// 0x0F and 0xB0, 0xB1, which agree with a line end or a digit in all but a bit or two.
std::string spoiled_line(int n, bool crlf, std::mt19937& random) {
  static const char kOdd[] = "01X/2xY \t\x08\x0b\x0c\x0f\r\n\xb0\xb1|";
  std::string line;
  for (int c = 0; c < n; ++c) line += "01X"[random() % 3];
  line += ' ';
  for (int b = 0; b < 8; ++b) line += "01"[random() % 2];
  line += crlf ? "\r\n" : "\n";
  if (random() % 4 == 0) line[random() % line.size()] = kOdd[random() % (sizeof kOdd - 1)];
  if (random() % 50 == 0) line.insert(random() % line.size(), 1, '0');  // another length
  return line;
}

TEST(StateLineReading, WideRoadCutsRunsAsThePerLineRoad) {
  using state_line_detail::Road;
  if (!state_line_detail::has_wide_road()) GTEST_SKIP() << "no wide road on this processor";
  std::mt19937 random(2024);
  for (int n = kMinAddressLines; n <= kMaxAddressLines; ++n) {
    for (const bool crlf : {false, true}) {
      for (int round = 0; round < 40; ++round) {
        // A buffer of lines, each road cutting runs from it (and the counting road counting
        // them) until it takes none; then the line that ended the run is read the general
        // way and all go on past it. The buffer ends inside a line, whose rest stays past
        // its end as a stale copy would.
        std::string bytes;
        while (bytes.size() < 3000) bytes += spoiled_line(n, crlf, random);
        const std::size_t valid = bytes.size() - random() % 40;
        auto fastest = std::make_unique<TextFile>();
        auto per_line = std::make_unique<TextFile>();
        auto counted = std::make_unique<TextFile>();  // the lines only checked and counted
        for (TextFile* file : {fastest.get(), per_line.get(), counted.get()}) {
          file->access = Access::kReadOnly;
          file->at_end = true;
          std::memcpy(file->in.data(), bytes.data(), bytes.size());
          file->in_end = valid;
        }
        std::uint64_t wide[4096], narrow[4096];
        while (!buffered(*per_line).empty()) {
          const std::size_t room = 1 + random() % 200;
          const std::size_t a = state_line_detail::cut_exact_run(*fastest, n, wide, room);
          const std::size_t b =
              state_line_detail::cut_exact_run(*per_line, n, narrow, room, Road::kPerLine);
          const std::size_t c = state_line_detail::count_exact_run(*counted, n, room);
          ASSERT_EQ(a, b) << "N " << n << " at " << per_line->in_pos;
          ASSERT_EQ(c, b) << "N " << n << " at " << per_line->in_pos;
          ASSERT_EQ(fastest->in_pos, per_line->in_pos);
          ASSERT_EQ(counted->in_pos, per_line->in_pos);
          for (std::size_t i = 0; i < a; ++i) ASSERT_EQ(wide[i], narrow[i]) << "N " << n;
          if (a < room) {
            std::string_view record;
            ASSERT_EQ(read_record(*fastest, record), read_record(*per_line, record));
            (void)read_record(*counted, record);
            ASSERT_EQ(counted->in_pos, per_line->in_pos);
          }
        }
      }
    }
  }
}

TEST(StateLineReading, MostLinesBoundsEveryTable) {
  // k sound lines of N+9 columns take k(N+10) bytes with LF ends, one fewer without the
  // last LF: the bound holds them all, and no more than them when they are that short.
  for (int n = kMinAddressLines; n <= kMaxAddressLines; ++n) {
    for (std::uint64_t k = 0; k < 6; ++k) {
      const std::uint64_t with_ends = k * static_cast<std::uint64_t>(n + 10);
      EXPECT_EQ(most_state_lines(with_ends, n), k) << n;
      if (k > 0) {
        EXPECT_EQ(most_state_lines(with_ends - 1, n), k) << n;
      }
      EXPECT_GE(most_state_lines(with_ends + k, n), k) << n;  // CR LF
    }
  }
  EXPECT_EQ(most_state_lines(UINT64_MAX, 4), UINT64_MAX);  // a size not known
}

// The conditions of a line, column 1 first.
std::string conditions_of(const StateLine& line) {
  std::string conditions;
  for (int c = 0; c < line.address_line_count; ++c)
    conditions += (line.care >> c) & 1 ? ((line.ones >> c) & 1 ? '1' : '0') : 'X';
  return conditions;
}

TEST(StateLineReading, ColumnsAsTheFieldRulesCutThem) {
  using enum LineProblem;
  const struct {
    const char* record;
    int n;
    LineProblem problem;
    int column;
    const char* conditions;  // column 1 first
    int output;
  } cases[] = {
      {"1X0X 11110000", 4, kNone, 0, "1X0X", 0xF0},
      {"1X0X|11110001 and more", 4, kNone, 0, "1X0X", 0xF1},
      {"1X0X 111100001", 4, kNone, 0, "1X0X", 0xF0},
      {"1X0X", 4, kInvalidOutput, 5, "", 0},
      {"1X0X 1111", 4, kInvalidOutput, 10, "", 0},
      {"1X0X 1111 0000", 4, kInvalidOutput, 10, "", 0},
      {"1X0X 1111000o", 4, kInvalidOutput, 13, "", 0},
      {"1X0", 4, kInvalidCondition, 4, "", 0},
      {"", 4, kInvalidCondition, 1, "", 0},
      {"1x0X 11110000", 4, kInvalidCondition, 2, "", 0},
      {"1\tX0 11110000", 4, kInvalidCondition, 2, "", 0},
      {"1x0X 1111000o", 4, kInvalidCondition, 2, "", 0},  // conditions come first
      {"XXXXXXXXXXXXXX 00000001", 14, kNone, 0, "XXXXXXXXXXXXXX", 1},
  };
  for (const auto& c : cases) {
    StateLine line;
    const LineCheck check = cut_state_line(c.record, c.n, line);
    EXPECT_EQ(check.problem, c.problem) << c.record;
    EXPECT_EQ(check.column, c.column) << c.record;
    if (c.problem != kNone) continue;
    EXPECT_EQ(conditions_of(line), c.conditions) << c.record;
    EXPECT_EQ(line.output, c.output) << c.record;
  }
}

TEST(StateLineReading, ParameterLine) {
  using enum LineProblem;
  const struct {
    const char* record;
    LineProblem problem;
    int column;
    int n;
    int default_value;
  } cases[] = {
      {" 4 00000000", kNone, 0, 4, 0x00},
      {"14 10100101 comment", kNone, 0, 14, 0xA5},
      {"8  11111111", kNone, 0, 8, 0xFF},
      {"#E|00000001", kNone, 0, 14, 0x01},
      {"X8 00000000", kAddressLinesNotNumber, 1, 0, 0},
      {"15 00000000", kAddressLinesOutOfRange, 1, 15, 0},
      {"   00000000", kAddressLinesOutOfRange, 1, 0, 0},
      {" 3 00000000", kAddressLinesOutOfRange, 1, 3, 0},
      {" 4 0000000", kInvalidDefault, 11, 4, 0},
      {" 4 00002000", kInvalidDefault, 8, 4, 0},
      {" 4", kInvalidDefault, 3, 4, 0},
  };
  for (const auto& c : cases) {
    ParameterLine parameters;
    const LineCheck check = cut_parameter_line(c.record, parameters);
    EXPECT_EQ(check.problem, c.problem) << c.record;
    EXPECT_EQ(check.column, c.column) << c.record;
    if (c.problem == kAddressLinesNotNumber) continue;
    EXPECT_EQ(parameters.address_line_count, c.n) << c.record;
    if (c.problem == kNone) {
      EXPECT_EQ(parameters.default_value, c.default_value) << c.record;
    }
  }
}

TEST(LineColumns, EveryWayOfClassifyingAgrees) {
  // The characters that matter and their neighbours in the byte table.
  const std::string bytes = std::string("01X/2WYx \t\r\n\x00\x80\xb0\xd8\xff", 18);
  std::mt19937 random(1);
  for (int round = 0; round < 200000; ++round) {
    char columns[16];
    for (char& c : columns) c = bytes[random() % bytes.size()];
    const ConditionMasks portable = classify_conditions_portable(columns);
    const ConditionMasks used = classify_conditions(columns);
    for (int j = 0; j < 16; ++j) {
      const char c = columns[j];
      ASSERT_EQ((portable.x >> j) & 1, c == 'X' ? 1u : 0u);
      ASSERT_EQ((portable.one >> j) & 1, c == '1' ? 1u : 0u);
      ASSERT_EQ((portable.valid >> j) & 1, c == 'X' || c == '0' || c == '1' ? 1u : 0u);
    }
    ASSERT_EQ(used.x, portable.x);
    ASSERT_EQ(used.one, portable.one);
    ASSERT_EQ(used.valid, portable.valid);
  }
}

TEST(LineColumns, BinaryByteOfEveryValue) {
  for (int value = 0; value < 256; ++value) {
    char columns[8];
    for (int b = 0; b < 8; ++b) columns[b] = (value >> (7 - b)) & 1 ? '1' : '0';
    std::uint32_t result = 999;
    ASSERT_TRUE(binary_byte(load_columns(columns), result));
    ASSERT_EQ(result, static_cast<std::uint32_t>(value));
    for (int b = 0; b < 8; ++b) {
      for (char bad : {' ', '2', 'o', '\x80', '\xb0'}) {
        char spoiled[8];
        std::memcpy(spoiled, columns, 8);
        spoiled[b] = bad;
        ASSERT_FALSE(binary_byte(load_columns(spoiled), result)) << value << " " << b;
      }
    }
  }
}

}  // namespace
}  // namespace stf
