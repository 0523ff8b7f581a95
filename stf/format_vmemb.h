// `$readmemb` text for a memory of bytes: a comment with the title, the start address,
// then eight binary words of eight digits a line. It is read as binary words, `@hex`
// addresses and comments as in `$readmemh` text (stf/format_hex.h).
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

/// The most bytes written as `$readmemb` text: nine characters a byte, 36 MiB of text.
inline constexpr std::size_t kLargestBinaryWords = std::size_t{4} << 20;

/// The `$readmemb` text of `bytes`, its first line a comment holding `title`; refused past
/// kLargestBinaryWords bytes.
[[nodiscard]] Done write_vmemb(std::span<const std::uint8_t> bytes, std::string_view title,
                               const Placement& placement, TextSink& out);

/// The image `$readmemb` text holds (see read_words).
[[nodiscard]] Result<ReadImage> read_vmemb(const ImageFile& file, Strictness strictness);

/// Whether the head's first line of words is all binary words of eight digits or more
/// and addresses: shorter ones would be hex words as well.
[[nodiscard]] bool looks_like_vmemb(const FileHead& head);

}  // namespace stf
