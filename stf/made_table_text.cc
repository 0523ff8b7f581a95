/*
 * Proves a made table before putting it into words: the table is built into an image again,
 * compared with the source bytes, and rendered only if each address agrees. made_table_text calls
 * proven_counts first and hands on its failure, so no text exists for a table that differs. The
 * counts come back in the order of table.lines, and that shared index ties each printed line to
 * its figure.
 */
#include "stf/made_table_text.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include <srecord/crc32.h>

#include "stf/text_form.h"
#include "table/bits.h"
#include "table/image_table.h"

namespace stf {
namespace {

// "decides 1 address", "decides 64 addresses": after the value and three blanks, so that
// no reader takes it for digits of the value.
std::string decides(std::int64_t count) {
  return "   decides " + counted(count, "address", "addresses");
}

// The first title: the image's name, its tail kept when the title would pass the columns
// that are echoed.
std::string first_title(const std::string& name) {
  const std::string lead = "Made by stf decompile from ";
  // Unsigned arithmetic: kTitleColumns must exceed the lead by at least three, or this or the room
  // - 3 below wraps.
  const std::size_t room = kTitleColumns - lead.size();
  if (name.size() <= room) return lead + name;
  // The dots use three columns of the room, so the title fills exactly kTitleColumns: a room of 40
  // keeps the last 37 bytes.
  return lead + "..." + name.substr(name.size() - (room - 3));
}

}  // namespace

Result<std::vector<std::int64_t>> proven_counts(const MadeTable& table,
                                                const std::vector<std::uint8_t>& bytes) {
  const int n = table.address_line_count;
  const std::size_t size = std::size_t{1} << n;
  // Neither program reads a table without lines.
  if (table.lines.empty())
    return trouble("the table made has no state table line: nothing written");
  auto image = std::make_unique<ImageTable>();
  set_address_lines(*image, n, Deciders::kTracked);
  fill_default(*image, table.default_value);
  for (const MadeLine& made : table.lines) {
    StateLine line;
    // Assigns only the Pattern part of the line; its line count and output are set separately
    // below.
    static_cast<Pattern&>(line) = made.pattern;
    line.address_line_count = n;
    line.output = made.value;
    apply_line(*image, line);
  }
  // Must follow the last apply_line and precede the reading of values and deciders.
  resolve_image(*image);
  std::vector<std::int64_t> counts(table.lines.size(), 0);
  for (std::size_t a = 0; a < size; ++a) {
    // The size is tested first, so bytes of another length fail at address 0 before bytes[a] is
    // compared.
    if (bytes.size() != size || image->values[a] != bytes[a]) {
      // Enough hex digits for n address bits, rounded up, and at least two: n = 11 gives 3, n = 4
      // gives 2.
      const int digits = std::max(2, (n + 3) / 4);
      return trouble("the table made gives " + hex(image->values[a], 2) + " at " + hex(a, digits) +
                     " where the image holds " +
                     (a < bytes.size() ? hex(bytes[a], 2) : std::string("nothing")) +
                     ": nothing written");
    }
    // A decider other than the default is used as an index into table.lines.
    if (image->deciders[a] != kDefaultDecider)
      ++counts[static_cast<std::size_t>(image->deciders[a])];
  }
  return counts;
}

std::string checksum_text(std::span<const std::uint8_t> bytes) {
  // Wrapping at 2^32 would leave the low 16 bits, the only ones printed, correct.
  unsigned sum = 0;
  for (std::uint8_t byte : bytes) sum += byte;
  srecord::crc32 crc;
  crc.nextbuf(bytes.data(), bytes.size());
  char text[96];
  std::snprintf(text, sizeof text, "%zu bytes, sum 0x%04X, CRC-32 0x%08lX", bytes.size(),
                sum & 0xFFFF, crc.get() & 0xFFFFFFFFUL);
  return text;
}

Result<std::string> made_table_text(const MadeTable& table, const std::vector<std::uint8_t>& bytes,
                                    const std::string& name) {
  const Result<std::vector<std::int64_t>> counts = proven_counts(table, bytes);
  if (!counts.ok()) return counts.failure();
  const int n = table.address_line_count;
  // Each address is counted for one line at most, so what remains after the subtraction holds the
  // default: 2048 bytes with 1920 decided leave 128.
  std::int64_t by_default = static_cast<std::int64_t>(bytes.size());
  for (std::int64_t count : *counts) by_default -= count;
  char parameters[8];
  std::snprintf(parameters, sizeof parameters, "%2d ", n);
  std::string text = first_title(name) + "\r\n" + checksum_text(bytes) + "\r\n" + parameters +
                     bits_text(table.default_value, 8) +
                     "   the default: " + counted(by_default, "address", "addresses") + "\r\n";
  for (std::size_t i = 0; i < table.lines.size(); ++i)
    text += table.lines[i].pattern.text(n) + " " + bits_text(table.lines[i].value, 8) +
            decides((*counts)[i]) + "\r\n";
  return text;
}

}  // namespace stf
