// Putting a finished file in place: written beside its final name under a temporary
// name and renamed over it only when complete, so that a failure leaves the old file as
// it was and nothing else behind. Standard output, devices and pipes are written directly.
#pragma once

#include <string>
#include <string_view>

#include "stf/failure.h"

namespace stf {

/// Replaces the file at `path` ("-": standard output) with `contents`; when it cannot,
/// the old file is untouched.
[[nodiscard]] Done replace_file(const std::string& path, std::string_view contents);

/// Whether two paths name the same existing file.
[[nodiscard]] bool same_file(const std::string& a, const std::string& b);

/// Refuses an output that is the table read ("the WHAT OUTPUT would replace the table
/// itself"): no command replaces its own input.
[[nodiscard]] Done refuse_own_input(const std::string& output, const std::string& table,
                                    std::string_view what);

}  // namespace stf
