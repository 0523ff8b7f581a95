// The mistakes that still compile: lines that never take effect, addresses left to the
// default, values typed a digit too long, repeated conditions, long titles, lines that
// change nothing. Exact, from the line that decides each address.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "stf/diagnostic.h"
#include "stf/table_loader.h"

namespace stf {

/// A kind of warning, named on the command line as -Wname and -Wno-name.
enum class Warning { kShadowed, kDefault, kTrailingDigits, kDuplicate, kTitle, kRedundant };

/// How many kinds there are.
inline constexpr std::size_t kWarningKinds = 6;

/// The name of a kind, as -W takes it.
[[nodiscard]] std::string_view warning_name(Warning warning);

/// The kind of that name, if there is one.
[[nodiscard]] std::optional<Warning> warning_named(std::string_view name);

/// Whether warnings fail the check.
enum class WarningsAre { kWarnings, kErrors };

/// Which warnings to look for, and what they count as.
struct WarningOptions {
  /// On by default, all but kRedundant.
  std::array<bool, kWarningKinds> enabled{true, true, true, true, true, false};
  WarningsAre are = WarningsAre::kWarnings;  ///< -Werror makes them errors
};

/// What a table must be read with for these warnings.
[[nodiscard]] Keep keep_for(const WarningOptions& options);

/// Adds the warnings of a sound table, read with keep_for(options), in line order.
void check_table(const LoadedTable& table, const WarningOptions& options, Report& report);

}  // namespace stf
