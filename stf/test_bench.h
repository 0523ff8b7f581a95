// A table made ready for its tests, for `stf test`, `stf sim` and `stf build --test`: the
// table loaded with its deciders; its names (a table in the language has its own, a plain
// table takes them from --state, --inputs and --outputs as graph does); and its tests,
// those in the table and those of a file read beside it.
#pragma once

#include <memory>
#include <string>

#include "stf/failure.h"
#include "stf/table_loader.h"
#include "stf/test_runner.h"
#include "table/language_tests.h"

namespace stf {

/// Where the tests and the names come from, besides the table.
struct TestSources {
  std::string file;     ///< tests or steps read beside the table ("" for none, "-" stdin)
  std::string state;    ///< a plain table's state bits, "A5-A3:D7-D5"
  std::string inputs;   ///< a plain table's inputs' names, "A2=timer,..."
  std::string outputs;  ///< a plain table's outputs' names, "D4=main_green,..."
};

/// A table with its names and its tests, ready to run.
struct TestedTable {
  LoadedTable loaded;  ///< as read, with its deciders
  /// Fields and tests: the language table itself, which a file of tests adds to.
  std::shared_ptr<LanguageTable> names;
  std::string file;  ///< how messages name the table
  /// The bench the tests run on (it refers to `names` and `loaded`).
  [[nodiscard]] TestBench bench();
};

/// Loads the table at `path` and reads `sources.file` as `kind` (the tests of `stf test`
/// or the steps of `stf sim`); a table or a file with errors is a failure that tells them
/// (`error_limit` of them in full).
[[nodiscard]] Result<std::unique_ptr<TestedTable>> load_tested_table(const std::string& path,
                                                                     const TestSources& sources,
                                                                     StepsText kind,
                                                                     std::size_t error_limit = 20);

}  // namespace stf
