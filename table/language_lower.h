// A table in the language written as the plain table that the console compiler reads
// to the same image: two titles, N and a default, then per row the patterns of the
// addresses it decides with each word they take there, so that each line says which
// row it comes from. A table whose word is wider than a byte gives a plain table per
// chip, or for lanes one whose lane lines are address lines like the others.
#pragma once

#include <string>
#include <vector>

#include "table/language_image.h"
#include "table/language_table.h"

namespace stf {

/// One plain table of a table in the language.
struct LoweredTable {
  std::string chip;  ///< the chip it is for; empty for the table's one image
  std::string text;  ///< its CR LF lines
};

/// The plain tables of a sound language table whose image (with its deciding rows) is
/// `image`: one per chip, else one; or, when it has no plain form, none and `why`.
[[nodiscard]] std::vector<LoweredTable> lower_language(const LanguageTable& table,
                                                       const WordImage& image, std::string& why);

}  // namespace stf
