// Reading a table in the language: a recursive-descent parser over the tokens of each
// line (language_lexer), with included files read in place. Every problem is kept with
// its file, line and column, and reading goes on at the next line, so that one run shows
// them all. Names are resolved as they are read: a name is used after its declaration.
#pragma once

#include <string>

#include "table/language_table.h"
#include "table/language_tests.h"

namespace stf {

/// The roads a row may take: a shortcut for the commonest shapes and a fast road for the
/// usual ones, both straight from the characters, and the general one through tokens,
/// which the fast ones leave every other line to. All give the same table; the fewer
/// roads are for proving that.
enum class RowRoads { kAll, kFastAndGeneral, kGeneralOnly };

/// Reads the table whose bytes are `text`, named `name` in messages and opened at `path`
/// (includes are found relative to it), with its files, declarations, rows and problems.
[[nodiscard]] LanguageTable parse_language(const std::string& path, const std::string& name,
                                           SourceText text, RowRoads roads = RowRoads::kAll);
/// The same for text held elsewhere, copied.
[[nodiscard]] LanguageTable parse_language(const std::string& path, const std::string& name,
                                           const std::string& text,
                                           RowRoads roads = RowRoads::kAll);

/// Reads the file whose bytes are `text` (named `name`, opened at `path`) as tests of
/// `table`, whose names it uses: `test` blocks, or (kSteps) the steps of one test without
/// a name, in the step syntax or as CSV. The file is a source of its own (no parent).
void parse_tests(LanguageTable& table, const std::string& path, const std::string& name,
                 std::string text, StepsText kind);

}  // namespace stf
