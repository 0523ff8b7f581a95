#include "stf/lower_command.h"

#include <memory>

#include <CLI/CLI.hpp>

#include "stf/option_values.h"
#include "stf/output_file.h"
#include "table/language_lower.h"

namespace stf {

Result<ExitStatus> run_lower(const LowerOptions& options) {
  if (const Done apart = refuse_own_input(options.output, options.table, "plain table");
      !apart.ok())
    return apart.failure();
  Result<LoadedTable> table =
      load_for_command(options.table, Keep::kImage, "nothing written", options.max_errors);
  if (!table.ok()) return table.failure();
  if (!table->language)
    return trouble(shown_name(options.table) +
                   " is a plain table already (its first line is not 'stf 2')");
  std::string why;
  const std::string plain = lower_language(*table->language, *table->image, why);
  if (plain.empty()) return trouble(shown_name(options.table) + " has no plain form: " + why);
  if (const Done written = replace_file(options.output, plain); !written.ok())
    return written.failure();
  return ExitStatus::kSuccess;
}

Run setup_lower(CLI::App& command) {
  auto options = std::make_shared<LowerOptions>();
  command.add_option("TABLE", options->table, "The table in the language ('-': standard input)")
      ->required()
      ->check(file_name());
  command
      .add_option("-o,--output", options->output,
                  "The plain table ('-', the default: standard output)")
      ->check(file_name());
  command.add_option("--max-errors", options->max_errors, "Errors shown in full (default 20)")
      ->check(CLI::NonNegativeNumber);
  return [options] { return run_lower(*options); };
}

}  // namespace stf
