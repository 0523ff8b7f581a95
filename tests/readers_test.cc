// Each image reader as a table of files and what it must make of them: the image, with
// the addresses the file leaves out, or the refusal with its line and reason; and, read
// leniently, the image it reads all the same and the warnings.
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "stf/image_format.h"

namespace stf {
namespace {

// An image as the cases write it: values in hex, "--" for an address the file leaves out.
std::string shown(const ReadImage& image) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  // One entry per address from 0 up, so the text shows the length of the image as well as its
  // values. A file that fills only address 2 gives "-- -- 07".
  for (std::size_t address = 0; address < image.bytes.size(); ++address) {
    if (!text.empty()) text += ' ';
    // The byte stored at an absent address is not looked at, so a reader may leave whatever it
    // likes there.
    if (!image.present[address]) {
      text += "--";
    } else {
      // High half first: 0x3A gives 3A >> 4 = 3 and 3A & 15 = 10, which is "3A".
      text += kDigits[image.bytes[address] >> 4];
      text += kDigits[image.bytes[address] & 15];
    }
  }
  return text;
}

// One file read by one format: `expected` is the image as shown(), or the refusal's text.
struct ReaderCase {
  ImageFormat format;
  std::string text;
  std::string expected;
  // Left empty, check() stops after the strict read and does not compare `warnings`, so text here
  // is what turns the lenient half of a case on.
  std::string lenient = "";   // the image read leniently, when it is not refused then
  std::string warnings = "";  // and its warnings, one a line
};

// Gives each test a temporary file of its own, which read() overwrites for every case. The readers
// are thus run through their real entry point, format_entry(...).read, on a path and not on a
// string.
class Readers : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = ::testing::TempDir() + "stf-readers-XXXXXX";
    // mkstemp replaces the six X's in place, so it needs the string's writable buffer, and path_
    // then holds the real name. It also creates the file and opens it; the descriptor is closed at
    // once because read() opens the path again for itself.
    const int fd = ::mkstemp(path_.data());
    ASSERT_GE(fd, 0);
    ::close(fd);
  }
  void TearDown() override { ::unlink(path_.c_str()); }

  // What reading `text` as the case's format gives, as the case writes it.
  std::string read(const ReaderCase& c, Strictness strictness, std::string* warnings = nullptr) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the reader opens the file. Binary mode keeps \r\n, \x1a and NUL bytes as the case wrote
    // them, and truncation removes the text of the case before.
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << c.text;
    // "F" is the name the messages carry, which keeps the expected texts free of the random path.
    const Result<ReadImage> image = format_entry(c.format).read({path_, "F"}, strictness);
    if (!image.ok()) return image.failure().message;
    // shown() indexes `present` by the addresses of `bytes`, so the two must be equally long.
    EXPECT_EQ(image->present.size(), image->bytes.size());
    if (warnings)
      for (const std::string& warning : image->warnings) *warnings += warning + "\n";
    return shown(*image);
  }

  // Runs each case strictly, then leniently if it says what that gives. Expectations do not stop
  // the loop, so one run shows every case that fails.
  void check(const std::vector<ReaderCase>& cases) {
    for (const ReaderCase& c : cases) {
      // A failure inside the loop would name only the line in check(); the trace adds the format
      // and the start of the file's text, which tell the cases of a table apart.
      SCOPED_TRACE(std::string(format_entry(c.format).name) + ": " + c.text.substr(0, 60));
      EXPECT_EQ(read(c, Strictness::kStrict), c.expected);
      if (c.lenient.empty()) continue;
      // Declared afresh for each case because read() appends to it.
      std::string warnings;
      EXPECT_EQ(read(c, Strictness::kLenient, &warnings), c.lenient);
      EXPECT_EQ(warnings, c.warnings);
    }
  }

  std::string path_;
};

constexpr ImageFormat kHex = ImageFormat::kHex;
constexpr ImageFormat kMif = ImageFormat::kMif;
constexpr ImageFormat kIhex = ImageFormat::kIhex;
constexpr ImageFormat kSrec = ImageFormat::kSrec;

