// The text of a table made from an image (table/minimizer) in the language, by the
// fields of a file of declarations: the declarations copied, a default and rows whose
// conditions and words are written by field (stf/row_text), consecutive lines of one
// word merged into a row where their addresses make one product of fields, and the rows
// ordered by their fields' values where the meaning allows. Proven before
// it is given: read back by the language's own reading, its image made by the one image
// method and compared byte for byte; each row carries how many addresses it decides.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "stf/failure.h"
#include "table/language_table.h"
#include "table/minimizer.h"

namespace stf {

/// A table in the language, as written.
struct MadeLanguage {
  std::string text;       ///< its file, LF lines
  std::int64_t rows = 0;  ///< its rows
};

/// The table in the language of `table`, made from `bytes` (2^N of them, named `name`),
/// by the fields of `declarations` (read from the file named `declarations_name`, a
/// table without rows, whose lines after the first are copied); a failure when the
/// language cannot hold it, or when it does not build to exactly `bytes`.
[[nodiscard]] Result<MadeLanguage> made_language_text(const MadeTable& table,
                                                      const LanguageTable& declarations,
                                                      const std::vector<std::uint8_t>& bytes,
                                                      const std::string& name,
                                                      const std::string& declarations_name);

}  // namespace stf
