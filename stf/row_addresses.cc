/*
 * Turns the conditions of a table row into disjoint patterns over the address lines, and compares
 * or expands the resulting sets. For each row the unguarded conditions are intersected field by
 * field into product_; a guard is then evaluated at each address left, and the addresses where it
 * holds are packed back into patterns. The pattern list handed out is product_ itself, so the next
 * row overwrites it. Fingerprints, sorted lists and marks are made from such lists, while a single
 * address can be tested without building any. The last function numbers the patterns of many rows
 * in one sequence and feeds them to one AddressDeciders.
 */
#include "stf/row_addresses.h"

#include <algorithm>
#include <bit>
#include <random>

#include "table/address_deciders.h"

namespace stf {
namespace {

// Arithmetic modulo the prime 2^61 - 1, where a polynomial that is not zero is zero at
// few points.
constexpr std::uint64_t kPrime = (std::uint64_t{1} << 61) - 1;

// 2^61 leaves 1 modulo kPrime, so the product's bits from 61 up can simply be added to its low 61
// bits. With both factors below kPrime the sum stays below twice kPrime, and one subtraction
// reduces it.
std::uint64_t times(std::uint64_t a, std::uint64_t b) {
  const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
  const std::uint64_t low = static_cast<std::uint64_t>(product) & kPrime;
  const std::uint64_t high = static_cast<std::uint64_t>(product >> 61);
  const std::uint64_t sum = low + high;
  return sum >= kPrime ? sum - kPrime : sum;
}

std::uint64_t plus(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t sum = a + b;
  return sum >= kPrime ? sum - kPrime : sum;
}

// The values of sorted, merged runs as aligned blocks, appended to `cubes`.
void runs_to_cubes(const std::vector<std::uint32_t>& sorted, int bits, std::vector<Cube>& cubes) {
  // Needs strictly increasing input: 4, 5, 6, 7, 9 gives the runs 4..7 and 9..9, but a repeated
  // value would end a run early and be covered twice.
  for (std::size_t i = 0; i < sorted.size();) {
    std::size_t j = i;
    while (j + 1 < sorted.size() && sorted[j + 1] == sorted[j] + 1) ++j;
    for (const Cube& cube : range_cover(sorted[i], sorted[j], bits)) cubes.push_back(cube);
    i = j + 1;
  }
}

}  // namespace

// Keeps a reference to the table, which must outlive this object.
RowAddresses::RowAddresses(const LanguageTable& table)
    : table_(table),
      n_(table.address_lines),
      all_(static_cast<std::uint32_t>((std::uint64_t{1} << table.address_lines) - 1)),
      evaluator_(table, budget_) {
  // Fixed points, so that every run gives the same warnings.
  std::mt19937_64 random(0x5eed2026);
  for (int point = 0; point < 2; ++point)
    for (int k = 0; k < kLanguageAddressLines; ++k) {
      const std::uint64_t x = random() % kPrime;
      one_[point][k] = x;
      // This is 1 - x modulo kPrime, so a line's two factors add up to 1. A pattern with an X
      // therefore has the same value as the sum of its two halves, and a set's print does not
      // depend on how it was cut into patterns.
      zero_[point][k] = plus(1, kPrime - x);
    }
}

// The values a condition allows, as disjoint patterns over the field's own bits.
void RowAddresses::field_cubes(const Condition& condition, int width) {
  const std::uint32_t all = static_cast<std::uint32_t>((std::uint64_t{1} << width) - 1);
  field_.clear();
  if (condition.bit >= 0) {
    field_.push_back({1, static_cast<std::uint32_t>(condition.bit)});
    return;
  }
  // A sound table's bounds have values that fit.
  const auto bound = [&](int node, std::uint64_t number) -> std::uint32_t {
    if (node < 0) return static_cast<std::uint32_t>(number);
    evaluator_.at(std::nullopt);
    return static_cast<std::uint32_t>(evaluator_.value(node).value_or(0));
  };
  const std::span<const ValueSpec> values = table_.values_of(condition);
  if (values.size() == 1) {
    // Outside patterns, care holds the number for the low bound and ones the number for the high
    // one.
    const ValueSpec& value = values.front();
    if (value.kind == ValueSpec::Kind::kPattern)
      field_.push_back({static_cast<std::uint32_t>(value.care) & all,
                        static_cast<std::uint32_t>(value.ones) & all});
    else if (value.kind == ValueSpec::Kind::kValue)
      field_.push_back({all, bound(value.low, value.care)});
    else
      field_ = range_cover(bound(value.low, value.care), bound(value.high, value.ones), width);
    return;
  }
  // A set's values may overlap: marked over the field (as the image is made), then cut
  // into runs.
  std::vector<bool> member(std::size_t{all} + 1, false);
  for (const ValueSpec& value : values) {
    std::uint32_t care = all, ones = 0, low = 0, high = 0;
    if (value.kind == ValueSpec::Kind::kPattern) {
      care = static_cast<std::uint32_t>(value.care) & all;
      ones = static_cast<std::uint32_t>(value.ones) & all;
      const std::uint32_t free = all & ~care;
      // Steps through the subsets of the free bits downwards: free 0b101 gives 5, 4, 1, 0. The
      // test for 0 comes after the marking, since 0 - 1 would wrap round to free again.
      for (std::uint32_t s = free;; s = (s - 1) & free) {
        member[ones | s] = true;
        if (s == 0) break;
      }
      continue;
    }
    low = bound(value.low, value.care);
    high = value.kind == ValueSpec::Kind::kRange ? bound(value.high, value.ones) : low;
    for (std::uint64_t v = low; v <= high; ++v) member[v] = true;
  }
  std::vector<std::uint32_t> marked;
  for (std::uint32_t v = 0; v <= all; ++v)
    if (member[v]) marked.push_back(v);
  runs_to_cubes(marked, width, field_);
}

void RowAddresses::unguarded(const Conditions& conditions) {
  // The table was worked out within the budget once: no row, worked out again, passes it.
  budget_ = kEvaluationBudget;
  // Starts from the pattern that cares for no line, so a row without conditions matches the whole
  // address space. Intersecting disjoint lists pair by pair keeps the result disjoint, which the
  // guard pass and the print rely on.
  product_.assign(1, Cube{0, 0});
  for (const Condition& condition : table_.all_of(conditions)) {
    if (condition.kind == Condition::Kind::kAll) continue;
    const auto [low, width] = table_.lines_of(condition);
    field_cubes(condition, width);
    next_.clear();
    intersect_cubes(product_, field_, low, next_);
    product_.swap(next_);
  }
}

// Leaves product_ alone, so a list obtained from cubes() stays valid across this call.
bool RowAddresses::holds_at(const Conditions& conditions, std::uint32_t address) {
  budget_ = kEvaluationBudget;
  // Each condition against its field's value at the address: no patterns made, so that
  // telling which of many rows match one address is quick.
  const auto bound = [&](int node, std::uint64_t number) -> std::uint64_t {
    if (node < 0) return number;
    evaluator_.at(std::nullopt);
    return static_cast<std::uint64_t>(evaluator_.value(node).value_or(0));
  };
  for (const Condition& condition : table_.all_of(conditions)) {
    if (condition.kind == Condition::Kind::kAll) continue;
    const auto [low, width] = table_.lines_of(condition);
    const std::uint64_t all = (std::uint64_t{1} << width) - 1;
    // The shift binds before the mask: address 44 with low 2 and width 3 gives 11 & 7 = 3.
    const std::uint64_t v = address >> low & all;
    if (condition.bit >= 0) {
      if (v != static_cast<std::uint64_t>(condition.bit)) return false;
      continue;
    }
    bool any = false;
    for (const ValueSpec& value : table_.values_of(condition)) {
      if (value.kind == ValueSpec::Kind::kPattern)
        any = (v & value.care & all) == (value.ones & all);
      else if (value.kind == ValueSpec::Kind::kValue)
        any = v == bound(value.low, value.care);
      else
        any = bound(value.low, value.care) <= v && v <= bound(value.high, value.ones);
      if (any) break;
    }
    if (!any) return false;
  }
  if (conditions.guard < 0) return true;
  // Must come after the conditions, because working out a computed bound leaves the evaluator
  // without an address.
  evaluator_.at(address);
  const std::optional<std::int64_t> holds = evaluator_.value(conditions.guard);
  return holds && *holds != 0;
}

const std::vector<Cube>& RowAddresses::cubes(const Conditions& conditions) {
  unguarded(conditions);
  if (conditions.guard < 0) return product_;
  holding_.clear();
  each_address(product_, [&](std::uint32_t address) {
    evaluator_.at(address);
    const std::optional<std::int64_t> holds = evaluator_.value(conditions.guard);
    // A guard without a value counts as not holding, as in holds_at.
    if (holds && *holds != 0) holding_.push_back(address);
  });
  // Addresses rise within one pattern but patterns may interleave, and runs_to_cubes needs them in
  // order.
  std::sort(holding_.begin(), holding_.end());
  product_.clear();
  runs_to_cubes(holding_, n_, product_);
  return product_;
}

AddressesPrint RowAddresses::print(const std::vector<Cube>& cubes) const {
  AddressesPrint print;
  for (const Cube& cube : cubes) {
    // The polynomial of a pattern is the product over its lines that hold a value.
    std::uint64_t term[2] = {1, 1};
    // Visits the cared-for lines only, clearing the lowest set bit each time; an X line would
    // contribute a factor of 1.
    for (std::uint32_t care = cube.care & all_; care != 0; care &= care - 1) {
      const int k = std::countr_zero(care);
      for (int point = 0; point < 2; ++point)
        term[point] = times(term[point], (cube.ones >> k & 1) ? one_[point][k] : zero_[point][k]);
    }
    print.first = plus(print.first, term[0]);
    print.second = plus(print.second, term[1]);
    // With 4 address lines and 2 cared for, a pattern adds 2^(4-2) = 4. Overlapping patterns would
    // count shared addresses twice.
    print.count += std::uint64_t{1} << (n_ - std::popcount(cube.care & all_));
  }
  return print;
}

std::vector<std::uint32_t> RowAddresses::sorted(const std::vector<Cube>& cubes) const {
  std::vector<std::uint32_t> addresses;
  each_address(cubes, [&](std::uint32_t address) { addresses.push_back(address); });
  std::sort(addresses.begin(), addresses.end());
  return addresses;
}

AddressArray<std::int32_t> last_patterns(RowAddresses& addresses, std::span<const Conditions> rows,
                                         int n, std::vector<std::int64_t>& starts) {
  AddressDeciders deciding(n);
  std::int64_t count = 0;
  for (const Conditions& conditions : rows) {
    // Rows with 2, 0 and 3 patterns append 0, 2, 2 and the final 5, so a row's numbers run from
    // its own entry up to, not including, the next. Earlier contents of starts are not cleared.
    starts.push_back(count);
    for (const Cube& cube : addresses.cubes(conditions)) {
      deciding.add(cube);
      ++count;
    }
  }
  starts.push_back(count);
  return deciding.finish();
}

std::vector<bool> RowAddresses::marks(const std::vector<Cube>& cubes) const {
  // The size is computed in size_t, so adding 1 to all_ cannot wrap.
  std::vector<bool> marked(std::size_t{all_} + 1, false);
  each_address(cubes, [&](std::uint32_t address) { marked[address] = true; });
  return marked;
}

}  // namespace stf
