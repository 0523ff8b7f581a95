// `stf diff`: whether two memories are the same — a table against its rewrite, or against
// the image a programmer read back from the chip — and where they differ, with the lines
// that decide each side.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "stf/command.h"
#include "stf/command_table.h"
#include "stf/side_format.h"

namespace stf {

/// Whether to print the differences.
enum class Listing { kShown, kQuiet };

/// What an address an image file leaves out counts as.
enum class Holes {
  kDiffer,  ///< a difference: a read-back with holes was a failed or partial read
  kFill,    ///< the --fill value, for files sparse on purpose
};

/// The options of one `stf diff`.
struct DiffOptions {
  std::string a;                                ///< the first side's path
  std::string b;                                ///< the second side's path
  std::optional<SideFormat> a_format;           ///< named, or found from the contents
  std::optional<SideFormat> b_format;           ///< named, or found from the contents
  std::uint8_t fill = 0xFF;                     ///< what extra bytes of an image may all be
  Holes holes = Holes::kDiffer;                 ///< what addresses a file leaves out count as
  Strictness strictness = Strictness::kStrict;  ///< --lenient reads what it can
  std::optional<std::uint32_t> offset;          ///< each image side is compared from there on
  std::optional<std::uint32_t> a_offset;        ///< A, an image, is compared from there on
  std::optional<std::uint32_t> b_offset;        ///< B, an image, is compared from there on
  std::size_t max_runs = 50;                    ///< runs listed, then a count
  Listing listing = Listing::kShown;            ///< --quiet prints nothing
  std::optional<std::string> chip;              ///< of a table whose layout is chips, the chip
};

/// Compares the two sides: 0 the same, 1 they differ, 2 trouble.
[[nodiscard]] Result<ExitStatus> run_diff(const DiffOptions& options);

/// Adds diff's options to its command line; the run compares with them.
[[nodiscard]] Run setup_diff(CLI::App& command);

}  // namespace stf
