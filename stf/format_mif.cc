#include "stf/format_mif.h"

#include <srecord/input/file/mif.h>
#include <srecord/output/file/mif.h>

#include "stf/srecord_glue.h"

namespace stf {

Result<std::string> write_mif(const std::vector<std::uint8_t>& bytes, std::string_view title) {
  return write_through_library(
      {srecord::output_file_mif::create, TitleRecord::kWritten, StartRecord::kLeftOut}, bytes,
      title);
}

Result<std::vector<std::uint8_t>> read_mif(const ImageFile& file, std::uint8_t fill) {
  return read_through_library(
      [](const std::string& name) -> srecord::input::pointer {
        return srecord::input_file_mif::create(name);
      },
      file, fill);
}

bool looks_like_mif(const FileHead& head) {
  return head.bytes.find("CONTENT BEGIN") != std::string_view::npos;
}

}  // namespace stf