// An `@` sets the address of the next word and need not go upwards: "@2 05", then "@00 07", gives
// "07 -- 05". Giving an address the same value twice is accepted; with two different values the
// strict read refuses, and the lenient one keeps the first. A bad word still uses up its address,
// so "00 0g 02" puts 02 at address 2.
TEST_F(Readers, HexWords) {
  // The byte-order mark is a literal of its own because a \x escape takes in every hex digit after
  // it, and "001" would be joined to \xBF. The limits are on the value, not the digits: "001" is
  // 01 but "100" is too large. At the top, "@FFFFFF 00 01" still has room for 00, and it is 01, at
  // 0x1000000, that is refused.
  check({
      {kHex, "00 01\n", "00 01"},
      {kHex, "", ""},
      {kHex, "@2 05\n@00 07\n", "07 -- 05"},
      {kHex, "@0_0 07\n",
       "F:1: '@0_0' is not an address: '_' may stand between the digits of values only\n"},
      {kHex, "// a title\n/* two\r\n lines */ 0_1 1_0/* */2\r\n\r\n\x1a", "01 10 02"},
      {kHex,
       "\xEF\xBB\xBF"
       "001 ff FF\n",
       "01 FF FF"},
      {kHex, "@0 01 @0 01\n", "01"},
      {kHex, "@0 01\n@0 02\n", "F:2: address 0x00 is given 0x02 here but 0x01 before\n", "01",
       "F:2: warning: address 0x00 is given 0x02 here but 0x01 before\n"},
      {kHex, "00 0g 02\n", "F:1: '0g' is not a hex word\n", "00 -- 02",
       "F:1: warning: '0g' is not a hex word\n"},
      {kHex, "00\n1z 2x\n", "F:2: '1z' has an unknown digit (x or z), which a memory cannot hold\n",
       "00 -- --",
       "F:2: warning: '1z' has an unknown digit (x or z), which a memory cannot hold\n"
       "F:2: warning: '2x' has an unknown digit (x or z), which a memory cannot hold\n"},
      {kHex, "100\n", "F:1: '100' is more than a byte (FF)\n"},
      {kHex, "0x12\n", "F:1: '0x12' is not a hex word: the digits are written without 0x\n"},
      {kHex, "_1 @ @_\n", "F:1: '_1' is not a hex word\n", "",
       "F:1: warning: '_1' is not a hex word\nF:1: warning: '@' is not an address\n"
       "F:1: warning: '@_' is not an address: '_' may stand between the digits of values only\n"},
      {kHex, ":0100000001FE\n",
       "F:1: ':0100000001FE' is an Intel HEX record, not hex words (name the format: --a-format "
       "or --b-format)\n"},
      {kHex, "00 0\x01\n", "F:1: '0\x01' is not a hex word\n"},
      {kHex, "00 \r 01\n", "F:1: '\r' is not a hex word\n"},
      {kHex, "00\n/* open\n\n", "F:2: the comment that starts here has no end (*/)\n", "00",
       "F:2: warning: the comment that starts here has no end (*/)\n"},
      {kHex, "@FFFFFFFFFFFFFFFFFFFFFFFF 00\n",
       "F:1: '@FFFFFFFFFFFFFFFFFFFFFFF...' is past the largest image (16M)\n"},
      {kHex, "@FFFFFF 00 01\n", "F:1: address 0x1000000 is past the largest image (16M)\n"},
      {kHex, "00\n01\x1a\n02\n", "F:2: '01\x1a' is not a hex word\n"},
  });
}

