#include "stf/format_ihex.h"

#include <srecord/input/file/intel.h>
#include <srecord/output/file/intel.h>

#include "stf/srecord_glue.h"

namespace stf {

Result<std::string> write_ihex(const std::vector<std::uint8_t>& bytes, std::string_view title) {
  return write_through_library(
      {srecord::output_file_intel::create, TitleRecord::kLeftOut, StartRecord::kLeftOut}, bytes,
      title);
}

Result<std::vector<std::uint8_t>> read_ihex(const ImageFile& file, std::uint8_t fill) {
  return read_through_library(
      [](const std::string& name) -> srecord::input::pointer {
        return srecord::input_file_intel::create(name);
      },
      file, fill);
}

bool looks_like_ihex(const FileHead& head) { return !head.text.empty() && head.text[0] == ':'; }

}  // namespace stf
