/*
 * Implements the test command: setup_test binds the options and returns the action,
 * run_test_command takes the tables one after another, and run_table_tests runs the tests of one
 * and sums them up. Problems in one table mark the exit status but let the later tables run, while
 * other failures end the command at once.
 */
#include "stf/test_command.h"

#include <memory>

#include <CLI/CLI.hpp>

#include "stf/option_values.h"
#include "stf/output.h"
#include "stf/text_form.h"

namespace stf {

Result<TestsRun> run_table_tests(TestedTable& table) {
  const std::vector<TableTest>& tests = table.names->tests;
  if (tests.empty())
    return trouble(table.file + " holds no tests" +
                   (table.loaded.language ? std::string(" (test \"NAME\" ... end)")
                                          : std::string(": give them with --tests FILE")));
  TestBench bench = table.bench();
  TestsRun run;
  // One allowance covers all the tests of this table: run_test takes it by reference and lowers
  // it, so a long test leaves fewer steps for those after it.
  std::int64_t steps_left = kMostTestSteps, steps = 0;
  for (const TableTest& test : tests) {
    const TestOutcome outcome = run_test(bench, test, steps_left);
    ++run.tests;
    steps += outcome.steps;
    if (!outcome.passed()) ++run.failed;
    run.report += outcome.report;
  }
  const std::string steps_text = ", " + counted(steps, "step", "steps") + "\n";
  // With 3 tests, 1 failed and 42 steps, the line ends "1 of 3 tests failed, 42 steps"; if none
  // failed, "3 tests passed, 42 steps".
  run.summary = table.file + ": " +
                (run.failed == 0 ? counted(run.tests, "test", "tests") + " passed"
                                 : std::to_string(run.failed) + " of " +
                                       counted(run.tests, "test", "tests") + " failed") +
                steps_text;
  return run;
}

Result<ExitStatus> run_test_command(const TestOptions& options) {
  // The status only ever moves from success to kTableErrors, so a later table that passes cannot
  // hide an earlier one that failed.
  ExitStatus status = ExitStatus::kSuccess;
  for (const std::string& path : options.tables) {
    Result<std::unique_ptr<TestedTable>> table =
        load_tested_table(path, options.sources, StepsText::kTests);
    if (!table.ok()) {
      // A table with errors is told, and the other tables are still tested.
      if (table.failure().status != ExitStatus::kTableErrors) return table.failure();
      if (const Done written = put(Stream::kErr, table.failure().message); !written.ok())
        return written.failure();
      status = ExitStatus::kTableErrors;
      continue;
    }
    const Result<TestsRun> run = run_table_tests(**table);
    if (!run.ok()) return run.failure();
    // Written as soon as the table is done, so its results are already out if a later table ends
    // the command.
    if (const Done written = put(Stream::kOut, run->report + run->summary); !written.ok())
      return written.failure();
    if (run->failed > 0) status = ExitStatus::kTableErrors;
  }
  return status;
}

Run setup_test(CLI::App& command) {
  auto options = std::make_shared<TestOptions>();
  command.add_option("TABLE", options->tables, "The state table files ('-': standard input)")
      ->required()
      ->check(file_name());
  command
      .add_option("--tests", options->sources.file,
                  "A file of tests (test \"NAME\" ... end) for the tables, beside their own")
      ->check(file_name());
  command.add_option("--state", options->sources.state,
                     "A plain table's present-state address bits and next-state data bits, "
                     "high-low: A5-A3:D7-D5 (the fields state and next)");
  command.add_option("--inputs", options->sources.inputs,
                     "Names of a plain table's inputs: A2=timer,A1=car");
  command.add_option("--outputs", options->sources.outputs,
                     "Names of a plain table's outputs: D4=main_green,...");
  // The action shares ownership of the options: the parser fills them through the references bound
  // above after this function has returned, and the action reads them later still.
  return [options] { return run_test_command(*options); };
}

}  // namespace stf