TEST_F(Readers, MemoryInitializationFiles) {
  const std::string header = "WIDTH = 8;\nDEPTH = 4;\nCONTENT BEGIN\n";
  // Without radix lines, numbers in the content are hex: "100" is 256 and does not fit 8 bits.
  // Several values after one address go to the addresses that follow it, so "1 : 1 2 3" fills 1 to
  // 3 while "3 : 1 2" runs past DEPTH. A range that runs over is cut in the lenient read: [2..4]
  // keeps 2 and 3 and warns of 4.
  check({
      {kMif, header + "0 : 1;\nEND;\n", "01 -- -- --"},
      {kMif, "-- a title\ndepth=4; width=8; % a\ncomment % content begin [0..3]: 5; end;",
       "05 05 05 05"},
      {kMif, header + "1 : 1 2 3;\r\nEND;\r\n\x1a", "-- 01 02 03"},
      {kMif,
       "WIDTH=8;DEPTH=4;ADDRESS_RADIX=DEC;DATA_RADIX=BIN;CONTENT BEGIN\n3 : 11111111;\nEND;\n",
       "-- -- -- FF"},
      {kMif, header + "0 : 1;\n0 : 1;\nEND;\n", "01 -- -- --"},
      {kMif, header + "0 : 1;\n0 : 2;\nEND;\n",
       "F:5: address 0x00 is given 0x02 here but 0x01 before\n", "01 -- -- --",
       "F:5: warning: address 0x00 is given 0x02 here but 0x01 before\n"},
      {kMif, header + "3 : 1 2;\nEND;\n", "F:4: address 0x04 is past DEPTH = 4\n"},
      {kMif, header + "[2..4] : 1;\n0 : 7;\nEND;\n", "F:4: address 0x04 is past DEPTH = 4\n",
       "07 -- 01 01", "F:4: warning: address 0x04 is past DEPTH = 4\n"},
      {kMif, header + "0 : 100;\nEND;\n", "F:4: '100' is wider than WIDTH = 8\n"},
      {kMif, "WIDTH = 16;\nDEPTH = 4;\nCONTENT BEGIN\nEND;\n",
       "F:1: WIDTH = 16: only memories 8 bits wide are read\n"},
      {kMif, "WIDTH = 8;\nCONTENT BEGIN\nEND;\n",
       "F:2: CONTENT BEGIN comes before DEPTH is given\n"},
      {kMif, "DEPTH = 99999999;\n", "F:1: DEPTH = 99999999 is past the largest image (16M)\n"},
      {kMif, header + "[0..1] : 1 2;\nEND;\n", "F:4: a range takes one value\n"},
      {kMif, header + "[3..1] : 1;\nEND;\n", "F:4: the range ends before it starts\n"},
      {kMif, header + "0 = 1;\nEND;\n", "F:4: the address must be followed by ':'\n"},
      {kMif, header + "0 : xx;\nEND;\n", "F:4: 'xx' is not a value\n", "-- -- -- --",
       "F:4: warning: 'xx' is not a value\n"},
      {kMif, header + "0 : 1;\n", "F:4: the file ends before END;\n"},
      {kMif, header + "END;\n0 : 1;\n", "F:5: text after END;\n"},
      {kMif, "DEPTH = 4;\n", "F:1: the file has no CONTENT BEGIN\n"},
      {kMif, "COLOUR = 4;\n", "F:1: 'COLOUR' is not WIDTH, DEPTH, ADDRESS_RADIX or DATA_RADIX\n"},
      {kMif, header + "0 : 1 # 2;\nEND;\n",
       "F:4: '#' has no place in a memory initialization file\n"},
  });
}

TEST_F(Readers, MemoryInitializationFileRangesOfAnyLength) {
  // DEPTH is decimal while the addresses are hex: 3F is 63 and 7FFF is 32767, so the two ranges
  // meet without a gap and end at the last address. `expected` stays empty here, since the image
  // is built below.
  const ReaderCase c{
      kMif, "WIDTH=8;\nDEPTH=32768;\nCONTENT BEGIN\n[0..3F] : 0;\n[40..7FFF] : FF;\nEND;\n", ""};
  std::string expected;
  // The first entry has no space before it, as in shown(). Addresses 0 to 63 are 00 and the other
  // 32704 are FF.
  for (std::size_t address = 0; address < 32768; ++address)
    expected += address == 0 ? "00" : address < 64 ? " 00" : " FF";
  EXPECT_EQ(read(c, Strictness::kStrict), expected);
}

