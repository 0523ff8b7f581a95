// What one side of `stf diff` holds: a state table, read by the table loader, or an image
// in one of the formats that are read (stf/image_format.h); named on the command line
// through the same table, or found from the file's extension or first bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stf/failure.h"
#include "stf/image_file.h"
#include "stf/image_format.h"

namespace stf {

/// The two kinds of side.
enum class SideKind { kTable, kImage };

/// What a side holds.
struct SideFormat {
  SideKind kind = SideKind::kTable;       ///< a table, or an image
  ImageFormat image = ImageFormat::kHex;  ///< the image's format, for kImage
  /// Same kind, and for images the same format.
  friend bool operator==(const SideFormat&, const SideFormat&) = default;
};

/// The name that says a side is a table.
inline constexpr std::string_view kTableSideName = "table";

/// The names a side's format is given by: "table", then every readable image format.
[[nodiscard]] std::vector<std::string> side_format_names();

/// The side format of that name, if there is one.
[[nodiscard]] std::optional<SideFormat> side_format_named(std::string_view name);

/// What the file holds: a table when its third line is a parameter line or its name ends in
/// .STF (in any case), else the image
/// format its extension names, else the one its first bytes show (see recognised_format).
/// A failure when it cannot be read, or is text of no format read.
[[nodiscard]] Result<SideFormat> detect_side_format(const ImageFile& file);

}  // namespace stf
