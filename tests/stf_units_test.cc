// The small rules of stf: the numbers its options take (sizes, bytes, addresses and state
// codes), the image names it derives, and the one formatter of its diagnostics.
#include <gtest/gtest.h>

#include "stf/build_command.h"
#include "stf/option_values.h"
#include "stf/diagnostic.h"
#include "stf/explain_command.h"

namespace stf {
namespace {

// In these tables {} is an empty optional, meaning the text must be refused. Sizes may be decimal
// or 0x hex and may end in K or M of either case, so 32K is 32 * 1024 = 32768. 16M is accepted and
// 17M refused, and twenty nines must fail rather than wrap, since they exceed 64 bits.
TEST(Options, SizesAndBytes) {
  const struct {
    const char* text;
    std::optional<std::uint64_t> size;
  } sizes[] = {{"16", 16},
               {"0x8000", 32768},
               {"32K", 32768},
               {"32k", 32768},
               {"1M", 1048576},
               {"16M", 16777216},
               {"17M", {}},
               {"", {}},
               {"K", {}},
               {"-1", {}},
               {"0x", {}},
               {"12 ", {}},
               {"99999999999999999999", {}}};
  for (const auto& s : sizes) EXPECT_EQ(parse_size(s.text), s.size) << s.text;
  // Bytes are read as hex with or without 0x. That is why "100" is refused: it means 256, one more
  // than a byte holds, although decimal 100 would fit.
  const struct {
    const char* text;
    std::optional<std::uint8_t> byte;
  } bytes[] = {{"FF", 0xFF}, {"ff", 0xFF}, {"0x00", 0}, {"7", 7},  {"100", {}},
               {"", {}},     {"0x", {}},   {"G0", {}},  {"-1", {}}};
  for (const auto& b : bytes) EXPECT_EQ(parse_byte(b.text), b.byte) << b.text;
}

// What explain's addresses and graph's --reset take: each base's own digits, nothing more.
TEST(Options, AddressesInEachBase) {
  // Unlike a byte, an address without a prefix is decimal, so "9f" fails while "0x9f" gives 9 * 16
  // + 15 = 159. The last accepted value is 2^32 - 1; one more is refused in decimal and in hex.
  const struct {
    const char* text;
    std::optional<std::uint32_t> address;
  } addresses[] = {{"0", 0},           {"9", 9},           {"1209", 1209},
                   {"0x9f", 159},      {"0XAF", 175},      {"0x00ff", 255},
                   {"0b1", 1},         {"0B1101", 13},     {"4294967295", 4294967295u},
                   {"0b2", {}},        {"0b102", {}},      {"0b1a", {}},
                   {"1a", {}},         {"9f", {}},         {"0x1g", {}},
                   {"0x", {}},         {"0b", {}},         {"", {}},
                   {"-1", {}},         {" 1", {}},         {"1 ", {}},
                   {"4294967296", {}}, {"0x100000000", {}}};
  for (const auto& a : addresses) EXPECT_EQ(parse_address(a.text), a.address) << a.text;
}

TEST(Options, DerivedImageNames) {
  // A dot counts as an extension only inside the last path component and not at its start, so
  // "dir.v2/table" and ".hidden" gain a suffix instead of losing a part. Capitals carry over for
  // .STF to .HEX, but the same table gives a lower-case .bin. "-" stays as it is.
  const struct {
    const char* table;
    ImageFormat format;
    const char* image;
  } cases[] = {
      {"TRAFFIC.STF", ImageFormat::kHex, "TRAFFIC.HEX"},
      {"traffic.stf", ImageFormat::kHex, "traffic.hex"},
      {"Traffic.Stf", ImageFormat::kHex, "Traffic.hex"},
      {"TRAFFIC.STF", ImageFormat::kBin, "TRAFFIC.bin"},
      {"dir.v2/table", ImageFormat::kIhex, "dir.v2/table.ihx"},
      {"a/b.c/T.STF", ImageFormat::kSrec, "a/b.c/T.s19"},
      {".hidden", ImageFormat::kMif, ".hidden.mif"},
      {"rom.tbl", ImageFormat::kVmem, "rom.mem"},
      {"rom.tbl", ImageFormat::kLogisim, "rom.logisim"},
      {"-", ImageFormat::kBin, "-"},
  };
  for (const auto& c : cases) EXPECT_EQ(derived_output_name(c.table, c.format), c.image) << c.table;
}

TEST(Diagnostics, OneFormatForEveryKind) {
  Report report;
  report.file = "T.STF";
  report.error_limit = 2;
  report.warning_limit = 2;
  // Column 4 puts the caret under the fourth character, three spaces past the four-space indent.
  add(report, {Severity::kError, 7, 4, "'x' is not a condition", "001xXX 00100000", true, ""});
  add(report, {Severity::kNote, 7, 1, "a note on line 7", "", false, ""});
  // The tab counts as one column and is copied into the caret line, so the caret lines up at
  // whatever width tabs are shown.
  add(report, {Severity::kWarning, 9, 2, "a warning", "\tX1", true, "shadowed"});
  add(report, {Severity::kError, 8, 1, "second", "", false, ""});
  // With the limit of 2 already reached, this error is counted but not printed, and the note after
  // it is dropped with it.
  add(report, {Severity::kError, 10, 1, "third, not shown", "", false, ""});
  add(report, {Severity::kNote, 10, 1, "its note, not shown either", "", false, ""});
  EXPECT_EQ(report.errors, 3);
  EXPECT_EQ(report.warnings, 1);
  EXPECT_EQ(format_report(report),
            "T.STF:7:4: error: 'x' is not a condition\n"
            "    001xXX 00100000\n"
            "       ^\n"
            "T.STF:7:1: note: a note on line 7\n"
            "T.STF:9:2: warning: a warning [-Wshadowed]\n"
            "    \tX1\n"
            "    \t^\n"
            "T.STF:8:1: error: second\n"
            "T.STF: 1 more error not shown\n");
  EXPECT_EQ(describe_character('\x7f'), "byte 0x7F");
  // Where char is signed, '\xe9' is negative, so it must be taken as unsigned to print as E9.
  EXPECT_EQ(describe_character('\xe9'), "byte 0xE9");
}

}  // namespace
}  // namespace stf