TEST_F(Readers, IntelHex) {
  // Four bytes at address 0. The checksum makes the sum of all bytes zero modulo 256: 04 + 01 + 02
  // + 03 + 04 = 0E, and 100 - 0E = F2. A record changed here needs its last two digits worked out
  // again.
  const std::string data = ":0400000001020304F2\n";
  std::string sixteen_holes;  // below a segment base of 0x10
  for (int i = 0; i < 16; ++i) sixteen_holes += "-- ";
  // In the segment case, base 0001 counts in units of 16, so the records at offsets 0 and 2 land
  // at 0x10 and 0x12. The record between them should end in FC and ends in F5, so the lenient read
  // leaves 0x11 out and goes on. The type 04 record gives the upper half of the address: 0100 puts
  // the next byte at 0x1000000, one past the largest image.
  check({
      {kIhex, data + ":00000001FF\n", "01 02 03 04"},
      {kIhex, ":0100020007F6\r\n:00000001FF\r\n\x1a", "-- -- 07"},
      {kIhex, ":00000001FF\n", ""},
      {kIhex, data + data + ":00000001FF\n", "01 02 03 04"},
      {kIhex, data + ":0100030009F3\n:00000001FF\n",
       "F:2: address 0x03 is given 0x09 here but 0x04 before\n", "01 02 03 04",
       "F:2: warning: address 0x03 is given 0x09 here but 0x04 before\n"},
      {kIhex, data + "junk\n\n:00000001FF\n", "F:2: 'junk' is not an Intel HEX record\n",
       "01 02 03 04", "F:2: warning: 'junk' is not an Intel HEX record\n"},
      {kIhex, data, "F:1: the file ends without the end record (:00000001FF)\n", "01 02 03 04",
       "F:1: warning: the file ends without the end record (:00000001FF)\n"},
      {kIhex, ":00000001FF\n" + data, "F:2: a record after the end record (line 1)\n"},
      {kIhex, ":0400000001020304F3\n:00000001FF\n", "F:1: the checksum does not match the record\n",
       "", "F:1: warning: the checksum does not match the record\n"},
      {kIhex, ":020000020001FB\n:0100000001FE\n:0100010002F5\n:0100020003FA\n:00000001FF\n",
       "F:3: the checksum does not match the record\n", sixteen_holes + "01 -- 03",
       "F:3: warning: the checksum does not match the record\n"},
      {kIhex, ":04000000010203\n:00000001FF\n",
       "F:1: a hex digit is missing: the record is cut short or holds another character\n"},
      {kIhex, ":0400000001020304F2 \n:00000001FF\n",
       "F:1: the record goes on past the length it gives, or blanks follow it\n"},
      {kIhex, "\xEF\xBB\xBF" + data + ":00000001FF\n",
       "F:1: the file starts with a byte-order mark, which a record may not\n"},
      {kIhex, ":020000040100F9\n:0100000001FE\n:00000001FF\n",
       "F:2: address 0x1000000 is past the largest image (16M)\n"},
  });
}

