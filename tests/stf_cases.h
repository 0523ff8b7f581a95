// Whole runs of `stf` kept as data: the files before, the command line, standard input,
// every byte expected on standard output and standard error, the exit status and the
// files after.
#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/golden_cases.h"

namespace stf::testing {

/// One whole run of stf.
struct StfCase {
  std::string name;                                        ///< test name
  std::vector<std::pair<std::string, std::string>> files;  ///< before; "name/": a directory
  std::vector<std::string> arguments;                      ///< after the program's name
  std::string input;                                       ///< standard input
  int exit_status;                                         ///< exit status
  std::string out;                                         ///< standard output
  std::string err;                                         ///< standard error
  std::vector<FileAfter> after;  ///< checked afterwards; the directory holds nothing else
};

/// A file kept in the repository ("examples", "tests/expected"), or "" when there is none.
std::string repository_file(const std::string& folder, const std::string& name);

/// The files as they must stay after a run.
inline std::vector<FileAfter> kept(const std::vector<std::pair<std::string, std::string>>& files) {
  std::vector<FileAfter> after;
  for (const auto& [name, bytes] : files) after.push_back({name, bytes});
  return after;
}

/// Test listings name a case, not its bytes.
inline void PrintTo(const StfCase& c, std::ostream* out) { *out << c.name; }

/// Every case of stf build.
std::vector<StfCase> build_cases();

/// Every case of stf check and stf explain.
std::vector<StfCase> check_cases();

/// Every case of stf diff.
std::vector<StfCase> diff_cases();

/// Every case of stf graph.
std::vector<StfCase> graph_cases();

/// Every case of stf decompile.
std::vector<StfCase> decompile_cases();

/// The cases of stf decompile --fields, added to `cases`.
void add_decompile_fields_cases(std::vector<StfCase>& cases);

/// Every case of tables in the language (build, lower, and the other commands).
std::vector<StfCase> language_cases();

/// Every case of stf test, stf sim and build --test.
std::vector<StfCase> test_cases();
/// Every case of words wider than a byte (layouts of chips, lanes and words).
std::vector<StfCase> wide_cases();

/// The small table the cases use.
extern const std::string kStfSmall;

/// The raw image of the small table.
extern const std::string kStfSmallBin;

}  // namespace stf::testing
