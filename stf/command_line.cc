#include "stf/command_line.h"

#include <algorithm>

#include <csignal>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "stf/build_command.h"
#include "stf/check_command.h"
#include "stf/command.h"
#include "stf/decompile_command.h"
#include "stf/diff_command.h"
#include "stf/explain_command.h"
#include "stf/graph_command.h"
#include "stf/lower_command.h"
#include "stf/output.h"
#include "stf/sim_command.h"
#include "stf/test_command.h"
#include "stf/warnings.h"

namespace stf {
namespace {

constexpr Command kCommands[] = {
    {"build", "Compile a state table into an image file, without questions", setup_build},
    {"check", "Report every error and the mistakes that still compile, with warnings",
     setup_check},
    {"explain", "Show why addresses hold their values, what a line decides, or every address",
     setup_explain},
    {"diff", "Compare two memories: tables or images", setup_diff},  // and the formats it reads
    {"graph", "Draw a state machine table as its state diagram", setup_graph},
    {"decompile", "Write an image back as a short state table that builds to exactly it",
     setup_decompile},
    {"lower", "Write a table in the language as the plain table stf2hex reads", setup_lower},
    {"test", "Run a table's tests: steps of inputs and the outputs they must give", setup_test},
    {"sim", "Run a table over steps of inputs: every field per step, and a waveform", setup_sim},
};

// What CLI11 would print for a parse that ends early (help, version, a usage error),
// written and checked as everything else is; the exit status it gives.
int parse_ended(const CLI::App& app, const CLI::ParseError& error) {
  std::ostringstream out, err;
  const int status = app.exit(error, out, err);
  Done written = put(Stream::kOut, out.str());
  if (written.ok()) written = put(Stream::kErr, err.str());
  if (!written.ok()) return static_cast<int>(tell("", written.failure()));
  return status == 0 ? 0 : static_cast<int>(ExitStatus::kTrouble);
}

}  // namespace

std::span<const Command> commands() { return kCommands; }

int run_command_line(int argc, char** argv) {
  // A closed pipe is a failed write, which ends the command quietly, not a signal.
  std::signal(SIGPIPE, SIG_IGN);
  // Past a file-size limit a write fails with its reason instead of killing the process.
  std::signal(SIGXFSZ, SIG_IGN);
  CLI::App app{"stf - compile state tables into memory images", "stf"};
  app.set_version_flag("--version", std::string("stf ") + STF_VERSION);
  app.require_subcommand(1);
  app.footer(
      "Run 'stf COMMAND --help' for a command's options. Exit status: 0 done, "
      "1 the table has errors (for diff: the two differ; for test and sim: a check failed), 2 "
      "usage or file trouble.\n\n" +
      warnings_help());
  // Only the command named first gets its options: making every command's was most of
  // the start-up of a run on a small table. Help, the version and a command line that
  // names none first (a usage error) still see them all.
  const std::string_view first = argc > 1 ? std::string_view(argv[1]) : std::string_view();
  const bool named = std::any_of(std::begin(kCommands), std::end(kCommands),
                                 [&](const Command& command) { return command.name == first; });
  std::vector<std::pair<const CLI::App*, Run>> runs;
  for (const Command& command : kCommands) {
    CLI::App* sub = app.add_subcommand(std::string(command.name), std::string(command.summary));
    runs.emplace_back(sub, !named || command.name == first ? command.setup(*sub) : Run());
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return parse_ended(app, error);
  }
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (!runs[i].first->parsed() || !runs[i].second) continue;
    try {
      const Result<ExitStatus> ended = runs[i].second();
      if (!ended.ok()) return static_cast<int>(tell(kCommands[i].name, ended.failure()));
      return static_cast<int>(*ended);
    } catch (const std::bad_alloc&) {
      // Whatever was being built is let go by now: there is room to say so.
      return static_cast<int>(tell(kCommands[i].name, trouble("out of memory")));
    }
  }
  return static_cast<int>(ExitStatus::kTrouble);
}

}  // namespace stf
