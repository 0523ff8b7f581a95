// Written here rather than by the library: its writer makes 32-bit words unless told
// otherwise on its own command line, which a program linking it cannot reach.
#include "stf/format_vmem.h"

#include <algorithm>
#include <array>

#include "table/hex_image.h"

namespace stf {

Done write_vmem(std::span<const std::uint8_t> bytes, std::string_view title, const Placement&,
                TextSink& out) {
  out.put("// ");
  out.put(title);
  out.put("\n@0\n");
  std::array<char, kHexLineColumns> line;
  for (std::size_t at = 0; at < bytes.size() && !out.failed(); at += kValuesPerHexLine) {
    const std::size_t count = std::min<std::size_t>(kValuesPerHexLine, bytes.size() - at);
    out.put(hex_image_line(bytes.data() + at, count, line));
    out.put('\n');
  }
  return {};
}

}  // namespace stf
