// Working out the table language's expressions: 64-bit signed integers, with the
// operators and functions of C where they overlap (division truncates toward zero), at
// one address (whose in fields have their values there) or at none (for the values of
// conditions). Every step counts against a budget, so that no table runs on for long.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "table/language_table.h"

namespace stf {

/// Steps of working out a table's expressions and patterns before it is refused.
inline constexpr std::int64_t kEvaluationBudget = 1'000'000'000;

/// Why an expression has no value.
struct EvaluationError {
  Place place;          ///< the operator or name at fault
  std::string message;  ///< what went wrong
};

/// How an evaluator works out an expression.
enum class EvaluationRoad {
  kFastest,  ///< in one walk that cannot fail, where it has a value and the budget holds
  kGeneral,  ///< node by node, each step checked (for the agreement tests)
};

/// Works out expressions of one table.
class Evaluator {
 public:
  /// An evaluator of `table`'s expressions, taking its steps from `budget`.
  Evaluator(const LanguageTable& table, std::int64_t& budget,
            EvaluationRoad road = EvaluationRoad::kFastest);

  /// Works out expressions at `address` from now on; none: at no address, where an in
  /// field has no value.
  void at(std::optional<std::uint32_t> address);

  /// The value of node `node`, or none with error() telling why.
  [[nodiscard]] std::optional<std::int64_t> value(int node);

  /// The value of an in field at the present address.
  [[nodiscard]] std::int64_t field_value(int symbol) const;

  /// Why the last value() gave none.
  [[nodiscard]] const EvaluationError& error() const { return error_; }

  /// Whether node `node`'s value may differ from one address to another.
  [[nodiscard]] bool depends_on_address(int node);

  /// Takes `steps` from the budget; false (with error() set at `place`) when it runs out.
  [[nodiscard]] bool spend(std::int64_t steps, Place place) {
    budget_ -= steps;
    return budget_ >= 0 || out_of_budget(place);
  }

  /// Gives the constant `symbol` the value `value` from now on (a test's loop name).
  void set_constant(int symbol, std::int64_t value) {
    fixed_[static_cast<std::size_t>(symbol)] = value;
  }

 private:
  // Sets error() for a budget run out at `place`; false. Apart from spend(), which every
  // node of every address asks, so that the question stays a subtraction.
  bool out_of_budget(Place place);

  const LanguageTable& table_;
  std::int64_t& budget_;
  EvaluationRoad road_;
  std::optional<std::uint32_t> address_;
  EvaluationError error_;
  // Constants that do not depend on the address, worked out once.
  std::vector<std::optional<std::int64_t>> fixed_;
  // Constants that do, worked out once per address: `round_` counts the addresses.
  std::vector<std::pair<std::uint64_t, std::int64_t>> here_;
  std::uint64_t round_ = 1;
  std::vector<signed char> depends_;  // per symbol: -1 unknown, 0 no, 1 yes
  // Per symbol, an in field's value at an address: (address >> low) & mask; mask 0 for
  // every other symbol. Apart from the symbols, whose names and lists it would read past.
  struct FieldBits {
    std::uint32_t low = 0, mask = 0;
  };
  std::vector<FieldBits> fields_;

  std::optional<std::int64_t> fail(Place place, std::string message);
  // A number, or an in field at an address: its value into `v`.
  bool leaf(int node, std::int64_t& v) const;
  // The value of `node` into `v` and the steps it takes, touching nothing but found_; 0
  // where it takes more than a walk can tell (more constants to work out than found_
  // holds, and every failure), for the general road to work out and explain.
  std::int64_t quick(int node, std::int64_t& v);
  // quick() of an operand: a number, an in field or a constant with no call.
  std::int64_t operand(int node, std::int64_t& v);
  // quick() of a node other than an operator of two values that are not && and ||.
  std::int64_t inner(int node, std::int64_t& v);
  // quick() of a constant not worked out yet (here, for one that depends on the address),
  // named at node `node`: worked out once per walk, as the general road works it out once.
  std::int64_t constant(int node, int symbol, std::int64_t& v);
  // The constants quick() worked out, by the name node that first met them: kept as the
  // general road keeps them once the walk has a value, forgotten when it has none.
  struct Found {
    int node = -1, symbol = -1;
    std::int64_t value = 0;
  };
  static constexpr int kFound = 8;
  // Keeps the value `v` of the constant named at node `node`, as the general road does.
  void keep(int node, std::int64_t v);
  Found found_[kFound];
  int found_count_ = 0;
  // The general road: node by node, each step taken from the budget.
  std::optional<std::int64_t> walk(int node);
};

/// `x` `op` `y` for a binary operator (&& and || of values already worked out), or none
/// where it has no value: a division or remainder by zero, a shift outside 0 to 63.
[[nodiscard]] std::optional<std::int64_t> apply_binary(Op op, std::int64_t x, std::int64_t y);

/// `op` of `x` for a unary operator or a function of one value.
[[nodiscard]] std::int64_t apply_unary(Op op, std::int64_t x);

/// The fields' values at `address`, as messages show them: "state=5 timer=1".
[[nodiscard]] std::string fields_at(const LanguageTable& table, std::uint32_t address);

}  // namespace stf
