// The hex image, byte for byte what stf2hex writes (sixteen values a line, CR LF, then an
// empty line), and the reading of words: our image and `$readmemh` text alike, and the
// binary words of `$readmemb`.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "stf/failure.h"
#include "stf/image_file.h"
#include "stf/image_format.h"

namespace stf {

/// The hex image text of `bytes`; it has no room for a title.
[[nodiscard]] Done write_hex(std::span<const std::uint8_t> bytes, std::string_view title,
                             const Placement& placement, TextSink& out);

/// The image a file of hex words holds: each word (hex digits, `_` between them) one byte
/// at the next address, `@hex` (no `_`) setting the address, `//` and `/* */` comments. Refused: a
/// word past FF, an x or z digit, any other character, an address past the largest image,
/// an address given two values.
[[nodiscard]] Result<ReadImage> read_hex_words(const ImageFile& file, Strictness strictness);

/// Whether the head's first line that holds words is all hex words and addresses.
[[nodiscard]] bool looks_like_hex_words(const FileHead& head);

/// The digits of the words of a file of words: `$readmemh` or `$readmemb` text.
enum class WordDigits { kHex, kBinary };

/// The image a file of words holds, read as read_hex_words does, the values' digits
/// `digits` (an `@` address is hex either way).
[[nodiscard]] Result<ReadImage> read_words(const ImageFile& file, Strictness strictness,
                                           WordDigits digits);

/// Whether the head's first line that holds words is all words of `digits`, each value
/// at least `shortest` characters long, and addresses.
[[nodiscard]] bool looks_like_words(const FileHead& head, WordDigits digits, std::size_t shortest);

}  // namespace stf
