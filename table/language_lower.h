// A table in the language written as the plain table that the console compiler reads
// to the same image: two titles, N and a default, then per row the patterns of the
// addresses it decides with each word they take there, so that each line says which
// row it comes from.
#pragma once

#include <string>

#include "table/image_table.h"
#include "table/language_table.h"

namespace stf {

/// The plain table, CR LF lines, of a sound language table whose image (with its
/// deciding rows) is `image`; or, when it has no plain form, an empty text and `why`.
[[nodiscard]] std::string lower_language(const LanguageTable& table, const ImageTable& image,
                                         std::string& why);

}  // namespace stf
