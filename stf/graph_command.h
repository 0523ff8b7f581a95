// `stf graph`: a state machine table drawn as the state machine it is, with the checks a
// state diagram makes easy: states out of reach, states that are never left, jumps into
// the default's territory, behaviour that comes from the default (machine_checks).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "stf/check_command.h"
#include "stf/command.h"
#include "stf/command_table.h"
#include "stf/warnings.h"

namespace stf {

/// What the picture is written as.
enum class GraphFormat { kDot, kSvg, kPng };

/// The options of one `stf graph`.
struct GraphOptions {
  std::string table;                                ///< the table's path
  std::string state;                                ///< "A5-A3:D7-D5"
  std::optional<std::uint32_t> reset;               ///< the reset state's code (default 0)
  std::string inputs;                               ///< "A2=timer,..." names
  std::string outputs;                              ///< "D4=main_green,..." names
  GraphFormat format = GraphFormat::kDot;           ///< DOT text, or rendered by Graphviz
  std::string output;                               ///< the file, "-", or empty to derive it
  WarningOptions warnings{WarningCommand::kGraph};  ///< which checks, and whether they fail
};

/// Draws the machine; checks go to standard error.
[[nodiscard]] Result<ExitStatus> run_graph(const GraphOptions& options);

/// Adds graph's options to its command line; the run draws with them.
[[nodiscard]] Run setup_graph(CLI::App& command);

}  // namespace stf
