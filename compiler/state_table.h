// The console side of reading a state table: the two titles echoed, the parameter line
// reported, and each problem the shared reading finds turned into the run's failure.
#pragma once

#include "compiler/run_state.h"
#include "recordio/console.h"
#include "recordio/text_file.h"
#include "table/state_line.h"

namespace stf {

/// Reads lines 1 and 2 and echoes them; a file that ends before ends the process.
void read_title_lines(ConsoleState& console, TextFile& input);

/// Reads line 3 into `parameters` and reports it, or records why it cannot: the line is
/// missing or N not a number, N out of range, or the default not binary.
void read_parameter_line(ConsoleState& console, RunState& state, TextFile& input,
                         ParameterLine& parameters);

/// Whether a state table line is the first of the file.
enum class LinePosition { kFirst, kLater };

/// Records what a state table line the reader handed back means for the run: nothing
/// when sound, the end of input, or why the line cannot be used: unreadable (or missing as
/// the first), a bad condition, a bad value.
void judge_state_line(RunState& state, LineProblem problem, LinePosition position);

}  // namespace stf
