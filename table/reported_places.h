// The places of a table in the language where an error has been told: one error per place,
// as an expression that fails at one address fails at many. A bit per byte of the table's
// files, so that a table of nothing but errors costs an eighth of its size here, not a
// node of a tree per error.
#pragma once

#include <cstddef>
#include <set>
#include <tuple>
#include <vector>

#include "table/language_table.h"

namespace stf {

/// The places told so far.
class ReportedPlaces {
 public:
  /// Whether `place` is new (it is told from now on).
  [[nodiscard]] bool first(const LanguageTable& table, Place place);

 private:
  std::vector<std::vector<bool>> bits_;  // per source: a bit per column of every line
  std::set<std::tuple<int, std::int64_t, int>> others_;  // a place past its line's end
};

}  // namespace stf
