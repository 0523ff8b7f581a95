#include "stf/check_command.h"
#include "stf/text_form.h"

#include <cstdio>

#include "stf/table_loader.h"

namespace stf {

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
    if (status == LoadStatus::kSound) {
      if (const Done checked = check_table(table, options.warnings, report); !checked.ok()) {
        print(stderr, "stf check: " + report.file + ": " + checked.failure().message + "\n");
        worst = ExitStatus::kTrouble;
        continue;
      }
    }
    print(stderr, format_report(report) + report.file + ": " +
                      counted(report.errors, "error", "errors") + ", " +
                      counted(report.warnings, "warning", "warnings") + "\n");
    if (report.errors > 0 && worst == ExitStatus::kSuccess) worst = ExitStatus::kTableErrors;
  }
  return worst;
}

}  // namespace stf
