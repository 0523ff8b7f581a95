// Image files as large as the language makes them (a chip of 20 address lines, words of
// four bytes): every format writes and reads them back, and Intel HEX keeps each record
// within its 64 KiB segment however the image is placed.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "stf/format_ihex.h"
#include "stf/image_format.h"
#include "tests/image_files.h"

namespace stf {
namespace {

class LargeImages : public ImageFiles {};

TEST_F(LargeImages, ImagesOfFourMebibytesReadBack) {
  // The largest images the language makes (20 address lines, four bytes a word), in every
  // format; those of records also placed high, where the offset takes them past 16M.
  std::vector<std::uint8_t> bytes(std::size_t{4} << 20);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<std::uint8_t>(i * 31 + (i >> 10) + (i >> 20));
  for (const FormatEntry& entry : image_formats()) {
    const bool placed = (entry.write_options & kOffsetOption) != 0;
    const std::vector<std::uint32_t> offsets =
        placed ? std::vector<std::uint32_t>{0, 0xFFF003} : std::vector<std::uint32_t>{0};
    for (const std::uint32_t offset : offsets) {
      SCOPED_TRACE(std::string(entry.name) + " at " + std::to_string(offset));
      const Result<std::string> text =
          render_image(entry.format, bytes, "A title", {offset, 0, SrecType::kSmallest});
      ASSERT_TRUE(text.ok()) << text.failure().message;
      const Result<ReadImage> read =
          entry.read({written("large." + std::string(entry.name), *text), "LARGE", offset},
                     Strictness::kStrict);
      ASSERT_TRUE(read.ok()) << read.failure().message;
      EXPECT_TRUE(read->bytes == bytes);
      EXPECT_EQ(read->present, std::vector<bool>(bytes.size(), true));
      // Fed to the library in pieces, the records are cut as if given whole: all full.
      if (placed && offset == 0) {
        for (const std::size_t length : data_records(*text).lengths) ASSERT_EQ(length, 32u);
      }
    }
  }
}

TEST_F(LargeImages, IntelRecordsStayInTheirSegment) {
  // Some readers wrap a record's addresses within its 64 KiB segment: no data record may
  // cross into the next, however the image is placed and its records cut.
  std::vector<std::uint8_t> bytes(200000);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<std::uint8_t>(i * 13 + (i >> 9));
  const Placement placements[] = {{0, 255, SrecType::kSmallest},
                                  {0xFFF8, 0, SrecType::kSmallest},
                                  {0x1FFFF, 7, SrecType::kSmallest}};
  for (const Placement& placement : placements) {
    SCOPED_TRACE("at " + std::to_string(placement.offset) + ", records of " +
                 std::to_string(placement.record_length));
    const Result<std::string> text = render_image(ImageFormat::kIhex, bytes, "", placement);
    ASSERT_TRUE(text.ok()) << text.failure().message;
    std::size_t segment = 0, next = placement.offset, crossing = 0;
    for (std::size_t at = 0; at < text->size();) {
      const std::size_t end = std::min(text->find('\n', at), text->size());
      const std::string line = text->substr(at, end - at);
      at = end + 1;
      if (line.size() < 11) continue;
      const std::size_t count = std::stoul(line.substr(1, 2), nullptr, 16);
      const std::size_t address = std::stoul(line.substr(3, 4), nullptr, 16);
      if (line.substr(7, 2) == "04") segment = std::stoul(line.substr(9, 4), nullptr, 16) << 16;
      if (line.substr(7, 2) != "00") continue;
      if (address + count > 0x10000) ++crossing;
      EXPECT_EQ(segment + address, next);  // each record goes on where the last ended
      next = segment + address + count;
    }
    EXPECT_EQ(crossing, 0u);
    EXPECT_EQ(next, placement.offset + bytes.size());
    const Result<ReadImage> read =
        read_ihex({written("seg.ihx", *text), "SEG", placement.offset}, Strictness::kStrict);
    ASSERT_TRUE(read.ok()) << read.failure().message;
    EXPECT_EQ(read->bytes, bytes);
  }
}

}  // namespace
}  // namespace stf
