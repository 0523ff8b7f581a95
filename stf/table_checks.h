// The mistakes that still compile: lines that never take effect, addresses left to the
// default, values typed a digit too long, repeated conditions, long titles, lines that
// change nothing. Exact, from the line that decides each address.
#pragma once

#include "stf/diagnostic.h"
#include "stf/failure.h"
#include "stf/table_loader.h"
#include "stf/warnings.h"

namespace stf {

/// What a table must be read with for these warnings.
[[nodiscard]] Keep keep_for(const WarningOptions& options);

/// Adds the warnings of a sound table, read with keep_for(options), in line order; fails
/// when the lines it shows cannot be read again.
[[nodiscard]] Done check_table(const LoadedTable& table, const WarningOptions& options,
                               Report& report);

}  // namespace stf
