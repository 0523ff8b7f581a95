// `stf build`: a table compiled into an image file without a question asked, for
// scripts and makefiles, with an exit status that tells what happened.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "stf/command.h"
#include "stf/command_table.h"
#include "stf/image_format.h"

namespace stf {

/// Whether to print the figures of a run.
enum class Verbosity { kQuiet, kVerbose };

/// Whether to print the image's checksums.
enum class Checksums { kNone, kShow };

/// Whether a build runs the table's tests first.
enum class BuildTests { kNone, kRun };

/// The options of one `stf build`.
struct BuildOptions {
  std::string table;                        ///< the table's path, "-" for standard input
  std::string output;                       ///< the image's path, "-", or empty to derive it
  ImageFormat format = ImageFormat::kHex;   ///< the image file's format
  std::optional<std::uint64_t> size;        ///< the chip size to pad the image to
  std::uint8_t fill = 0xFF;                 ///< the value of the padding
  Checksums checksums = Checksums::kNone;   ///< whether to print the checksums
  Verbosity verbosity = Verbosity::kQuiet;  ///< whether to print the figures
  std::size_t max_errors = 20;              ///< errors shown in full
  Placement placement;                      ///< --offset, --record-length, --srec-type
  BuildTests tests = BuildTests::kNone;     ///< --test: build only when the tests pass
  std::optional<std::string> chip;          ///< the one chip to write, of a chips layout
};

/// The image's path when none is given: the table's, with the format's extension.
[[nodiscard]] std::string derived_output_name(const std::string& table, ImageFormat format);

/// Runs one build; figures go to standard output (standard error when the image does).
[[nodiscard]] Result<ExitStatus> run_build(const BuildOptions& options);

/// Adds build's options to its command line; the run builds with them.
[[nodiscard]] Run setup_build(CLI::App& command);

}  // namespace stf
