// Cutting fields out of records: character fields, skips and integer fields.
#include "recordio/fields.h"

#include <gtest/gtest.h>

namespace stf {
namespace {

TEST(CharField, PadsPastTheEndAndKeepsEveryByte) {
  // The explicit length makes the view four bytes, tab and 0xFF among them. Asking for six pads
  // the result with two blanks, and the second call, already at the end, yields blanks only.
  Fields fields{std::string_view("ab\t\xff", 4)};
  char out[6];
  char_field(fields, out, 6);
  EXPECT_EQ(std::string(out, 6), std::string("ab\t\xff  ", 6));
  char_field(fields, out, 2);
  EXPECT_EQ(std::string(out, 2), "  ");
}

TEST(Skip, NeverPassesTheEndOfTheRecord) {
  Fields fields{"abc"};
  skip(fields, 2);
  char one;
  char_field(fields, &one, 1);
  EXPECT_EQ(one, 'c');
  // From column 3 of a three-character record this would reach 13, but the column must stop at 3.
  skip(fields, 10);
  EXPECT_EQ(fields.column, 3u);
}

TEST(IntegerField, ValidForms) {
  const struct {
    const char* record;
    std::size_t width;
    std::int32_t value;
  } cases[] = {
      {"14", 2, 14},
      {" 8", 2, 8},
      {"8 ", 2, 8},
      {"08", 2, 8},
      {"  ", 2, 0},
      {"", 2, 0},
      {"-5", 2, -5},
      {"#E", 2, 14},
      {"#e", 2, 14},
      {"\t4", 2, 4},
      {"+", 1, 0},
      {"-", 1, 0},
      {"16#FF", 5, 255},
      {"2#101", 5, 5},
      {"36#Z", 4, 35},
      {"8 1", 3, 81},
      {"0 0 7", 5, 7},
      {"-007", 4, -7},
      {"2147483647", 10, 2147483647},
      {"14rest", 2, 14},
      {"#", 1, 0},
  };
  for (const auto& c : cases) {
    Fields fields{c.record};
    // No case expects -99, so a field that is blank or only a sign passes only if 0 is really
    // stored.
    std::int32_t value = -99;
    EXPECT_EQ(integer_field(fields, c.width, value), kOk) << c.record;
    EXPECT_EQ(value, c.value) << c.record;
  }
}

// The base before '#' must be 2 to 36 and each digit below it, which refuses 1#0, 37#1 and 2#2.
// -2147483648 is refused too, although std::int32_t can hold it.
TEST(IntegerField, InvalidForms) {
  const struct {
    const char* record;
    std::size_t width;
  } cases[] = {
      {"x4", 2},  {"X8", 2},          {"1-", 2},           {"2#2", 3}, {"1#0", 3}, {"37#1", 4},
      {"#1#", 3}, {"2147483648", 10}, {"-2147483648", 11}, {"+-1", 3}, {"-#F", 3}, {"4.", 2},
  };
  for (const auto& c : cases) {
    Fields fields{c.record};
    std::int32_t value = 0;
    EXPECT_GT(integer_field(fields, c.width, value), 0) << c.record;
  }
}

// The comma is consumed with the field: four columns are asked for, two are used, and the next
// field starts at 'A'.
TEST(IntegerField, CommaEndsTheFieldEarly) {
  Fields fields{"7,ABCD"};
  std::int32_t value = 0;
  ASSERT_EQ(integer_field(fields, 4, value), kOk);
  EXPECT_EQ(value, 7);
  char out[4];
  char_field(fields, out, 4);
  EXPECT_EQ(std::string(out, 4), "ABCD");
}

}  // namespace
}  // namespace stf
