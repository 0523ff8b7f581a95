/*
 * Turns a table in the language into one plain table, or one per chip, and writes the result.
 * setup_lower ties the command line to a shared set of options and returns the run that hands them
 * to run_lower. There the table is loaded, lowered, narrowed to one chip if asked, and its output
 * paths are checked; writing starts only after all of that has passed, so a refusal up to then
 * leaves the outputs as they were.
 */
#include "stf/lower_command.h"

#include <memory>

#include <CLI/CLI.hpp>

#include "stf/chip_images.h"
#include "stf/option_values.h"
#include "stf/output.h"
#include "stf/output_file.h"
#include "stf/text_form.h"
#include "table/language_lower.h"

namespace stf {

Result<ExitStatus> run_lower(const LowerOptions& options) {
  if (const Done apart = refuse_own_input(options.output, options.table, "plain table");
      !apart.ok())
    return apart.failure();
  // Lowering reads table->words, so Keep::kImage spares the loader filling the image of one byte
  // per address.
  Result<LoadedTable> table =
      load_for_command(options.table, Keep::kImage, "nothing written", options.max_errors);
  if (!table.ok()) return table.failure();
  if (!table->language)
    return trouble(shown_name(options.table) +
                   " is a plain table already (its first line is not 'stf 2')");
  std::string why;
  std::vector<LoweredTable> plains = lower_language(*table->language, *table->words, why);
  // An empty result means the lowering failed, and `why` then holds the reason for the message.
  if (plains.empty()) return trouble(shown_name(options.table) + " has no plain form: " + why);
  if (options.chip) {
    if (table->language->layout.kind != LayoutKind::kChips)
      return trouble(shown_name(options.table) +
                     " makes one image (its layout is not chips): --chip is for a table whose "
                     "layout is chips");
    // The names are gathered before the erase below, which leaves no chips to list when none
    // matches.
    std::string names;
    for (const LoweredTable& plain : plains) names += (names.empty() ? "" : ", ") + plain.chip;
    std::erase_if(plains, [&](const LoweredTable& plain) { return plain.chip != *options.chip; });
    if (plains.empty())
      return trouble(shown_name(options.table) + " has no chip '" + escaped(*options.chip) +
                     "' (its chips: " + names + ")");
  }
  // A table per chip, each to OUT with the chip's name before its extension.
  const bool own_names = plains.size() > 1;
  // Judged after the --chip filter: a single table left goes to the output path unchanged,
  // standard output included, while two or more need a file each.
  if (own_names && options.output == "-")
    return trouble(shown_name(options.table) + " makes " + std::to_string(plains.size()) +
                   " plain tables (one per chip): give -o OUT for OUT.CHIP files, or --chip NAME");
  // Every derived path is checked before the first write, so a refusal for the second chip does
  // not come after the first chip's file is written. A single table's path was checked at the top.
  for (const LoweredTable& plain : plains) {
    const std::string path =
        own_names ? chip_file_name(options.output, plain.chip) : options.output;
    if (own_names)
      if (const Done apart = refuse_own_input(path, options.table, "plain table"); !apart.ok())
        return apart.failure();
  }
  // The first write that fails ends the run; files of chips before it are already written by then.
  for (const LoweredTable& plain : plains)
    if (const Done written = replace_file(
            own_names ? chip_file_name(options.output, plain.chip) : options.output, plain.text);
        !written.ok())
      return written.failure();
  // The tests name fields, which a plain table has not: they stay with the table, and
  // the user is told, not left to find them missing.
  if (const std::size_t tests = table->language->tests.size(); tests > 0)
    if (const Done told =
            put(Stream::kErr, shown_name(options.table) + ": note: " +
                                  (tests == 1 ? std::string("its test is")
                                              : "its " + std::to_string(tests) + " tests are") +
                                  " not in the plain table, which has no fields to name: run " +
                                  (tests == 1 ? "it" : "them") + " with 'stf test " +
                                  (options.table == "-" ? std::string("TABLE")
                                                        : shown_name(options.table)) +
                                  "'\n");
        !told.ok())
      return told.failure();
  return ExitStatus::kSuccess;
}

Run setup_lower(CLI::App& command) {
  // Shared with the returned run, because the parser fills these options after this function has
  // returned.
  auto options = std::make_shared<LowerOptions>();
  command.add_option("TABLE", options->table, "The table in the language ('-': standard input)")
      ->required()
      ->check(file_name());
  command
      .add_option("-o,--output", options->output,
                  "The plain table ('-', the default: standard output)")
      ->check(file_name());
  command
      .add_option("--chip", options->chip,
                  "Write only this chip's plain table (a table whose layout is chips)")
      ->check(given());
  // The 20 in this help text repeats the initial value in LowerOptions; change both together.
  command.add_option("--max-errors", options->max_errors, "Errors shown in full (default 20)")
      ->check(CLI::NonNegativeNumber);
  return [options] { return run_lower(*options); };
}

}  // namespace stf
