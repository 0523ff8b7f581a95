// Written here rather than by the library: its writer makes 32-bit words unless told
// otherwise on its own command line, which a program linking it cannot reach.
#include "stf/format_vmem.h"

#include <algorithm>
#include <array>

#include "table/hex_image.h"

namespace stf {

Result<std::string> write_vmem(const std::vector<std::uint8_t>& bytes, std::string_view title,
                               const Placement&) {
  std::string text = "// " + std::string(title) + "\n@0\n";
  std::array<char, kHexLineColumns> line;
  for (std::size_t at = 0; at < bytes.size(); at += kValuesPerHexLine) {
    const std::size_t count = std::min<std::size_t>(kValuesPerHexLine, bytes.size() - at);
    text += hex_image_line(bytes.data() + at, count, line);
    text += '\n';
  }
  return text;
}

}  // namespace stf
