// The `v2.0 raw` text that Logisim and Digital load into a ROM. Written only: there is no
// reader of it yet.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "stf/failure.h"

namespace stf {

/// The `v2.0 raw` text of `bytes`; it has no room for a title.
[[nodiscard]] Result<std::string> write_logisim(const std::vector<std::uint8_t>& bytes,
                                                std::string_view title);

}  // namespace stf
