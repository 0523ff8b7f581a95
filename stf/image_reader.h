// Reading a memory image back from a file, in the formats `stf build` writes and the
// ones a programmer reads a chip out to, with the format found from the contents when
// it is not named.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stf {

/// What one side of a comparison holds.
enum class SideFormat { kTable, kHex, kBin, kIhex, kSrec, kMif };

/// The side formats by their names on the command line.
inline constexpr std::pair<std::string_view, SideFormat> kSideFormatNames[] = {
    {"table", SideFormat::kTable}, {"hex", SideFormat::kHex},   {"vmem", SideFormat::kHex},
    {"bin", SideFormat::kBin},     {"ihex", SideFormat::kIhex}, {"srec", SideFormat::kSrec},
    {"mif", SideFormat::kMif}};

/// The format of that name, if there is one.
[[nodiscard]] std::optional<SideFormat> side_format_named(std::string_view name);

/// The format the file's first bytes show: a table (its third line is a parameter
/// line), Intel HEX (":"), S-records ("S" and a digit), a memory initialization file
/// ("CONTENT BEGIN"), hex words (our image, `$readmemh` text), else raw binary. False, with `error`
/// set, when the file cannot be read.
[[nodiscard]] bool detect_format(const std::string& path, SideFormat& format, std::string& error);

/// The bytes of an image file (not a table), address 0 first; addresses the file leaves
/// out hold `fill`. False, with `error` set, when the file cannot be read or is not
/// in that format.
[[nodiscard]] bool read_image(const std::string& path, SideFormat format, std::uint8_t fill,
                              std::vector<std::uint8_t>& bytes, std::string& error);

}  // namespace stf
