// The table of image formats: each format's writer and reader agree, each written image
// is recognised from its first bytes as a format that reads it back, readers name a file
// as the user typed it, and the table's rows fit together.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "stf/image_format.h"
#include "stf/side_format.h"
#include "tests/image_files.h"

namespace stf {

// A side's format as failures show it.
void PrintTo(const SideFormat& format, std::ostream* out) {
  *out << (format.kind == SideKind::kTable ? std::string(kTableSideName)
                                           : std::string(format_entry(format.image).name));
}

namespace {

// The formats' files, each test's in a directory of its own.
class Formats : public ImageFiles {};

// Byte patterns: the smallest table's image, every value once, erased bytes (the value a
// reader's fill would also give), and a long irregular run that spans many records and
// more than the head looked at to tell formats apart.
std::vector<std::vector<std::uint8_t>> patterns() {
  std::vector<std::uint8_t> small{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2};
  std::vector<std::uint8_t> every(256), erased(64, 0xFF), irregular(5000);
  for (std::size_t i = 0; i < every.size(); ++i) every[i] = static_cast<std::uint8_t>(i);
  std::uint32_t state = 12345;
  for (std::uint8_t& byte : irregular) {
    state = state * 1103515245 + 12345;
    byte = static_cast<std::uint8_t>(state >> 16);
  }
  return {small, every, erased, irregular};
}

TEST_F(Formats, EveryWrittenImageIsRecognisedAndReadBack) {
  // vmem is read as hex words, so found as hex; the others as themselves. The formats of
  // records are written also at an offset, with other record lengths and address widths:
  // `data` is then the records' one length and their types.
  const auto at = [](std::uint32_t offset, std::size_t length, SrecType type) {
    return Placement{offset, length, type};
  };
  const Placement zero;
  const struct {
    ImageFormat written;
    ImageFormat recognised;
    Placement placement;
    std::string types = "";  // of the data records, as data_records shows them
  } cases[] = {
      {ImageFormat::kHex, ImageFormat::kHex, zero},
      {ImageFormat::kBin, ImageFormat::kBin, zero},
      {ImageFormat::kIhex, ImageFormat::kIhex, zero, ":00"},
      {ImageFormat::kIhex, ImageFormat::kIhex, at(0x8000, 0, SrecType::kSmallest), ":00"},
      {ImageFormat::kIhex, ImageFormat::kIhex, at(0xFF00, 255, SrecType::kSmallest), ":00"},
      {ImageFormat::kIhex, ImageFormat::kIhex, at(0x123456, 7, SrecType::kSmallest), ":00"},
      {ImageFormat::kSrec, ImageFormat::kSrec, zero, "S1"},
      {ImageFormat::kSrec, ImageFormat::kSrec, at(0xFFF1, 5, SrecType::kSmallest), "S2"},
      {ImageFormat::kSrec, ImageFormat::kSrec, at(0x10000, 0, SrecType::kSmallest), "S2"},
      {ImageFormat::kSrec, ImageFormat::kSrec, at(0, 250, SrecType::kS37), "S3"},
      {ImageFormat::kSrec, ImageFormat::kSrec, at(0x8000, 1, SrecType::kS28), "S2"},
      {ImageFormat::kVmem, ImageFormat::kHex, zero},
      {ImageFormat::kVmemb, ImageFormat::kVmemb, zero},
      {ImageFormat::kMif, ImageFormat::kMif, zero},
      {ImageFormat::kCoe, ImageFormat::kCoe, zero},
      {ImageFormat::kLogisim, ImageFormat::kLogisim, zero},
  };
  // Every readable row has its cases.
  std::set<ImageFormat> covered;
  for (const auto& c : cases) covered.insert(c.written);
  for (const FormatEntry& entry : image_formats())
    EXPECT_EQ(covered.count(entry.format), entry.read ? 1u : 0u) << entry.name;
  for (const auto& c : cases) {
    const FormatEntry& entry = format_entry(c.written);
    const std::size_t offset = c.placement.offset;
    for (const std::vector<std::uint8_t>& bytes : patterns()) {
      SCOPED_TRACE(std::string(entry.name) + " at " + std::to_string(offset) + ", records of " +
                   std::to_string(c.placement.record_length) + ", " + std::to_string(bytes.size()) +
                   " bytes");
      const Result<std::string> text = render_image(entry.format, bytes, "A title", c.placement);
      ASSERT_TRUE(text.ok()) << text.failure().message;
      const ImageFile file{written(std::string("image.") + std::string(entry.name), *text),
                           "IMAGE"};
      // Every address given from the offset on, none before it, strictly read, and found
      // from the contents as a format that reads it alike, and from the name as itself.
      const Result<ReadImage> read = entry.read(file, Strictness::kStrict);
      ASSERT_TRUE(read.ok()) << read.failure().message;
      ASSERT_EQ(read->bytes.size(), offset + bytes.size());
      EXPECT_EQ(std::vector<std::uint8_t>(read->bytes.begin() + static_cast<long>(offset),
                                          read->bytes.end()),
                bytes);
      std::vector<bool> present(offset, false);
      present.resize(offset + bytes.size(), true);
      EXPECT_EQ(read->present, present);
      EXPECT_TRUE(read->warnings.empty());
      if (!c.types.empty()) {
        const Records records = data_records(*text);
        std::string types;
        for (const std::string& type : records.types) types += (types.empty() ? "" : " ") + type;
        EXPECT_EQ(types, c.types);
        // Every record full but the last of a run.
        if (c.placement.record_length > 0 && bytes.size() > c.placement.record_length * 2) {
          EXPECT_EQ(*std::max_element(records.lengths.begin(), records.lengths.end()),
                    c.placement.record_length);
        }
        for (const std::size_t length : records.lengths)
          EXPECT_LE(length, c.placement.record_length > 0 ? c.placement.record_length : 255u);
      }
      const Result<SideFormat> found = detect_side_format(file);
      ASSERT_TRUE(found.ok()) << found.failure().message;
      EXPECT_EQ(*found, (SideFormat{SideKind::kImage, c.recognised}));
      const Result<ReadImage> again = format_entry(c.recognised).read(file, Strictness::kStrict);
      ASSERT_TRUE(again.ok()) << again.failure().message;
      EXPECT_EQ(again->bytes, read->bytes);
      const Result<SideFormat> named =
          detect_side_format({file.path, "IMAGE" + std::string(entry.extension)});
      ASSERT_TRUE(named.ok()) << named.failure().message;
      EXPECT_EQ(*named, (SideFormat{SideKind::kImage, c.written}));
    }
  }
}

TEST_F(Formats, ImagesPast64KiBReadBack) {
  // Past 16-bit addresses: Intel HEX needs a type 04 record, S-records S2 data; the others
  // only more of the same. Runs of every length, for the formats that write runs.
  std::vector<std::uint8_t> bytes;
  for (std::size_t run = 1; bytes.size() < 70000; ++run)
    bytes.insert(bytes.end(), run % 300, static_cast<std::uint8_t>(run * 13));
  for (const FormatEntry& entry : image_formats()) {
    SCOPED_TRACE(entry.name);
    const Result<std::string> text = render_image(entry.format, bytes, "A title", Placement{});
    ASSERT_TRUE(text.ok()) << text.failure().message;
    const Result<ReadImage> read =
        entry.read({written("big." + std::string(entry.name), *text), "BIG"}, Strictness::kStrict);
    ASSERT_TRUE(read.ok()) << read.failure().message;
    EXPECT_EQ(read->bytes, bytes);
    if (entry.format == ImageFormat::kIhex) {
      EXPECT_NE(text->find("\n:02000004"), std::string::npos);
    }
    if (entry.format == ImageFormat::kSrec) {
      EXPECT_EQ(data_records(*text).types, std::set<std::string>{"S2"});
    }
  }
}

TEST(FormatWriters, RefuseWhatTheirRecordsCannotHold) {
  const std::vector<std::uint8_t> bytes(0x100, 0x5A);
  const struct {
    ImageFormat format;
    Placement placement;
    const char* refusal;
  } cases[] = {
      {ImageFormat::kSrec,
       {0xFF80, 0, SrecType::kS19},
       "the image ends at 0x1007F, past the addresses of S19 (0xFFFF); take S28 or leave "
       "--srec-type out"},
      {ImageFormat::kSrec,
       {0xFFFFFF01, 0, SrecType::kSmallest},
       "the image ends at 0x100000000, past the 32-bit addresses of S37"},
      {ImageFormat::kSrec,
       {0, 252, SrecType::kS28},
       "--record-length 252 is too long for S28 records (at most 251)"},
      {ImageFormat::kIhex,
       {0xFFFFFF80, 0, SrecType::kSmallest},
       "the image ends at 0x10000007F, past the 32-bit addresses of Intel HEX"},
  };
  for (const auto& c : cases) {
    const Result<std::string> text = render_image(c.format, bytes, "", c.placement);
    ASSERT_FALSE(text.ok()) << c.refusal;
    EXPECT_EQ(text.failure().message, c.refusal);
  }
}

TEST_F(Formats, NameElseFirstBytesDecideTheFormat) {
  const SideFormat table{SideKind::kTable, ImageFormat::kHex};
  const auto image = [](ImageFormat format) {
    return std::optional<SideFormat>(SideFormat{SideKind::kImage, format});
  };
  const std::optional<SideFormat> refused;
  // Hex words whose head of 4096 bytes ends in the first '/' of a comment.
  const std::string cut_comment = "00\n//" + std::string(4089, 'x') + "\n// end\n01\n";
  const std::string words = "@0\n00 01 ff\n// done\n";
  const struct {
    const char* what;
    const char* name;
    std::string text;
    std::optional<SideFormat> format;  // none: refused as text of no format
  } cases[] = {
      {"a table", "side", "Title\r\nRun\r\n 4 00000000\r\n1XXX 00000001\r\n", table},
      {"a table, whatever its name", "T.BIN", "Title\r\nRun\r\n 4 00000000\r\n", table},
      {"a table padded with NUL", "side", std::string("A\nB\n 4 00000000\n\0", 17), table},
      {"a NUL in the first lines", "side", std::string("A\0\nB\n 4 00000000\n", 17),
       image(ImageFormat::kBin)},
      {"Intel HEX after blank lines", "side", "\r\n\n:0100000001FE\n:00000001FF\n",
       image(ImageFormat::kIhex)},
      {"S-records", "side", "S0030000FC\nS9030000FC\n", image(ImageFormat::kSrec)},
      {"a memory initialization file", "side", "DEPTH = 16;\nCONTENT BEGIN\n",
       image(ImageFormat::kMif)},
      {"a mark in a comment of hex words", "side", "// CONTENT BEGIN\n00 01\n",
       image(ImageFormat::kHex)},
      {"hex words", "side", words, image(ImageFormat::kHex)},
      {"hex words after a byte-order mark", "side", "\xEF\xBB\xBF" + words,
       image(ImageFormat::kHex)},
      {"hex words ending in Ctrl-Z", "side", words + "\x1a", image(ImageFormat::kHex)},
      {"hex words with a bad line later", "side", words + "0q\n", image(ImageFormat::kHex)},
      {"hex words, the head cut in a comment", "side", cut_comment, image(ImageFormat::kHex)},
      {"a word of three digits that fits", "side", "000 01\n", image(ImageFormat::kHex)},
      {"a bad first line", "side", "xx 01\n00 01\n", refused},
      {"only a comment", "side", "// nothing\n", refused},
      {"bytes", "side", std::string("\x00\x01\x02", 3), image(ImageFormat::kBin)},
      {"bytes starting with ':'", "side", std::string(":\x01\xff\x00", 4),
       image(ImageFormat::kBin)},
      {"bytes starting with 'S' and a digit", "side", std::string("S1\x80\x00", 4),
       image(ImageFormat::kBin)},
      {"ASCII digits named .bin", "CHIP.bin", "0123456789ABCDEF", image(ImageFormat::kBin)},
      {"Intel HEX named .hex is hex words", "CHIP.hex", ":0100000001FE\n",
       image(ImageFormat::kHex)},
      {"the name's case aside", "CHIP.IHEX", "anything", image(ImageFormat::kIhex)},
      {"S28", "chip.s28", "", image(ImageFormat::kSrec)},
      {".rom", "chip.Rom", "00 01\n", image(ImageFormat::kBin)},
      {".vmem", "chip.vmem", "", image(ImageFormat::kVmem)},
      {"an extension of no format", "chip.txt", "00 01\n", image(ImageFormat::kHex)},
      {"a dot in a folder's name", "dir.hex/chip", ":0100000001FE\n", image(ImageFormat::kIhex)},
  };
  for (const auto& c : cases) {
    const Result<SideFormat> found = detect_side_format({written("side", c.text), c.name});
    if (!c.format) {
      ASSERT_FALSE(found.ok()) << c.what;
      EXPECT_EQ(found.failure().message.rfind(std::string(c.name) + ": text of no format", 0), 0u)
          << found.failure().message;
      continue;
    }
    ASSERT_TRUE(found.ok()) << c.what << ": " << found.failure().message;
    EXPECT_EQ(*found, *c.format) << c.what;
  }
}

TEST_F(Formats, ReadersNameTheFileAsTyped) {
  // A malformed file of each readable format (any file is binary), then a missing one.
  const struct {
    ImageFormat format;
    const char* malformed;
  } cases[] = {{ImageFormat::kHex, "00 ZZ\n"},
               {ImageFormat::kVmem, "@0\n100\n"},
               {ImageFormat::kIhex, ":10000000ZZ\n"},
               {ImageFormat::kSrec, "S1ZZ\n"},
               {ImageFormat::kMif, "CONTENT BEGIN\nzz\n"},
               {ImageFormat::kVmemb, "@0\n2\n"},
               {ImageFormat::kCoe, "memory_initialization_radix=16;\nzz\n"},
               {ImageFormat::kLogisim, "v2.0 raw\nzz\n"},
               {ImageFormat::kBin, nullptr}};
  for (const auto& c : cases) {
    const FormatEntry& entry = format_entry(c.format);
    std::vector<ImageFile> files{{directory_ + "/missing", "<stdin>"}};
    if (c.malformed) files.push_back({written("bad", c.malformed), "<stdin>"});
    for (const ImageFile& file : files) {
      const Result<ReadImage> read = entry.read(file, Strictness::kStrict);
      ASSERT_FALSE(read.ok()) << entry.name << " " << file.path;
      const std::string& message = read.failure().message;
      EXPECT_EQ(message.rfind("<stdin>:", 0), 0u) << entry.name << ": " << message;
      EXPECT_EQ(message.find(directory_), std::string::npos) << entry.name << ": " << message;
    }
  }
}

TEST(FormatTable, RowsFitTogether) {
  std::set<std::string_view> names{kTableSideName}, extensions, read_from;
  int otherwise = 0;
  const std::vector<std::string> sides = side_format_names();
  const std::string listed = ", " + readable_format_list() + ",";
  for (const FormatEntry& entry : image_formats()) {
    SCOPED_TRACE(entry.name);
    EXPECT_TRUE(names.insert(entry.name).second) << "name taken twice";
    EXPECT_TRUE(extensions.insert(entry.extension).second) << "extension taken twice";
    EXPECT_EQ(entry.extension.rfind('.'), 0u);
    // The extensions read name one format each, in lower case, the one written among them.
    std::set<std::string_view> own;
    for (std::string_view list = entry.read_from; !list.empty();) {
      const std::string_view one = list.substr(0, std::min(list.find(' '), list.size()));
      list.remove_prefix(std::min(one.size() + 1, list.size()));
      EXPECT_EQ(one.rfind('.'), 0u) << one;
      EXPECT_EQ(std::count_if(one.begin(), one.end(), [](char c) { return c >= 'A' && c <= 'Z'; }),
                0)
          << one;
      EXPECT_TRUE(read_from.insert(one).second) << one << " names two formats";
      own.insert(one);
    }
    EXPECT_EQ(own.count(entry.extension), entry.read ? 1u : 0u);
    EXPECT_FALSE(entry.help.empty());
    EXPECT_EQ(entry.help.find('\n'), std::string_view::npos);
    EXPECT_EQ(&format_entry(entry.format), &entry);
    EXPECT_EQ(format_named(entry.name), entry.format);
    EXPECT_NE(entry.write, nullptr);
    // A format tried by its first bytes has a test of them, and is read once found.
    const bool tried = entry.recognition == Recognition::kMarked ||
                       entry.recognition == Recognition::kByLook ||
                       entry.recognition == Recognition::kByCloserLook;
    EXPECT_EQ(entry.looks_like != nullptr, tried);
    if (entry.recognition != Recognition::kNever) {
      EXPECT_NE(entry.read, nullptr);
    }
    otherwise += entry.recognition == Recognition::kOtherwise;
    // Every readable format, and only those, can be named for a side and is in the help.
    const bool readable = entry.read != nullptr;
    EXPECT_EQ(std::count(sides.begin(), sides.end(), entry.name), readable ? 1 : 0);
    EXPECT_EQ(listed.find(", " + std::string(entry.name) + ",") != std::string::npos, readable);
    EXPECT_EQ(side_format_named(entry.name).has_value(), readable);
  }
  EXPECT_EQ(otherwise, 1) << "one format takes the files no other is recognised in";
  EXPECT_EQ(side_format_named(kTableSideName), (SideFormat{SideKind::kTable, ImageFormat::kHex}));
  EXPECT_EQ(sides.front(), kTableSideName);
}

}  // namespace
}  // namespace stf
