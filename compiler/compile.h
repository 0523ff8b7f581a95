// Compiling an opened state table file into the image: the titles and parameter line,
// then every state table line applied in turn, and the count of lines.
#pragma once

#include "compiler/run_state.h"
#include "recordio/console.h"
#include "recordio/text_file.h"
#include "table/image_table.h"

namespace stf {

/// Reads the whole state table file into the image; a failure stops it where it is found.
void compile_table(ConsoleState& console, RunState& state, TextFile& input, ImageTable& image);

}  // namespace stf
