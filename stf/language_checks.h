// The mistakes that still compile in a table in the language, as `stf check` reports
// them: rows that never take effect, rows that would decide addresses declared `unused`,
// rows that match the same addresses as an earlier one, and addresses left to the
// default that `unused` does not name. Exact, from the row that decides each address.
#pragma once

#include "stf/diagnostic.h"
#include "stf/table_loader.h"
#include "stf/warnings.h"

namespace stf {

/// Adds the warnings of a sound language table, in the order of its rows.
void check_language(const LoadedTable& table, const WarningOptions& options, Report& report);

}  // namespace stf
