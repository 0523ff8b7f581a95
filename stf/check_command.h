// `stf check`: every error of each table, and the warnings about the mistakes that still
// compile, in the form compilers use, with a summary line per table.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "stf/build_command.h"
#include "stf/table_checks.h"

namespace stf {

/// The options of one `stf check`.
struct CheckOptions {
  std::vector<std::string> tables;                  ///< paths, "-" for standard input
  WarningOptions warnings{WarningCommand::kCheck};  ///< which warnings, and whether they fail
  std::size_t max_errors = 20;                      ///< errors shown in full per table
  std::size_t max_warnings = 50;                    ///< warnings shown in full per table
};

/// Checks every table; messages go to standard error.
[[nodiscard]] ExitStatus run_check(const CheckOptions& options);

}  // namespace stf
