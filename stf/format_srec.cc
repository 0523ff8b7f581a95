/*
 * Writes and reads Motorola S-records through the library, adding the choice and the checks of the
 * address width. The writer finds the narrowest width that reaches the last byte, lets the
 * caller's type replace it, and refuses what cannot fit before any text is made. The reader only
 * tells the shared glue which digit after the 'S' marks an end record and which a count.
 */
#include "stf/format_srec.h"

#include "stf/srecord_glue.h"

namespace stf {

Done write_srec(std::span<const std::uint8_t> bytes, std::string_view title,
                const Placement& placement, TextSink& out) {
  // Summed in 64 bits so that an image near the top cannot wrap. From offset 0xFFF0, 32 bytes end
  // at 0x1000F, which needs three address bytes (S28).
  const std::uint64_t last =
      std::uint64_t{placement.offset} + (bytes.empty() ? 0 : bytes.size() - 1);
  if (last > 0xFFFFFFFF)
    return trouble("the image ends at " + hex_number(last) + ", past the 32-bit addresses of S37");
  // Bytes of address a record has: 2 (S19), 3 (S28), 4 (S37); the name is 9 × that + 1.
  const int needed = last <= 0xFFFF ? 2 : last <= 0xFFFFFF ? 3 : 4;
  int width = needed;
  switch (placement.srec_type) {
    case SrecType::kSmallest:
      break;
    case SrecType::kS19:
      width = 2;
      break;
    case SrecType::kS28:
      width = 3;
      break;
    case SrecType::kS37:
      width = 4;
      break;
  }
  // A type wider than needed is accepted.
  if (width < needed)
    return trouble("the image ends at " + hex_number(last) + ", past the addresses of S" +
                   std::to_string(width * 9 + 1) + " (" +
                   hex_number((std::uint64_t{1} << (8 * width)) - 1) + "); take S" +
                   std::to_string(needed * 9 + 1) + " or leave --srec-type out");
  // The count byte counts the address, the data and the checksum.
  const std::size_t longest = 255 - static_cast<std::size_t>(width) - 1;
  if (placement.record_length > longest)
    return trouble("--record-length " + std::to_string(placement.record_length) +
                   " is too long for S" + std::to_string(width * 9 + 1) + " records (at most " +
                   std::to_string(longest) + ")");
  return write_through_library(
      {srecord::output_file_motorola::create, TitleRecord::kWritten, StartRecord::kWritten}, bytes,
      title, {placement.offset, placement.record_length, width}, out);
}

Result<ReadImage> read_srec(const ImageFile& file, Strictness strictness) {
  return read_through_library(
      {srecord::input_file_motorola::create, 'S',
       [](std::string_view line) { return line.size() > 1 && line[1] >= '7' && line[1] <= '9'; },
       [](std::string_view) { return false; },
       [](std::string_view line) { return line.size() > 1 && (line[1] == '5' || line[1] == '6'); },
       "an S-record", "an end record (S7, S8 or S9)"},
      file, strictness);
}

bool looks_like_srec(const FileHead& head) {
  return head.text.size() > 1 && head.text[1] >= '0' && head.text[1] <= '9' &&
         first_line_is_records(head, "S", 10);
}

}  // namespace stf
