// `stf test`: runs every test of each table (the `test` blocks of a table in the language,
// or a file of them for a plain table, named through --state, --inputs and --outputs as
// graph names them) and tells each failed step at its line, with a summary line per
// table; for makefiles, exit 0 when every test passes, 1 when one fails, 2 on trouble.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "stf/command.h"
#include "stf/test_bench.h"

namespace stf {

/// The options of one `stf test`.
struct TestOptions {
  std::vector<std::string> tables;  ///< the tables' paths
  TestSources sources;              ///< --tests, --state, --inputs, --outputs
};

/// How the tests of one table went.
struct TestsRun {
  std::int64_t tests = 0;   ///< tests run
  std::int64_t failed = 0;  ///< tests that failed
  std::string report;       ///< every failed step's lines
  std::string summary;      ///< "FILE: 3 tests passed, 42 steps"
};

/// Runs every test of a table; a table without tests is a failure.
[[nodiscard]] Result<TestsRun> run_table_tests(TestedTable& table);

/// Runs the tests; reports and summaries go to standard output.
[[nodiscard]] Result<ExitStatus> run_test_command(const TestOptions& options);

/// Adds test's options to its command line; the run tests with them.
[[nodiscard]] Run setup_test(CLI::App& command);

}  // namespace stf
