// The words of a table in the language, once the image method has found the row that
// decides each address: each address's word is its row's assignments (or the default's)
// worked out there, a run of addresses of one row at a time, and a row whose word does not
// depend on the address worked out once and its runs filled whole.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "table/language_eval.h"
#include "table/language_table.h"
#include "table/large_array.h"

namespace stf {

/// How working out the words tells its problems: as the image's maker tells all of its own.
struct WordReports {
  /// The evaluator's error at an address (which may end the budget).
  std::function<void(std::uint32_t address)> evaluation_failed;
  /// An error at a place, told once per place.
  std::function<void(Place place, std::string message)> error_once;
  /// Set once the budget is spent: no word is worked out after it.
  const bool& out_of_budget;
};

/// Into `words`, the word of each address of `deciders` (a row of table.rows, or
/// kDefaultDecider), worked out by `evaluator`. Addresses past the budget's end hold 0.
void write_words(const LanguageTable& table, std::span<const std::int32_t> deciders,
                 Evaluator& evaluator, const WordReports& reports,
                 AddressArray<std::uint32_t>& words);

/// A field's values as messages tell them: "4 lines: 0 to 15".
[[nodiscard]] std::string lines_range(std::int64_t width);

}  // namespace stf
