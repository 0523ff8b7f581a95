// `stf explain`: why an address holds its value (the line that decides it and the
// earlier lines it overrides), what a line decides, and the whole annotated image.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "stf/command.h"
#include "stf/command_table.h"

namespace stf {

/// What to explain.
enum class ExplainWhat { kAddresses, kLine, kListing };

/// The options of one `stf explain`.
struct ExplainOptions {
  std::string table;                           ///< the table's path, "-" for standard input
  ExplainWhat what = ExplainWhat::kAddresses;  ///< addresses, a line, or the listing
  std::vector<std::string> addresses;          ///< as typed: decimal, 0x hex or 0b binary
  std::int64_t line = 0;                       ///< the file line, for kLine
};

/// Explains; the explanation goes to standard output, problems to standard error.
[[nodiscard]] Result<ExitStatus> run_explain(const ExplainOptions& options);

/// Adds explain's options to its command line; the run explains with them.
[[nodiscard]] Run setup_explain(CLI::App& command);

}  // namespace stf
