#include "stf/format_srec.h"

#include "stf/srecord_glue.h"

namespace stf {

Result<std::string> write_srec(const std::vector<std::uint8_t>& bytes, std::string_view title) {
  return write_through_library(
      {srecord::output_file_motorola::create, TitleRecord::kWritten, StartRecord::kWritten}, bytes,
      title);
}

Result<std::vector<std::uint8_t>> read_srec(const ImageFile& file, std::uint8_t fill) {
  return read_through_library(srecord::input_file_motorola::create, file, fill);
}

bool looks_like_srec(const FileHead& head) {
  return head.text.size() > 1 && head.text[0] == 'S' && head.text[1] >= '0' && head.text[1] <= '9';
}

}  // namespace stf
