// `stf explain` for a table in the language: why an address holds its word (the row that
// decides it and the earlier rows it overrides), what a row decides and which later rows
// take the rest, and every address with its deciding row, each row named by its line.
#pragma once

#include <string>

#include "stf/explain_command.h"
#include "stf/failure.h"
#include "stf/table_loader.h"

namespace stf {

/// The explanation `options` asks for, of the sound language table `table`.
[[nodiscard]] Result<std::string> explain_language(const LoadedTable& table,
                                                   const ExplainOptions& options);

}  // namespace stf
