#include "stf/format_srec.h"

#include "stf/srecord_glue.h"

namespace stf {

Result<std::string> write_srec(const std::vector<std::uint8_t>& bytes, std::string_view title) {
  return write_through_library(
      {srecord::output_file_motorola::create, TitleRecord::kWritten, StartRecord::kWritten}, bytes,
      title);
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