TEST_F(Readers, SRecords) {
  // The length 07 counts two address bytes, four data bytes and the checksum. The checksum is the
  // complement of the sum: 07 + 01 + 02 + 03 + 04 = 11, and FF - 11 = EE.
  const std::string data = "S107000001020304EE\n";
  // A count record (S5) may close the file in place of S7, S8 or S9, but not when data follows it.
  // In the lenient case, S5 gives 3 while one record is damaged and another comes after it, and
  // the checksum is still the one thing warned of. S2 records carry three address bytes, hence
  // length 08 for the same four values.
  check({
      {kSrec, data + "S9030000FC\n", "01 02 03 04"},
      {kSrec, "S0030000FC\r\nS104000207F2\r\nS5030001FB\r\nS9030000FC\r\n\x1a", "-- -- 07"},
      {kSrec, "S20800000001020304ED\nS804000000FB\n", "01 02 03 04"},
      {kSrec, data + "S104000309EF\nS9030000FC\n",
       "F:2: address 0x03 is given 0x09 here but 0x04 before\n"},
      {kSrec, data, "F:1: the file ends without an end record (S7, S8 or S9)\n"},
      {kSrec, data + "S5030001FB\n", "01 02 03 04"},
      {kSrec, data + "S5030001FB\n" + data,
       "F:3: the file ends without an end record (S7, S8 or S9)\n"},
      {kSrec, data + "S9030000FC\n" + data, "F:3: a record after the end record (line 2)\n"},
      {kSrec, "x" + data + "S9030000FC\n", "F:1: 'xS107000001020304EE' is not an S-record\n"},
      {kSrec, "S10700000102030400\nS9030000FC\n", "F:1: the checksum does not match the record\n"},
      {kSrec, data + "S1040004FFFF\nS5030003F9\nS104000507EF\nS9030000FC\n",
       "F:2: the checksum does not match the record\n", "01 02 03 04 -- 07",
       "F:2: warning: the checksum does not match the record\n"},
      {kSrec, data + "S5030002FA\nS9030000FC\n",
       "F:2: the count record does not match the number of data records\n"},
  });
}

TEST_F(Readers, BinaryWords) {
  constexpr ImageFormat kVmemb = ImageFormat::kVmemb;
  // Short words are padded on the left, so "10" is 02, and nine digits starting with 1 are 256,
  // more than a byte. A refused word read leniently leaves "--" and not an empty image: its
  // address still counts towards the length.
  check({
      {kVmemb, "// t\n@0\n00000000 11111111\n0000_0001 10\n", "00 FF 01 02"},
      {kVmemb, "@2 00000101 @0 1\n", "01 -- 05"},
      {kVmemb, "00000002\n", "F:1: '00000002' is not a binary word\n", "--",
       "F:1: warning: '00000002' is not a binary word\n"},
      {kVmemb, "100000000\n", "F:1: '100000000' is more than a byte (11111111)\n"},
      {kVmemb, "0000000x\n",
       "F:1: '0000000x' has an unknown digit (x or z), which a memory cannot hold\n"},
      {kVmemb, "0b0101\n",
       "F:1: '0b0101' is not a binary word: the digits are written without 0b\n"},
      {kVmemb, "@1 1\n@1 0\n", "F:2: address 0x01 is given 0x00 here but 0x01 before\n"},
  });
}

TEST_F(Readers, CoeFiles) {
  constexpr ImageFormat kCoe = ImageFormat::kCoe;
  const std::string hex = "memory_initialization_radix=16;\n";
  const std::string vector = hex + "memory_initialization_vector=\n";
  // Commas and blanks both separate values, and after the ';' that ends a statement another ';'
  // starts a comment. An empty place between two commas takes an address in the lenient read, so
  // "00,,01" gives "00 -- 01". The limit in a message is written in the file's own radix: FF for
  // 16, 255 for 10. Long words are quoted by their first 24 characters and "...".
  check({
      {kCoe, vector + "00, 01,\r\nff;\n", "00 01 FF"},
      {kCoe,
       "; a title\nMEMORY_INITIALIZATION_RADIX = 2; ; two\n"
       "Memory_Initialization_Vector = 0 1 10\n\n11111111;  ; done\n; the end\n",
       "00 01 02 FF"},
      {kCoe, "memory_initialization_radix=10;memory_initialization_vector=255,0;", "FF 00"},
      {kCoe, vector + ";\n", ""},
      {kCoe, vector + "00, 1g, 02;\n", "F:3: '1g' is not a value in radix 16\n", "00 -- 02",
       "F:3: warning: '1g' is not a value in radix 16\n"},
      {kCoe, vector + "100;\n", "F:3: '100' is more than a byte (FF)\n"},
      {kCoe, "memory_initialization_radix=10;memory_initialization_vector=256;",
       "F:1: '256' is more than a byte (255)\n"},
      {kCoe, vector + "00,,01;\n", "F:3: two commas with no value between them\n", "00 -- 01",
       "F:3: warning: two commas with no value between them\n"},
      {kCoe, vector + "00,\n;\n", "F:4: a comma with no value after it ends the vector\n"},
      {kCoe, vector + "00, 01\n", "F:2: the vector that starts here has no end (';')\n", "00 01",
       "F:2: warning: the vector that starts here has no end (';')\n"},
      {kCoe, "memory_initialization_vector=00;\n",
       "F:1: the vector comes before memory_initialization_radix, which says how to read it\n"},
      {kCoe, "memory_initialization_radix=8;\n",
       "F:1: '8' is not a radix of COE files (2, 10 or 16)\n"},
      {kCoe, hex + hex + "memory_initialization_vector=0;\n",
       "F:2: the radix is given a second time\n"},
      {kCoe, "radix=16;\n",
       "F:1: 'radix' is not a keyword of a memory's COE file (memory_initialization_radix, "
       "memory_initialization_vector)\n"},
      {kCoe, "memory_initialization_radix 16;\n", "F:1: '=' is missing after the keyword\n"},
      {kCoe, vector + "00;\n" + hex,
       "F:4: 'memory_initialization_ra...' after the vector, which ends at line 3\n", "00",
       "F:4: warning: 'memory_initialization_ra...' after the vector, which ends at line 3\n"},
      {kCoe, vector + "00 # 01;\n", "F:3: '#' has no place in a COE file\n"},
      {kCoe, hex, "F:1: the file ends without memory_initialization_vector\n"},
  });
}

