// `stf check`: every error of each table, and the warnings about the mistakes that still
// compile, in the form compilers use, with a summary line per table.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "stf/command.h"
#include "stf/command_table.h"
#include "stf/table_checks.h"

namespace stf {

/// The options of one `stf check`.
struct CheckOptions {
  std::vector<std::string> tables;                  ///< paths, "-" for standard input
  WarningOptions warnings{WarningCommand::kCheck};  ///< which warnings, and whether they fail
  std::size_t max_errors = 20;                      ///< errors shown in full per table
  std::size_t max_warnings = 50;                    ///< warnings shown in full per table
};

/// Checks every table; what it finds goes to standard error.
[[nodiscard]] Result<ExitStatus> run_check(const CheckOptions& options);

/// Adds check's options to its command line; the run checks with them.
[[nodiscard]] Run setup_check(CLI::App& command);

}  // namespace stf
