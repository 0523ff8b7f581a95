// Reading a table in the language (`stf 2` on its first line) for `stf`: the rest of the
// file read whole, parsed with its includes, the image made by the one image method, and
// every problem reported through the Report at its file, line and column, under the chain
// of includes that leads to it.
#pragma once

#include <string>
#include <string_view>

#include "recordio/text_file.h"
#include "stf/diagnostic.h"
#include "stf/table_loader.h"

namespace stf {

/// Reads the table whose first line, `first_line`, has just been read from `input`
/// (opened at `path`), into `table`, adding its problems to `report`.
[[nodiscard]] LoadStatus load_language_table(TextFile& input, std::string_view first_line,
                                             const std::string& path, LoadedTable& table,
                                             Report& report);

/// A diagnostic at a place of a language table: its line echoed, and for an included
/// file its name and the chain of includes from the table (named `table_name`).
[[nodiscard]] Diagnostic language_diagnostic(const LanguageTable& language, Severity severity,
                                             const Place& place, std::string message,
                                             const std::string& table_name);

/// The problems of a parsed table added to `report` (its own file under report.file).
void report_language(const LanguageTable& language, Report& report);

/// The place of row `row` as messages name it: "line L", or "FILE:L" in an included file.
[[nodiscard]] std::string row_place(const LanguageTable& language, std::int64_t row);

/// The same for a place of one of the table's files: "line L", or "FILE:L" in an included one.
[[nodiscard]] std::string place_name(const LanguageTable& language, const Place& place);

}  // namespace stf
