// The warnings of `stf check` and `stf graph` as data: per warning its name, the command
// that reports it, whether it is on by default and a line of help. The -W arguments, the
// options they build and the help text all come from this one registry.
#pragma once

#include <bitset>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "stf/failure.h"

namespace stf {

/// A command that reports warnings.
enum class WarningCommand { kCheck, kGraph };

/// A kind of warning, named on the command line as -Wname and -Wno-name.
enum class Warning {
  kShadowed,
  kDefault,
  kTrailingDigits,
  kDuplicate,
  kTitle,
  kRedundant,
  kUnusedDecided,
  kUnreachable,
  kTrap,
  kDefaultState,
  kUndescribed,
};

/// How many kinds there are.
inline constexpr std::size_t kWarningKinds = 11;

/// Whether a warning is looked for when no -W argument names it.
enum class ByDefault { kOn, kOff };

/// What the registry holds of one warning.
struct WarningInfo {
  Warning warning;         ///< the kind
  std::string_view name;   ///< as -W takes it
  WarningCommand command;  ///< the command that reports it
  ByDefault by_default;    ///< on or off without -W
  std::string_view help;   ///< one line, for --help
};

/// Every warning, in the order of the enum.
[[nodiscard]] std::span<const WarningInfo> all_warnings();

/// What the registry holds of that warning.
[[nodiscard]] const WarningInfo& warning_info(Warning warning);

/// The name of a kind, as -W takes it.
[[nodiscard]] std::string_view warning_name(Warning warning);

/// The name of a command, as typed after "stf".
[[nodiscard]] std::string_view command_name(WarningCommand command);

/// Whether warnings fail the command.
enum class WarningsAre { kWarnings, kErrors };

/// Which of a command's warnings to look for, and what they count as.
struct WarningOptions {
  /// The registry's defaults for the command's warnings.
  explicit WarningOptions(WarningCommand for_command);

  /// Whether the warning is looked for (never one of another command's).
  [[nodiscard]] bool on(Warning warning) const;

  WarningCommand command;                    ///< whose warnings these are
  std::bitset<kWarningKinds> enabled;        ///< by Warning
  WarningsAre are = WarningsAre::kWarnings;  ///< -Werror makes them errors
};

/// Applies one -W argument: NAME, no-NAME or error. Fails, saying why, for a name that
/// is no warning of the options' command.
[[nodiscard]] Done apply_warning_flag(std::string_view flag, WarningOptions& options);

/// The names of a command's warnings in prose, each off by default marked so:
/// "shadowed, default, ..., redundant (off by default)".
[[nodiscard]] std::string warning_names(WarningCommand command);

/// Every warning with its command, default and help, a line each under a heading, for the
/// footer of `stf --help`.
[[nodiscard]] std::string warnings_help();

}  // namespace stf
