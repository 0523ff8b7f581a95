// Putting a finished file in place: written beside its final name under a temporary
// name and renamed over it only when complete, so that a failure leaves the old file as
// it was and nothing else behind. Standard output, devices and pipes are written directly.
// A large file is written as it is made, through a bounded buffer, never held whole.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "stf/failure.h"
#include "stf/text_sink.h"

namespace stf {

/// Replaces the file at `path` ("-": standard output) with `contents`; when it cannot,
/// the old file is untouched.
[[nodiscard]] Done replace_file(const std::string& path, std::string_view contents);

/// What makes a file's text, putting it into the sink as it goes; a failure when it cannot.
using FileMaker = std::function<Done(TextSink& out)>;

/// Replaces the file at `path` ("-": standard output) with the text `make` puts, written as
/// it is put; when `make` or a write fails, the old file is untouched and nothing is left
/// beside it (standard output, a device or a pipe keep what reached them).
[[nodiscard]] Done replace_file_with(const std::string& path, const FileMaker& make);

/// Whether two paths name the same existing file.
[[nodiscard]] bool same_file(const std::string& a, const std::string& b);

/// Refuses an output that is the table read ("the WHAT OUTPUT would replace the table
/// itself"): no command replaces its own input.
[[nodiscard]] Done refuse_own_input(const std::string& output, const std::string& table,
                                    std::string_view what);

}  // namespace stf
