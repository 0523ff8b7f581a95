/*
 * Works out expression nodes to 64-bit integers. value() first tries quick(), which recurses
 * through operand(), inner() and constant() and returns the steps taken, or 0 for no result,
 * leaving the budget and the kept constants alone. Only a success that fits the budget is charged
 * and has its constants stored; otherwise walk() starts over from the same state. Constants are
 * kept for good or for the present address, so at() has to be called before working at another
 * one.
 */
#include "table/language_eval.h"

#include <algorithm>
#include <limits>

#include "table/bits.h"

namespace stf {
namespace {

// Wrapping arithmetic: 64-bit two's complement, as the machines it describes would do,
// and without the undefined behaviour of signed overflow.
std::int64_t wrap(std::uint64_t bits) { return static_cast<std::int64_t>(bits); }
std::uint64_t bits_of(std::int64_t value) { return static_cast<std::uint64_t>(value); }

// `x` `op` `y`, in the walks themselves: a call per operator cost as much as the rest.
[[gnu::always_inline]] inline std::optional<std::int64_t> binary(Op op, std::int64_t x,
                                                          std::int64_t y) {
  switch (op) {
    case Op::kOr:
      return x != 0 || y != 0 ? 1 : 0;
    case Op::kAnd:
      return x != 0 && y != 0 ? 1 : 0;
    case Op::kPlus:
      return wrap(bits_of(x) + bits_of(y));
    case Op::kMinus:
      return wrap(bits_of(x) - bits_of(y));
    case Op::kTimes:
      return wrap(bits_of(x) * bits_of(y));
    case Op::kDivide:
    case Op::kRemainder:
      if (y == 0) return std::nullopt;
      // The quotient would be 2^63, one more than the type holds, and the division itself is
      // undefined in C++; the wrapped result is `x` again, with remainder 0.
      if (x == std::numeric_limits<std::int64_t>::min() && y == -1)
        return op == Op::kDivide ? x : 0;
      return op == Op::kDivide ? x / y : x % y;
    case Op::kShiftLeft:
    case Op::kShiftRight:
      // C++ leaves a shift of a 64-bit value by a negative count or by 64 and more undefined.
      if (y < 0 || y > 63) return std::nullopt;
      return op == Op::kShiftLeft ? wrap(bits_of(x) << y) : x >> y;  // >> keeps the sign, as in C
    case Op::kBitAnd:
      return x & y;
    case Op::kBitOr:
      return x | y;
    case Op::kBitXor:
      return x ^ y;
    case Op::kEqual:
      return x == y;
    case Op::kNotEqual:
      return x != y;
    case Op::kLess:
      return x < y;
    case Op::kLessEqual:
      return x <= y;
    case Op::kGreater:
      return x > y;
    case Op::kMin:
      return std::min(x, y);
    case Op::kMax:
      return std::max(x, y);
    // kGreaterEqual arrives here. A new binary Op without a case of its own would be worked out as
    // >= too.
    default:
      return x >= y;
  }
}

}  // namespace

// Gives a value for every input. The lowest integer has no positive counterpart, so both negation
// and abs return it unchanged, still negative.
std::int64_t apply_unary(Op op, std::int64_t x) {
  switch (op) {
    case Op::kNegate:
      return wrap(0 - bits_of(x));
    case Op::kComplement:
      return wrap(~bits_of(x));
    case Op::kNot:
      return x == 0 ? 1 : 0;
    case Op::kAbs:
      return x < 0 ? wrap(0 - bits_of(x)) : x;
    case Op::kMsb: {
      // Zero has no set bit, and the loop below would never find one. Otherwise msb(10) is 3, and
      // a negative number gives 63.
      if (x == 0) return -1;
      int top = 63;
      while (!((bits_of(x) >> top) & 1)) --top;
      return top;
    }
    case Op::kPopcount:
      return count_bits(bits_of(x));
    default:
      return x;
  }
}

// Folding of number-only operators uses this same arithmetic, so a folded expression and one
// worked out later agree.
std::optional<std::int64_t> apply_binary(Op op, std::int64_t x, std::int64_t y) {
  return binary(op, x, y);
}

// The per-symbol vectors are sized here, so the table's symbols must be complete by now. here_
// starts at round 0 and round_ at 1, so no entry counts as current before it is written.
Evaluator::Evaluator(const LanguageTable& table, std::int64_t& budget, EvaluationRoad road)
    : table_(table),
      budget_(budget),
      road_(road),
      fixed_(table.symbols.size()),
      here_(table.symbols.size(), {0, 0}),
      depends_(table.symbols.size(), -1),
      fields_(table.symbols.size()) {
  for (std::size_t s = 0; s < table.symbols.size(); ++s)
    if (const Symbol& symbol = table.symbols[s]; symbol.kind == SymbolKind::kInField)
      fields_[s] = {static_cast<std::uint32_t>(symbol.low),
                    (std::uint32_t{1} << symbol.width()) - 1};
}

void Evaluator::at(std::optional<std::uint32_t> address) {
  address_ = address;
  // A new round makes all of here_ stale at once, with nothing to clear; fixed_ stays.
  ++round_;
}

std::int64_t Evaluator::field_value(int symbol) const {
  const FieldBits field = fields_[static_cast<std::size_t>(symbol)];
  // With low 4 and mask 7, address 0xDA gives 13 & 7 = 5. At no address this reads address 0,
  // where operand() refuses.
  return (address_.value_or(0) >> field.low) & field.mask;
}

std::optional<std::int64_t> Evaluator::value(int node) {
  // Most expressions have a value: worked out in one walk, its steps taken at once where
  // they leave the budget whole; else again node by node, which tells what went wrong
  // where and takes the same steps up to there.
  if (road_ == EvaluationRoad::kFastest) {
    std::int64_t v = 0;
    found_count_ = 0;
    const std::int64_t steps = quick(node, v);
    // Nothing has been charged or kept if this fails, so walk() counts from the full budget.
    if (steps > 0 && steps <= budget_) {
      budget_ -= steps;
      for (int f = 0; f < found_count_; ++f) keep(found_[f].node, found_[f].value);
      return v;
    }
  }
  return walk(node);
}

std::int64_t Evaluator::constant(int node, int symbol, std::int64_t& v) {
  // A constant costs its expression once per walk and 1 step at each later mention. With B = 2 and
  // A = B + 1, neither kept yet, A first costs 1 + 4 steps, then 1.
  for (int f = 0; f < found_count_; ++f)
    if (found_[f].symbol == symbol) {
      v = found_[f].value;
      return 1;
    }
  if (found_count_ == kFound) return 0;
  const std::int64_t steps =
      quick(table_.symbols[static_cast<std::size_t>(symbol)].expression, v);
  // The count is asked again because the expression may have filled found_ with constants of its
  // own.
  if (steps == 0 || found_count_ == kFound) return 0;
  found_[found_count_++] = {node, symbol, v};
  return 1 + steps;
}

void Evaluator::keep(int node, std::int64_t v) {
  const std::size_t s = static_cast<std::size_t>(table_.nodes[static_cast<std::size_t>(node)].symbol());
  // A value that depends on the address must not reach fixed_, or it would be reused at the next
  // address.
  if (depends_on_address(node))
    here_[s] = {round_, v};
  else
    fixed_[s] = v;
}

// Inlined where it is called: a call per operand cost more than the operand.
[[gnu::always_inline]] inline std::int64_t Evaluator::operand(int node, std::int64_t& v) {
  const Node& n = table_.nodes[static_cast<std::size_t>(node)];
  if (n.kind == NodeKind::kNumber) {
    v = n.value();
    return 1;
  }
  if (n.kind == NodeKind::kName) {
    const std::size_t s = static_cast<std::size_t>(n.symbol());
    if (const FieldBits field = fields_[s]; field.mask != 0) {
      if (!address_) return 0;
      v = (*address_ >> field.low) & field.mask;
      return 1;
    }
    if (fixed_[s]) {
      v = *fixed_[s];
      return 1;
    }
    if (here_[s].first != round_) return constant(node, n.symbol(), v);
    v = here_[s].second;
    return 1;
  }
  return n.kind == NodeKind::kBinary ? quick(node, v) : inner(node, v);
}

std::int64_t Evaluator::quick(int node, std::int64_t& v) {
  // Down the left operands of the operators of two values (`a % 9 * 7`), then back up
  // with each right operand: a call per operator cost more than its work.
  constexpr int kChain = 16;
  int chain[kChain];
  int length = 0;
  int at = node;
  for (;;) {
    const Node& n = table_.nodes[static_cast<std::size_t>(at)];
    // && and || end the chain because their right side may have to stay unread. A chain longer
    // than kChain goes on in a nested call through operand().
    if (n.kind != NodeKind::kBinary || n.op == Op::kAnd || n.op == Op::kOr || length == kChain)
      break;
    chain[length++] = at;
    at = n.a;
  }
  // With an empty chain `at` is still `node`, and operand() would send an && or || straight back
  // here without end; inner() handles it.
  std::int64_t steps = length == 0 ? inner(at, v) : operand(at, v);
  if (steps == 0) return 0;
  // For `a % 9 * 7` with the in field a = 20, % comes off first: 20 % 9 = 2, then 2 * 7 = 14, in 5
  // steps, one per node.
  while (length > 0) {
    const Node& n = table_.nodes[static_cast<std::size_t>(chain[--length])];
    std::int64_t b = 0;
    const std::int64_t more = operand(n.b, b);
    if (more == 0) return 0;
    const std::optional<std::int64_t> worked_out = binary(n.op, v, b);
    if (!worked_out) return 0;
    v = *worked_out;
    steps += 1 + more;
  }
  return steps;
}

std::int64_t Evaluator::inner(int node, std::int64_t& v) {
  const Node& n = table_.nodes[static_cast<std::size_t>(node)];
  std::int64_t a = 0, steps = 0, more = 0;
  switch (n.kind) {
    case NodeKind::kNumber:
    case NodeKind::kName:
      return operand(node, v);
    case NodeKind::kIndex: {
      const std::vector<int>& elements =
          table_.symbols[static_cast<std::size_t>(n.symbol())].elements;
      steps = operand(n.a, a);
      // A negative index is past the end as an unsigned one.
      if (steps == 0 || static_cast<std::uint64_t>(a) >= elements.size()) return 0;
      more = operand(elements[static_cast<std::size_t>(a)], v);
      return more == 0 ? 0 : 1 + steps + more;
    }
    case NodeKind::kTernary:
      steps = operand(n.a, a);
      if (steps == 0) return 0;
      // The third operand has no member of its own: it is the node added just before the ternary.
      // Only the chosen side is worked out, so a division by zero in the other does no harm.
      more = operand(a != 0 ? n.b : node - 1, v);
      return more == 0 ? 0 : 1 + steps + more;
    case NodeKind::kUnary:
    case NodeKind::kFunction:
      if (n.kind == NodeKind::kUnary || n.b < 0) {
        steps = operand(n.a, a);
        v = apply_unary(n.op, a);
        return steps == 0 ? 0 : 1 + steps;
      }
      break;
    case NodeKind::kBinary:
      // && and || look at their right side only when it decides, as in C.
      if (n.op == Op::kAnd || n.op == Op::kOr) {
        steps = operand(n.a, a);
        if (steps == 0) return 0;
        // True for && with a zero left side and for || with a nonzero one. `x != 0 && 8 / x` at x
        // = 0 stops here with 0, before the division.
        if ((n.op == Op::kAnd) == (a == 0)) {
          v = a != 0;
          return 1 + steps;
        }
        more = operand(n.b, v);
        v = v != 0;
        return more == 0 ? 0 : 1 + steps + more;
      }
      return quick(node, v);
  }
  // min and max.
  std::int64_t b = 0;
  // Only functions of two values get here; a longer min(a, b, c) was read as min(min(a, b), c).
  steps = operand(n.a, a);
  if (steps == 0) return 0;
  more = operand(n.b, b);
  if (more == 0) return 0;
  v = binary(n.op, a, b).value_or(0);
  return 1 + steps + more;
}

std::string fields_at(const LanguageTable& table, std::uint32_t address) {
  std::string text;
  for (const Symbol& symbol : table.symbols) {
    if (symbol.kind != SymbolKind::kInField) continue;
    if (!text.empty()) text += ' ';
    text += symbol.name + "=" +
            std::to_string((address >> symbol.low) & ((std::uint32_t{1} << symbol.width()) - 1));
  }
  return text;
}

}  // namespace stf
