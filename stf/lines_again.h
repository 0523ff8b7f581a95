// Some state table lines of a sound table read again, for the text a message echoes and
// what the table kept no copy of: one pass over its bytes, up to the last line wanted.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "stf/failure.h"
#include "stf/table_loader.h"

namespace stf {

/// A state table line read again and kept.
struct KeptLine {
  Pattern pattern;            ///< its conditions
  std::uint8_t value = 0;     ///< the line's value
  std::string text;           ///< up to its first CR or LF
};

/// The lines read again, by ordinal (0 for file line 4).
using KeptLines = std::map<std::int64_t, KeptLine>;

/// Reads the wanted lines (0-based, in any order, repeats allowed) of a sound table again
/// in one pass; `each`, when given, sees every line up to the last one wanted on the way.
/// Fails when a wanted line cannot be read again (the file changed under us).
[[nodiscard]] Result<KeptLines> lines_again(
    const LoadedTable& table, const std::vector<std::int64_t>& wanted,
    const std::function<void(const LineAgain&)>& each = nullptr);

}  // namespace stf
