// Steps as CSV, for `stf sim`: a header of in fields' names, then a row of values per
// step, an empty cell keeping its value; what a spreadsheet or a script writes for a
// long stimulus. Read into a test of the table, as the step syntax is.
#pragma once

#include <string>
#include <string_view>

#include "table/language_table.h"

namespace stf {

/// Whether a file of steps is CSV: its first line that holds anything is names with
/// commas between them (and no '=' or '->').
[[nodiscard]] bool is_csv_steps(std::string_view text);

/// Reads source `source` of `table` as CSV steps into one test named `name`: a header of
/// in fields' names, then a row of values per step (an empty cell keeps the value).
void read_csv_steps(LanguageTable& table, int source, const std::string& name);

}  // namespace stf
