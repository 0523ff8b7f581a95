#include "stf/check_command.h"
#include "stf/text_form.h"

#include <cstdio>

#include "stf/table_loader.h"

namespace stf {
namespace {}  // namespace

bool apply_warning_flag(std::string_view flag, WarningOptions& warnings) {
  if (flag == "error") {
    warnings.are = WarningsAre::kErrors;
    return true;
  }
  const bool off = flag.starts_with("no-");
  if (off) flag.remove_prefix(3);
  const std::optional<Warning> warning = warning_named(flag);
  if (!warning) return false;
  warnings.enabled[static_cast<std::size_t>(*warning)] = !off;
  return true;
}

ExitStatus run_check(const CheckOptions& options) {
  ExitStatus worst = ExitStatus::kSuccess;
  for (const std::string& path : options.tables) {
    LoadedTable table;
    Report report;
    report.file = shown_name(path);
    report.error_limit = options.max_errors;
    report.warning_limit = options.max_warnings;
    table.facts.keep_first = options.max_warnings;
    const LoadStatus status = load_table(path, table, report, keep_for(options.warnings));
    if (status == LoadStatus::kUnreadable) {
      print(stderr, "stf check: " + report.file + ": " + table.failure + "\n");
      worst = ExitStatus::kTrouble;
      continue;
    }
    if (status == LoadStatus::kSound) check_table(table, options.warnings, report);
    print(stderr, format_report(report) + report.file + ": " +
                      counted(report.errors, "error", "errors") + ", " +
                      counted(report.warnings, "warning", "warnings") + "\n");
    if (report.errors > 0 && worst == ExitStatus::kSuccess) worst = ExitStatus::kTableErrors;
  }
  return worst;
}

}  // namespace stf
