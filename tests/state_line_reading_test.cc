// Reading state table lines: the in-place shortcut for well-formed lines must give what
// the general road (read_record, then the field rules) gives, on every kind of line.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include <gtest/gtest.h>

#include "compiler/line_columns.h"
#include "compiler/state_table.h"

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
  const std::string path =
      (std::filesystem::temp_directory_path() / "stf2hex-reading-test.STF").string();
  for (int n : {4, 7, 8, 13, 14}) {
    {
      std::ofstream file(path, std::ios::binary | std::ios::trunc);
      for (int i = 0; i < 40000; ++i) file << random_line(n, random);
    }
    TextFile shortcut, general;
    ASSERT_EQ(open_for_reading(shortcut, path, nullptr), kOk);
    ASSERT_EQ(open_for_reading(general, path, nullptr), kOk);
    for (int i = 0;; ++i) {
      RunState state;
      StateLine fast;
      read_state_line(state, shortcut, n, LinePosition::kLater, fast);
      std::string_view record;
      Status status = read_record(general, record);
      if (status == kEndOfFile) {
        EXPECT_TRUE(state.end_of_input) << "line " << i;
        break;
      }
      ASSERT_EQ(status, kOk);
      StateLine slow;
      const bool valid = cut_state_line(record, n, slow);
      ASSERT_EQ(state.failed, !valid) << "line " << i << ": " << record;
      if (!valid) continue;
      EXPECT_EQ(fast.care, slow.care) << "line " << i << ": " << record;
      EXPECT_EQ(fast.ones, slow.ones) << "line " << i << ": " << record;
      EXPECT_EQ(fast.groups, slow.groups) << "line " << i << ": " << record;
    }
    EXPECT_EQ(close(shortcut), kOk);
    EXPECT_EQ(close(general), kOk);
  }
  std::filesystem::remove(path);
}

TEST(StateLineReading, ColumnsAsTheFieldRulesCutThem) {
  const struct {
    const char* record;
    int n;
    bool valid;
    const char* conditions;  // condition N down to 1
    const char* high;
    const char* low;
  } cases[] = {
      {"1X0X 11110000", 4, true, "1X0X", "1111", "0000"},
      {"1X0X|11110000 and more", 4, true, "1X0X", "1111", "0000"},
      {"1X0X", 4, true, "1X0X", "    ", "    "},
      {"1X0X 1111", 4, true, "1X0X", "1111", "    "},
      {"1X0", 4, false, "", "", ""},
      {"1x0X 11110000", 4, false, "", "", ""},
      {"1\tX0 11110000", 4, false, "", "", ""},
      {"XXXXXXXXXXXXXX 00000001", 14, true, "XXXXXXXXXXXXXX", "0000", "0001"},
  };
  for (const auto& c : cases) {
    StateLine line;
    ASSERT_EQ(cut_state_line(c.record, c.n, line), c.valid) << c.record;
    if (!c.valid) continue;
    std::string conditions;
    for (int i = c.n; i >= 1; --i) conditions += condition(line, i);
    EXPECT_EQ(conditions, c.conditions) << c.record;
    BinaryGroup high = high_group(line), low = low_group(line);
    EXPECT_EQ(std::string(high.begin(), high.end()), c.high) << c.record;
    EXPECT_EQ(std::string(low.begin(), low.end()), c.low) << c.record;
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
