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

/// Reads line 3 into `parameters` and reports it, or records failure 2, 3 or 4.
void read_parameter_line(ConsoleState& console, RunState& state, TextFile& input,
                         ParameterLine& parameters);

/// Whether a state table line is the first of the file.
enum class LinePosition { kFirst, kLater };

/// Reads the next state table line into `line`: failure 5, 6 or 10, or end of input.
void read_state_line(RunState& state, TextFile& input, int address_line_count,
                     LinePosition position, StateLine& line);

}  // namespace stf
