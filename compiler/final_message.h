// The one message that closes every run: what failed, with its line number where that
// helps, or that the run completed without error.
#pragma once

#include "compiler/run_state.h"
#include "recordio/console.h"

namespace stf {

/// Writes the final message of the recorded failure code, or of success.
void write_final_message(ConsoleState& console, const RunState& state);

}  // namespace stf
