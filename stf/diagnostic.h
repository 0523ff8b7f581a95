// What `stf` tells about a table, in the form compilers use so that editors can jump to
// it: FILE:LINE:COL: severity: message, then the line itself and a caret under the column.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace stf {

/// How serious a diagnostic is.
enum class Severity { kError, kWarning, kNote };

/// One thing to tell about one place of a table.
struct Diagnostic {
  Severity severity = Severity::kError;  ///< error, warning or note
  std::int64_t line = 0;                 ///< 1-based file line; 0 for the file as a whole
  int column = 0;                        ///< 1-based column; 0 when no column applies
  std::string message;                   ///< what is wrong and what was expected
  std::string source;                    ///< the line's text, echoed when `has_source`
  bool has_source = false;               ///< whether the line exists to be echoed
  std::string name;                      ///< the warning's name, shown as [-Wname]
  std::string file = {};                 ///< the file it is in, when not the report's own
  std::vector<std::string> included = {};  ///< "FILE:LINE" of each include leading to `file`
};

/// The diagnostics of one table: the first ones in full, the rest only counted.
struct Report {
  std::string file;                     ///< the table's name as diagnostics show it
  std::size_t error_limit = 20;         ///< errors kept in full
  std::size_t warning_limit = 50;       ///< warnings kept in full
  std::vector<Diagnostic> shown;        ///< in the order found
  std::int64_t errors = 0;              ///< every error found, shown or not
  std::int64_t warnings = 0;            ///< every warning found, shown or not
  std::int64_t errors_not_shown = 0;    ///< errors past the limit
  std::int64_t warnings_not_shown = 0;  ///< warnings past the limit
  bool last_shown = false;              ///< whether the last error or warning added was kept
  /// Where the kept diagnostics go once they hold kSpillBytes, in order, so that a limit of
  /// millions keeps the memory bounded (false: it could not be written, and from then on they
  /// are only counted); empty: all are kept to the end.
  std::function<bool(std::string_view)> spill;
  std::size_t held_bytes = 0;           ///< text held by `shown`, about
  bool spill_failed = false;            ///< whether a spill could not be written
};

/// Text of kept diagnostics a report holds before it spills them.
inline constexpr std::size_t kSpillBytes = std::size_t{1} << 20;

/// Adds a diagnostic to the report, or only counts it when past the limit.
void add(Report& report, Diagnostic diagnostic);

/// Counts errors or warnings past the limit without making them (see would_show).
void count_unshown(Report& report, Severity severity, std::int64_t count = 1);

/// Whether a diagnostic of that severity added now would be kept in full, so that a caller
/// can spare itself the work of its message when it would only be counted.
[[nodiscard]] bool would_show(const Report& report, Severity severity);

/// One diagnostic as its lines of text, each ending in LF.
[[nodiscard]] std::string format_diagnostic(std::string_view file, const Diagnostic& diagnostic);

/// Every diagnostic kept, then a line for each count of those not shown.
[[nodiscard]] std::string format_report(const Report& report);

/// A byte as it can be named in a message: 'x', a TAB, a blank, or a hex code.
[[nodiscard]] std::string describe_character(char c);

}  // namespace stf
