// The addresses a row (or an `unused` line) of a sound table in the language matches, as
// disjoint patterns over the address lines, found without a mark per address of the whole
// space: what check needs of each row at 20 address lines, where a mark of 2^N bits per
// row for 100,000 rows is minutes of work. A guarded row's patterns are the blocks of the
// addresses where its guard holds. The patterns go to the one image method as they are
// for the deciding rows; here they also give a row's count of addresses and a fingerprint
// of its set, equal for two rows exactly when they match the same addresses (but for odds
// far below any other fault's).
#pragma once

#include <compare>
#include <cstdint>
#include <span>
#include <vector>

#include "table/language_cover.h"
#include "table/language_eval.h"
#include "table/language_table.h"
#include "table/large_array.h"

namespace stf {

/// Two rows' fingerprints are equal when they match the same addresses; when they do
/// not, they are equal with odds below 2^-110 (two random points of the polynomial that
/// is 1 on the set's addresses, and the count).
struct AddressesPrint {
  std::uint64_t first = 0, second = 0;  ///< the set's polynomial at two random points
  std::uint64_t count = 0;              ///< addresses in the set

  friend auto operator<=>(const AddressesPrint&, const AddressesPrint&) = default;
};

/// Works out the addresses of one sound table's rows, one row at a time.
class RowAddresses {
 public:
  /// For `table`, which must have no errors.
  explicit RowAddresses(const LanguageTable& table);

  /// The disjoint patterns where `conditions` hold, guard included. Valid until the next
  /// call.
  [[nodiscard]] const std::vector<Cube>& cubes(const Conditions& conditions);

  /// Whether `conditions` hold at `address`, guard included, the guard worked out there
  /// alone.
  [[nodiscard]] bool holds_at(const Conditions& conditions, std::uint32_t address);

  /// The fingerprint of disjoint patterns' addresses.
  [[nodiscard]] AddressesPrint print(const std::vector<Cube>& cubes) const;

  /// The addresses of disjoint patterns, marked by address.
  [[nodiscard]] std::vector<bool> marks(const std::vector<Cube>& cubes) const;

  /// The addresses of disjoint patterns, in increasing order.
  [[nodiscard]] std::vector<std::uint32_t> sorted(const std::vector<Cube>& cubes) const;

  /// Calls `visit` with each address of the patterns.
  template <typename Visit>
  void each_address(const std::vector<Cube>& cubes, Visit&& visit) const {
    for (const Cube& cube : cubes) {
      const std::uint32_t free = all_ & ~cube.care;
      for (std::uint32_t s = 0;; s = (s - free) & free) {
        visit(cube.ones | s);
        if (s == free) break;
      }
    }
  }

 private:
  const LanguageTable& table_;
  int n_;
  std::uint32_t all_;
  std::int64_t budget_ = kEvaluationBudget;
  Evaluator evaluator_;
  std::uint64_t zero_[2][kLanguageAddressLines], one_[2][kLanguageAddressLines];
  std::vector<Cube> product_, next_, field_;
  std::vector<std::uint32_t> holding_;

  void field_cubes(const Condition& condition, int width);
  void unguarded(const Conditions& conditions);  // into product_
};

/// Per address, the number of the last pattern of `rows` that matches it (each one's
/// patterns in turn; `starts` gets where each one's are numbered from, and their end),
/// through the one image method, or -1: one pass however many rows there are.
[[nodiscard]] AddressArray<std::int32_t> last_patterns(RowAddresses& addresses,
                                                      std::span<const Conditions> rows, int n,
                                                      std::vector<std::int64_t>& starts);

}  // namespace stf
