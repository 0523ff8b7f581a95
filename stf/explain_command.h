// `stf explain`: why an address holds its value (the line that decides it and the
// earlier lines it overrides), what a line decides, and the whole annotated image.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "stf/build_command.h"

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

/// An address as typed: decimal, 0x hex or 0b binary.
[[nodiscard]] std::optional<std::uint32_t> parse_address(std::string_view text);

/// Explains; the explanation goes to standard output, problems to standard error.
[[nodiscard]] ExitStatus run_explain(const ExplainOptions& options);

}  // namespace stf
