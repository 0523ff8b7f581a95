#include "stf/format_bin.h"

#include <srecord/input/file/binary.h>
#include <srecord/output/file/binary.h>

#include "stf/srecord_glue.h"

namespace stf {

Result<std::string> write_bin(const std::vector<std::uint8_t>& bytes, std::string_view title) {
  return write_through_library(
      {srecord::output_file_binary::create, TitleRecord::kLeftOut, StartRecord::kLeftOut}, bytes,
      title);
}

Result<std::vector<std::uint8_t>> read_bin(const ImageFile& file, std::uint8_t fill) {
  return read_through_library(
      [](const std::string& name) -> srecord::input::pointer {
        return srecord::input_file_binary::create(name);
      },
      file, fill);
}

}  // namespace stf
