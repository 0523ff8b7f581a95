// `stf sim`: a table run over time on a file of steps (the step syntax of tests, or CSV
// with a header of input names and a row per step), printed as a table of every field per
// step, and written, when asked, as a Value Change Dump with every field a signal and one
// clock per step.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "stf/command.h"
#include "stf/test_bench.h"

namespace stf {

/// Most steps one `stf sim` runs, which bounds its table and its dump.
inline constexpr std::int64_t kMostSimSteps = 100'000;

/// The options of one `stf sim`.
struct SimOptions {
  std::string table;                   ///< the table's path
  TestSources sources;                 ///< --steps, --state, --inputs, --outputs
  std::string vcd;                     ///< the dump's path, or "" for none
  std::optional<std::int64_t> cycles;  ///< steps to run: the file's, then its inputs held
};

/// Runs the steps; the table of fields goes to standard output, failed checks after it.
[[nodiscard]] Result<ExitStatus> run_sim(const SimOptions& options);

/// Adds sim's options to its command line; the run simulates with them.
[[nodiscard]] Run setup_sim(CLI::App& command);

}  // namespace stf
