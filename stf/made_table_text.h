// The text of a table made from an image (table/minimizer), proven before it is given:
// built through the image method and compared byte for byte with the image. Its titles
// name the image and its checksums; each line carries, after its value, how many
// addresses it decides, and the parameter line how many hold the default.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "stf/failure.h"
#include "table/minimizer.h"

namespace stf {

/// The count of addresses each line of `table` decides (file order), when the table
/// builds to exactly `bytes` (2^N of them); else a failure naming the first address that
/// differs, with "nothing written".
[[nodiscard]] Result<std::vector<std::int64_t>> proven_counts(
    const MadeTable& table, const std::vector<std::uint8_t>& bytes);

/// "2048 bytes, sum 0x1234, CRC-32 0x89ABCDEF": the figures `stf build --checksum` prints.
[[nodiscard]] std::string checksum_text(std::span<const std::uint8_t> bytes);

/// The table's file, CR LF lines, titled with the image's `name` and checksums; a failure
/// when it does not build to exactly `bytes` (proven_counts).
[[nodiscard]] Result<std::string> made_table_text(const MadeTable& table,
                                                  const std::vector<std::uint8_t>& bytes,
                                                  const std::string& name);

}  // namespace stf
