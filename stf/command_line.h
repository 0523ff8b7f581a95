// The command line of `stf`: the table of its commands walked into one parser, the
// chosen command run, and its failure told in the one place.
#pragma once

namespace stf {

/// Parses the arguments and runs the command; returns the exit status.
[[nodiscard]] int run_command_line(int argc, char** argv);

}  // namespace stf
