// The byte images of a table as the commands write and compare them: a plain table's one
// image, or the images a table in the language's layout makes of its words (one per
// chip), all of them or the one chip asked for, and the file each chip goes to.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "stf/failure.h"
#include "stf/table_loader.h"
#include "table/language_layout.h"

namespace stf {

/// The images of a sound table (named `name` in messages): every chip's, or only the
/// chip `chip`, refused when the table has no chip of that name.
[[nodiscard]] Result<std::vector<ByteImage>> table_images(const LoadedTable& table,
                                                          const std::optional<std::string>& chip,
                                                          const std::string& name);

/// The file of chip `chip`'s image when the table's image would go to `path`: the chip's
/// name before the extension (ucode.hex: ucode.HI.hex).
[[nodiscard]] std::string chip_file_name(const std::string& path, const std::string& chip);

}  // namespace stf
