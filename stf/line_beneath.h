// Finding, for every address, the line its decider overrides: the latest earlier line
// that matches it too. Two latest lines are kept per pattern over all 3^N patterns as the
// lines are read, and at the end one pass per column hands an X pattern's two down to
// its 0 and 1 children, as the image method does with one; nothing is kept per line.
#pragma once

#include <cstdint>
#include <vector>

#include "table/image_table.h"

namespace stf {

/// The lines beneath the deciders of a table's addresses.
class LineBeneath {
 public:
  /// A finder for tables of `address_line_count` columns.
  explicit LineBeneath(int address_line_count);

  /// Takes the next lines in file order.
  void add(const LineBatch& batch);

  /// Per address, the line beneath its decider (line number + 1; 0: none, the default
  /// is beneath); call once, after the last lines.
  [[nodiscard]] std::vector<std::uint32_t> finish();

 private:
  int n_;
  std::vector<std::uint32_t> first_;   // per pattern code: the latest line + 1
  std::vector<std::uint32_t> second_;  // and the one before it
};

}  // namespace stf
