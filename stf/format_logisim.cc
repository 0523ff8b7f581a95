#include "stf/format_logisim.h"

#include <srecord/output/file/logisim.h>

#include "stf/srecord_glue.h"

namespace stf {

Result<std::string> write_logisim(const std::vector<std::uint8_t>& bytes, std::string_view title) {
  return write_through_library(
      {srecord::output_file_logisim::create, TitleRecord::kLeftOut, StartRecord::kLeftOut}, bytes,
      title);
}

}  // namespace stf
