// The program's whole course: ask for the base name, compile the state table file into
// the image, write the hex image file, and end with one outcome message.
#pragma once

namespace stf {

/// Runs the program once; ends the process (status 0, or 1 after a run-time failure).
[[noreturn]] void run();

}  // namespace stf
