// The files an image can be written as, for programmers, simulators and FPGA tools, and
// the rendering of an image's bytes into each of them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stf {

/// An image file format.
enum class ImageFormat { kHex, kBin, kIhex, kSrec, kVmem, kMif, kLogisim };

/// Whether a derived file name's extension is upper or lower case.
enum class LetterCase { kUpper, kLower };

/// The formats by their names on the command line, in the order help lists them.
inline constexpr std::pair<std::string_view, ImageFormat> kFormatNames[] = {
    {"hex", ImageFormat::kHex},        {"bin", ImageFormat::kBin},   {"ihex", ImageFormat::kIhex},
    {"srec", ImageFormat::kSrec},      {"vmem", ImageFormat::kVmem}, {"mif", ImageFormat::kMif},
    {"logisim", ImageFormat::kLogisim}};

/// The format of that name, if there is one.
[[nodiscard]] std::optional<ImageFormat> format_named(std::string_view name);

/// The usual extension of the format, with its dot; only "hex" follows `letter_case`.
[[nodiscard]] std::string_view format_extension(ImageFormat format, LetterCase letter_case);

/// The file's text or bytes for an image of `bytes` (address 0 first), with `title` where
/// the format has room for a comment. False, with `error` set, when it cannot be made.
[[nodiscard]] bool render_image(ImageFormat format, const std::vector<std::uint8_t>& bytes,
                                std::string_view title, std::string& file, std::string& error);

}  // namespace stf
