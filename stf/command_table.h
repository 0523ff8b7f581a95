// What every stf command shares: the names it gives files, and loading the table it
// works on, with the two failures all commands report alike (a file that cannot be read,
// a table with errors).
#pragma once

#include <string>
#include <string_view>

#include "stf/diagnostic.h"
#include "stf/failure.h"
#include "stf/table_loader.h"
#include "stf/text_form.h"

namespace stf {

/// The path with its extension (after the last dot of its last component) replaced by
/// `extension`, or `extension` appended when it has none.
[[nodiscard]] std::string with_extension(const std::string& path, std::string_view extension);

/// Whether a command that names addresses by their lines takes a table in the language.
enum class Language { kRefused, kTaken };

/// Reads the table at `path` for a command that needs it sound: the table, or the
/// failure that tells why it cannot be used ("FILE: reason" for a file that cannot be
/// read; the errors and "FILE: N errors, NOT_DONE" for a table with errors).
/// `language` says whether the command takes a table in the language; `watch`, when
/// given, is shown each sound line as it is read (see LoadedTable::watch).
[[nodiscard]] Result<LoadedTable> load_for_command(
    const std::string& path, Keep keep, std::string_view not_done, std::size_t error_limit = 20,
    Language language = Language::kRefused,
    std::function<void(const LoadedTable&, const LineBatch&)> watch = {});

}  // namespace stf
