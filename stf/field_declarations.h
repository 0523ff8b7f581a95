// The fields decompile writes a table in the language by (`--fields DECLS`): a table in
// the language that declares them and holds no row, read as every command reads a table,
// its problems at their columns; what it declares held to the image: its address lines
// to the image's size, and its data lines to the bits the image sets.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "stf/failure.h"
#include "table/language_table.h"

namespace stf {

/// A file of declarations as read.
struct FieldDeclarations {
  std::shared_ptr<const LanguageTable> table;  ///< its fields, constants and its own text
  std::string name;                            ///< the file as messages name it
};

/// Reads the declarations at `path` ("-": standard input): a table in the language with
/// `in`, `out`, `let`, `clock` and `title` lines only. Its errors, and each row, `default`,
/// `unused` or `include` in it, are reported at their columns (exit status 1).
[[nodiscard]] Result<FieldDeclarations> load_declarations(const std::string& path);

/// N for an image of `size` bytes named `name`: the declarations' own, which the image's
/// size must be (2^N bytes), or which `--lines` (`asked`) must repeat for the first 2^N
/// bytes of a larger chip to be taken.
[[nodiscard]] Result<int> declared_address_lines(const FieldDeclarations& declarations,
                                                 std::size_t size, std::optional<int> asked,
                                                 const std::string& name);

/// Refuses an image (`bytes`, named `name`) that sets a data line in no out field: the
/// table could not give it.
[[nodiscard]] Done data_lines_declared(const FieldDeclarations& declarations,
                                       const std::vector<std::uint8_t>& bytes,
                                       const std::string& name);

}  // namespace stf
