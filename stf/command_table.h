// What every stf command shares: its exit status, the names it gives files, and loading
// the table it works on, with the two failures all commands report alike (a file that
// cannot be read, a table with errors).
#pragma once

#include <string>
#include <string_view>

#include "stf/diagnostic.h"
#include "stf/failure.h"
#include "stf/table_loader.h"

namespace stf {

/// The name a path is shown by: "<stdin>" for "-".
[[nodiscard]] std::string shown_name(const std::string& path);

/// The path with its extension (after the last dot of its last component) replaced by
/// `extension`, or `extension` appended when it has none.
[[nodiscard]] std::string with_extension(const std::string& path, std::string_view extension);

/// Reads the table for `command`. When the file cannot be read, or the table has errors,
/// prints why ("stf COMMAND: FILE: reason", or the errors and "FILE: N errors, NOT_DONE")
/// and says so in the status. `report.file` names the table in what is printed.
[[nodiscard]] LoadStatus load_for_command(std::string_view command, const std::string& path,
                                          Keep keep, std::string_view not_done, LoadedTable& table,
                                          Report& report);

/// The exit status of a table that could not be used: trouble for a file that cannot be
/// read, table errors otherwise.
[[nodiscard]] ExitStatus exit_status_of(LoadStatus status);

}  // namespace stf
