// The hex image, byte for byte what stf2hex writes (sixteen values a line, CR LF, then an
// empty line), and the reading of hex words: our image and `$readmemh` text alike.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "stf/failure.h"
#include "stf/image_file.h"

namespace stf {

/// The hex image text of `bytes`; it has no room for a title.
[[nodiscard]] Result<std::string> write_hex(const std::vector<std::uint8_t>& bytes,
                                            std::string_view title);

/// The bytes of a file of hex words: each word one byte at the next address, `@hex` setting
/// the address, `//` starting a comment; addresses left out hold `fill`.
[[nodiscard]] Result<std::vector<std::uint8_t>> read_hex_words(const ImageFile& file,
                                                               std::uint8_t fill);

/// Whether every line of the head is hex words: pairs of hex digits, @addresses, comments
/// (a cut head's last, partial line aside).
[[nodiscard]] bool looks_like_hex_words(const FileHead& head);

}  // namespace stf
