// The general road of the evaluator (language_eval.h): node by node, each step taken from
// the budget, which tells what went wrong where; and whether a node depends on the address.
#include <string>

#include "table/language_eval.h"

namespace stf {

std::optional<std::int64_t> Evaluator::fail(Place place, std::string message) {
  error_ = {place, std::move(message)};
  return std::nullopt;
}

bool Evaluator::out_of_budget(Place place) {
  error_ = {place, "the table takes too long to work out (more than " +
                       std::to_string(kEvaluationBudget) + " steps)"};
  return false;
}

bool Evaluator::depends_on_address(int node) {
  const Node& n = table_.nodes[static_cast<std::size_t>(node)];
  bool depends = false;
  if (n.kind == NodeKind::kName || n.kind == NodeKind::kIndex) {
    const std::size_t s = static_cast<std::size_t>(n.symbol());
    if (depends_[s] < 0) {
      const Symbol& symbol = table_.symbols[s];
      bool d = symbol.kind == SymbolKind::kInField;
      if (symbol.kind == SymbolKind::kConstant) d = depends_on_address(symbol.expression);
      for (int element : symbol.elements) d = d || depends_on_address(element);
      depends_[s] = d ? 1 : 0;
    }
    depends = depends_[s] == 1;
  }
  switch (n.kind) {
    case NodeKind::kNumber:
    case NodeKind::kName:
      return depends;
    case NodeKind::kIndex:
    case NodeKind::kUnary:
      return depends || depends_on_address(n.a);
    case NodeKind::kTernary:
      return depends || depends_on_address(n.a) || depends_on_address(n.b) ||
             depends_on_address(node - 1);
    default:
      return depends || depends_on_address(n.a) || (n.b >= 0 && depends_on_address(n.b));
  }
}

bool Evaluator::leaf(int node, std::int64_t& v) const {
  const Node& n = table_.nodes[static_cast<std::size_t>(node)];
  if (n.kind == NodeKind::kNumber) {
    v = n.value();
    return true;
  }
  if (n.kind != NodeKind::kName || !address_ ||
      table_.symbols[static_cast<std::size_t>(n.symbol())].kind != SymbolKind::kInField)
    return false;
  v = field_value(n.symbol());
  return true;
}

std::optional<std::int64_t> Evaluator::walk(int node) {
  const Node& n = table_.nodes[static_cast<std::size_t>(node)];
  // An operator of two numbers or fields: its three steps at once, where they leave the
  // budget whole and it has a value (else node by node, which tells what went wrong
  // where). && and || may look at one side only.
  if (n.kind == NodeKind::kBinary && road_ == EvaluationRoad::kFastest && budget_ >= 3 &&
      n.op != Op::kAnd && n.op != Op::kOr) {
    std::int64_t x = 0, y = 0;
    if (leaf(n.a, x) && leaf(n.b, y))
      if (const std::optional<std::int64_t> v = apply_binary(n.op, x, y)) {
        budget_ -= 3;
        return v;
      }
  }
  if (!spend(1, n.place)) return std::nullopt;
  switch (n.kind) {
    case NodeKind::kNumber:
      return n.value();
    case NodeKind::kName: {
      const Symbol& symbol = table_.symbols[static_cast<std::size_t>(n.symbol())];
      if (symbol.kind == SymbolKind::kInField) {
        if (!address_)
          return fail(n.place, "'" + symbol.name +
                                   "' is an address field: a condition's value must not depend on "
                                   "the address");
        return field_value(n.symbol());
      }
      // Each constant is worked out once (once per address when it depends on it), so
      // that constants built of constants cost no more than their text.
      std::optional<std::int64_t>& fixed = fixed_[static_cast<std::size_t>(n.symbol())];
      if (fixed) return fixed;
      std::pair<std::uint64_t, std::int64_t>& here = here_[static_cast<std::size_t>(n.symbol())];
      if (here.first == round_) return here.second;
      const std::optional<std::int64_t> v = value(symbol.expression);
      if (!v) return v;
      if (depends_on_address(node))
        here = {round_, *v};
      else
        fixed = v;
      return v;
    }
    case NodeKind::kIndex: {
      const Symbol& list = table_.symbols[static_cast<std::size_t>(n.symbol())];
      const std::optional<std::int64_t> index = walk(n.a);
      if (!index) return std::nullopt;
      if (list.elements.empty())
        return fail(n.place, "the list '" + list.name + "' is empty: no index is inside it");
      if (*index < 0 || static_cast<std::uint64_t>(*index) >= list.elements.size())
        return fail(n.place,
                    "index " + std::to_string(*index) + " is outside the list '" + list.name +
                        "' (0 to " +
                        std::to_string(static_cast<std::int64_t>(list.elements.size()) - 1) + ")");
      return walk(list.elements[static_cast<std::size_t>(*index)]);
    }
    case NodeKind::kUnary: {
      const std::optional<std::int64_t> a = walk(n.a);
      if (!a) return std::nullopt;
      return apply_unary(n.op, *a);
    }
    case NodeKind::kTernary: {
      const std::optional<std::int64_t> a = walk(n.a);
      if (!a) return std::nullopt;
      return walk(*a != 0 ? n.b : node - 1);
    }
    case NodeKind::kFunction:
      if (n.b < 0) {
        const std::optional<std::int64_t> a = walk(n.a);
        if (!a) return std::nullopt;
        return apply_unary(n.op, *a);
      }
      break;
    case NodeKind::kBinary:
      break;
  }
  const std::optional<std::int64_t> a = walk(n.a);
  if (!a) return std::nullopt;
  // && and || look at their right side only when it decides, as in C.
  if (n.op == Op::kAnd && *a == 0) return 0;
  if (n.op == Op::kOr && *a != 0) return 1;
  const std::optional<std::int64_t> b = walk(n.b);
  if (!b) return std::nullopt;
  if (const std::optional<std::int64_t> v = apply_binary(n.op, *a, *b)) return v;
  if (n.op == Op::kDivide || n.op == Op::kRemainder)
    return fail(n.place, std::string(n.op == Op::kDivide ? "division" : "remainder") + " by zero");
  return fail(n.place, "a shift by " + std::to_string(*b) + " (shifts are by 0 to 63)");
}

}  // namespace stf