TEST_F(Readers, LogisimRaw) {
  constexpr ImageFormat kLogisim = ImageFormat::kLogisim;
  // In a run the count is decimal and the value hex: "2*A" is 0A twice, while "A*1" has no valid
  // count. 16777215 zeros fill all addresses but the last, 1 takes 0xFFFFFF, and 2 is the value
  // that goes too far. The count of twenty digits does not fit 64 bits and must give the same
  // refusal, not wrap to a small one. An empty file has no line to name, so its message starts
  // with "F:" alone.
  check({
      {kLogisim, "v2.0 raw\n\n3*0 1 ff\n2*A # a run\n# the end\n", "00 00 00 01 FF 0A 0A"},
      {kLogisim, "v2.0 raw   # mine\r\n1*00\r\n\x1a", "00"},
      {kLogisim, "v2.0 raw\n", ""},
      {kLogisim, "v2.0 raw\n00 0g 02\n", "F:2: '0g' is not a value in hex\n", "00 -- 02",
       "F:2: warning: '0g' is not a value in hex\n"},
      {kLogisim, "v2.0 raw\n100\n", "F:2: '100' is more than a byte (FF)\n"},
      {kLogisim, "v2.0 raw\n0*1\n",
       "F:2: '0*1' does not start with a count of values in decimal, from 1\n"},
      {kLogisim, "v2.0 raw\nA*1\n",
       "F:2: 'A*1' does not start with a count of values in decimal, from 1\n"},
      {kLogisim, "v2.0 raw\n2*\n", "F:2: '2*' is not a value in hex\n"},
      {kLogisim, "v3.0 hex words plain\n00\n", "F:1: the file does not start with 'v2.0 raw'\n",
       "00", "F:1: warning: the file does not start with 'v2.0 raw'\n"},
      {kLogisim, "", "F: the file is empty: it does not start with 'v2.0 raw'\n"},
      {kLogisim, "v2.0 raw\n16777215*0 1 2\n",
       "F:2: address 0x1000000 is past the largest image (16M)\n"},
      {kLogisim, "v2.0 raw\n99999999999999999999*0\n",
       "F:2: address 0x1000000 is past the largest image (16M)\n"},
  });
}

TEST_F(Readers, Binary) {
  // The length 3 is given because a string made from the bare literal would end at its leading
  // NUL. The bytes are taken as they are, so ':' becomes 3A and does not start a record.
  check({
      {ImageFormat::kBin, std::string("\0\x01:", 3), "00 01 3A"},
      {ImageFormat::kBin, "", ""},
  });
}

}  // namespace
}  // namespace stf
