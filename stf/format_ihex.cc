/*
 * Writes and reads Intel HEX by handing the work to the shared library glue, adding only what is
 * particular to the format: its limits on addresses and record length, and how to tell its records
 * apart.
 */
#include "stf/format_ihex.h"

#include <srecord/input/file/intel.h>
#include <srecord/output/file/intel.h>

#include "stf/srecord_glue.h"

namespace stf {
namespace {

// The two digits of an Intel HEX record's type.
std::string_view record_type(std::string_view line) {
  // After the ':' come two digits of length and four of address, so the type is at 7:
  // `:00000001FF` gives 01. A shorter line gives an empty type, which matches none.
  return line.size() >= 9 ? line.substr(7, 2) : std::string_view();
}

}  // namespace

Done write_ihex(std::span<const std::uint8_t> bytes, std::string_view title,
                const Placement& placement, TextSink& out) {
  // Summed in 64 bits so that it cannot wrap: 16 bytes at 0xFFFFFFF0 end at 0xFFFFFFFF and pass,
  // 17 do not.
  const std::uint64_t last =
      std::uint64_t{placement.offset} + (bytes.empty() ? 0 : bytes.size() - 1);
  if (last > 0xFFFFFFFF)
    return trouble("the image ends at " + hex_number(last) +
                   ", past the 32-bit addresses of Intel HEX");
  // A record states its length in two hex digits.
  if (placement.record_length > 255)
    return trouble("--record-length " + std::to_string(placement.record_length) +
                   " is too long for Intel HEX records (at most 255)");
  // A record's addresses wrap within its 64 KiB segment for some readers: none crosses one.
  return write_through_library({srecord::output_file_intel::create, TitleRecord::kLeftOut,
                                StartRecord::kLeftOut, std::uint64_t{1} << 16},
                               bytes, title, {placement.offset, placement.record_length, 0}, out);
}

Result<ReadImage> read_ihex(const ImageFile& file, Strictness strictness) {
  return read_through_library(
      {[](const std::string& name) -> srecord::input::pointer {
         return srecord::input_file_intel::create(name);
       },
       ':', [](std::string_view line) { return record_type(line) == "01"; },
       [](std::string_view line) { return record_type(line) == "02" || record_type(line) == "04"; },
       [](std::string_view) { return false; }, "an Intel HEX record",
       "the end record (:00000001FF)"},
      file, strictness);
}

bool looks_like_ihex(const FileHead& head) { return first_line_is_records(head, ":", 11); }

}  // namespace stf
