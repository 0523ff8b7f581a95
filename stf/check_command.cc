/*
 * Checks a list of tables in turn, writes their findings and counts to standard error, and returns
 * the worst outcome as the exit status. Each table gets a fresh LoadedTable and Report, so that
 * status is all that carries over. A table that cannot be read or checked is told and passed over,
 * but a failure to write the report ends the run.
 */
#include "stf/check_command.h"

#include <memory>

#include <CLI/CLI.hpp>

#include "stf/language_checks.h"
#include "stf/option_values.h"
#include "stf/output.h"
#include "stf/table_loader.h"
#include "stf/text_form.h"

namespace stf {


Result<ExitStatus> run_check(const CheckOptions& options) {
  ExitStatus worst = ExitStatus::kSuccess;
  for (const std::string& path : options.tables) {
    LoadedTable table;
    Report report;
    report.file = shown_name(path);
    report.error_limit = options.max_errors;
    report.warning_limit = options.max_warnings;
    report.spill = spill_to_stderr;
    table.facts.keep_first = options.max_warnings;
    const LoadStatus status = load_table(path, table, report, keep_for(options.warnings));
    if (status == LoadStatus::kUnreadable) {
      // The other tables are still checked.
      (void)tell("check", trouble(report.file + ": " + table.failure));
      worst = ExitStatus::kTrouble;
      continue;
    }
    // A table that was read but is not sound skips both kinds of check and goes straight to its
    // report, which then holds what the load found.
    if (status == LoadStatus::kSound && table.language) check_language(table, options.warnings, report);
    if (status == LoadStatus::kSound && !table.language) {
      if (const Done checked = check_table(table, options.warnings, report); !checked.ok()) {
        (void)tell("check", trouble(report.file + ": " + checked.failure().message));
        worst = ExitStatus::kTrouble;
        // Skips the report as well, so findings still held in it are not printed.
        continue;
      }
    }
    const Done written =
        put(Stream::kErr, format_report(report) + report.file + ": " +
                              counted(report.errors, "error", "errors") + ", " +
                              counted(report.warnings, "warning", "warnings") + "\n");
    if (!written.ok()) return written.failure();
    // Replaces success alone, so trouble outranks table errors in either order: an unreadable
    // table before or after one with two errors gives kTrouble.
    if (report.errors > 0 && worst == ExitStatus::kSuccess) worst = ExitStatus::kTableErrors;
  }
  return worst;
}

Run setup_check(CLI::App& command) {
  struct Typed {
    CheckOptions options;
    std::vector<std::string> warning_flags;
  };
  auto typed = std::make_shared<Typed>();
  command.add_option("TABLE", typed->options.tables, "The state table files ('-': standard input)")
      ->required()
      ->check(file_name());
  // Each -W takes its own word only (-Wno-default), never the table names after it.
  command
      .add_option("-W", typed->warning_flags,
                  "-Wname or -Wno-name turns a warning on or off; -Werror makes "
                  "warnings errors. Names: " +
                      warning_names(WarningCommand::kCheck))
      ->allow_extra_args(false);
  command
      .add_option("--max-errors", typed->options.max_errors,
                  "Errors shown in full per table (default 20)")
      ->check(CLI::NonNegativeNumber);
  command
      .add_option("--max-warnings", typed->options.max_warnings,
                  "Warnings shown in full per table (default 50)")
      ->check(CLI::NonNegativeNumber);
  command.callback([typed] {
    // Applied in the order typed, all to the same settings, and the first flag refused ends the
    // parse.
    for (const std::string& flag : typed->warning_flags)
      if (const Done applied = apply_warning_flag(flag, typed->options.warnings); !applied.ok())
        throw CLI::ValidationError("-W", applied.failure().message);
  });
  return [typed] { return run_check(typed->options); };
}

}  // namespace stf
