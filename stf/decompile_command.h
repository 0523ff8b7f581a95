// `stf decompile`: an image read back from a chip, or any image file `stf diff` reads,
// written as a short state table that builds to exactly it; proven through the image
// method before it is written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "stf/build_command.h"
#include "stf/command.h"
#include "stf/image_format.h"

namespace stf {

/// The options of one `stf decompile`.
struct DecompileOptions {
  std::string image;                        ///< the image's path, "-" for standard input
  std::string output;                       ///< the table's path, "-", or empty to derive it
  std::optional<ImageFormat> format;        ///< the image's format; none: found from its bytes
  std::optional<int> address_lines;         ///< N; none: from the image's size
  std::optional<std::uint8_t> fill;         ///< what the addresses the file leaves out hold
  std::string fields;                       ///< declarations for a table in the language, or empty
  Verbosity verbosity = Verbosity::kQuiet;  ///< whether to print the figures
};

/// The table's path when none is given: the image's, with `.STF` when the image's
/// extension is upper case, else `.stf`.
[[nodiscard]] std::string derived_table_name(const std::string& image);

/// Runs one decompile; figures go to standard output (standard error when the table does).
[[nodiscard]] Result<ExitStatus> run_decompile(const DecompileOptions& options);

/// Adds decompile's options to its command line; the run decompiles with them.
[[nodiscard]] Run setup_decompile(CLI::App& command);

}  // namespace stf
