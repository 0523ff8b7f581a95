// Everything `stf` says goes through here: whole texts written to standard output or
// standard error and checked, and a failure told in its one form.
#pragma once

#include <string_view>

#include "stf/failure.h"

namespace stf {

/// Where a text goes.
enum class Stream { kOut, kErr };

/// Writes the whole text. A failed write is a failure: "write error: REASON", or a
/// silent one when the reader has gone (a closed pipe).
[[nodiscard]] Done put(Stream stream, std::string_view text);

/// Writes a report's diagnostics as it spills them (Report::spill) to standard error;
/// whether they could be written.
[[nodiscard]] bool spill_to_stderr(std::string_view text);

/// Tells the failure on standard error in its voice ("stf COMMAND: message"); returns
/// the exit status it ends the command with.
ExitStatus tell(std::string_view command, const Failure& failure);

}  // namespace stf
