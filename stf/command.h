// The shape every command of `stf` has: a name, a line of help, and a set-up that adds
// the command's options to its part of the command line and gives back its run.
#pragma once

#include <functional>
#include <span>
#include <string_view>

#include "stf/failure.h"

namespace CLI {
class App;
}

namespace stf {

/// A command's work, called once its command line is parsed: the status it ends with,
/// or why it could not be done.
using Run = std::function<Result<ExitStatus>()>;

/// One command of the table.
struct Command {
  std::string_view name;     ///< as typed after `stf`
  std::string_view summary;  ///< its line in the help
  /// Adds the command's options to `command` and gives back the run that uses them.
  Run (*setup)(CLI::App& command);
};

/// Every command, in the order the help lists them.
[[nodiscard]] std::span<const Command> commands();

}  // namespace stf
