// `stf lower`: a table in the language written as the plain table the console compiler
// reads to the same image, for a programmer's station that has only the compiler.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "stf/command.h"
#include "stf/command_table.h"

namespace stf {

/// The options of one `stf lower`.
struct LowerOptions {
  std::string table;            ///< the table's path, "-" for standard input
  std::string output = "-";     ///< the plain table's path, "-" for standard output
  std::size_t max_errors = 20;  ///< errors shown in full
  std::optional<std::string> chip;  ///< the one chip to write, of a chips layout
};

/// Writes the plain table; problems go to standard error.
[[nodiscard]] Result<ExitStatus> run_lower(const LowerOptions& options);

/// Adds lower's options to its command line; the run lowers with them.
[[nodiscard]] Run setup_lower(CLI::App& command);

}  // namespace stf
