// The fast road's expressions (language_fast_rows reads the rows and constants they are
// in): the general road's precedence climbing (language_expressions) step for step, from
// the characters, so that the nodes, folded as there, are the same.
#include <algorithm>
#include <cstdint>

#include "table/language_reader.h"

namespace stf {

using fast_road::digit;
using fast_road::kOff;
using fast_road::letter;
using fast_road::binary_at;
using fast_road::BinaryAt;
using fast_road::name_char;

// The expressions of the general road (language_expressions.cc), step for step, so that
// their nodes, folded as there, are the same; kOff where that road would report a
// problem.
int LanguageReader::fast_expression(int nesting) {
  if (nesting > kMaxExpressionDepth) return kOff;
  const int condition = fast_binary(0, nesting);
  if (condition == kOff) return kOff;
  skip_fast_blanks();
  if (!fast_is('?')) return condition;
  const Place at = fast_place();
  ++fast_at_;
  const int yes = fast_expression(nesting + 1);
  if (yes == kOff || (skip_fast_blanks(), !fast_is(':'))) return kOff;
  ++fast_at_;
  const int no = fast_expression(nesting + 1);  // the last node: the ternary's third operand
  if (no == kOff) return kOff;
  Node node;
  node.kind = NodeKind::kTernary;
  node.a = condition;
  node.b = yes;
  node.place = at;
  node.depth =
      static_cast<std::uint16_t>(1 + std::max({depth(condition), depth(yes), depth(no)}));
  if (node.depth > kMaxExpressionDepth) return kOff;
  return add_node(node);
}

int LanguageReader::fast_binary(int level, int nesting) {
  int left = fast_unary(nesting);
  for (;;) {
    if (left == kOff) return kOff;
    skip_fast_blanks();
    if (fast_at_ >= fast_.size()) return left;
    const BinaryAt found = binary_at(fast_[fast_at_],
                                     fast_at_ + 1 < fast_.size() ? fast_[fast_at_ + 1] : '\0');
    if (found.level < level) return left;
    const Place at = fast_place();
    fast_at_ += static_cast<std::size_t>(found.length);
    const int right = fast_binary(found.level + 1, nesting);
    if (right == kOff) return kOff;
    const Node node = operator_node_at(NodeKind::kBinary, found.op, left, right, at);
    if (node.depth > kMaxExpressionDepth) return kOff;
    left = add_node(node);
  }
}

int LanguageReader::fast_unary(int nesting) {
  skip_fast_blanks();
  if (fast_at_ >= fast_.size()) return kOff;
  const char c = fast_[fast_at_];
  Op op = Op::kNone;
  if (c == '-') op = Op::kNegate;
  if (c == '~') op = Op::kComplement;
  if (c == '+') op = Op::kUnaryPlus;
  if (c == '!' && !fast_is('=', 1)) op = Op::kNot;
  if (op == Op::kNone) return fast_primary(nesting);
  const Place at = fast_place();
  ++fast_at_;
  const int operand = fast_unary(nesting + 1);
  if (operand == kOff) return kOff;
  const Node node = operator_node_at(NodeKind::kUnary, op, operand, -1, at);
  if (node.depth > kMaxExpressionDepth) return kOff;
  return add_node(node);
}

int LanguageReader::fast_primary(int nesting) {
  if (nesting > kMaxExpressionDepth) return kOff;
  skip_fast_blanks();
  if (fast_at_ >= fast_.size()) return kOff;
  if (fast_[fast_at_] == '(') {
    ++fast_at_;
    const int inner = fast_expression(nesting + 1);
    if (inner == kOff) return kOff;
    skip_fast_blanks();
    if (fast_at_ >= fast_.size() || fast_[fast_at_] != ')') return kOff;
    ++fast_at_;
    return inner;
  }
  if (digit(fast_[fast_at_])) {
    std::uint64_t value = 0, care = 0;
    Place at;
    bool pattern = false;
    int digits = 0;
    if (!fast_number(value, at, pattern, care, digits) || pattern) return kOff;
    return add_node(number_node(static_cast<std::int64_t>(value), at));
  }
  const Place at = fast_place();
  const std::string_view name = fast_name();
  if (name.empty()) return kOff;
  if (const Op function = function_named(name); function != Op::kNone)
    return fast_function(function, at, nesting);
  const int symbol = names_.find(name);
  if (symbol < 0) return kOff;
  const SymbolKind kind = t_.symbols[static_cast<std::size_t>(symbol)].kind;
  if (kind == SymbolKind::kOutField) return kOff;
  skip_fast_blanks();
  if (kind == SymbolKind::kList) return fast_index(symbol, at, nesting);
  if (fast_is('[')) return kOff;
  const Node node = name_node_at(at, symbol);
  if (node.depth > kMaxExpressionDepth) return kOff;
  return add_node(node);
}

// A list's element after the list's name (at `at`).
int LanguageReader::fast_index(int symbol, Place at, int nesting) {
  if (!fast_is('[')) return kOff;
  ++fast_at_;
  const int index = fast_expression(nesting + 1);
  if (index == kOff || (skip_fast_blanks(), !fast_is(']'))) return kOff;
  ++fast_at_;
  Node node;
  node.kind = NodeKind::kIndex;
  node.b = symbol;
  node.a = index;
  node.place = at;
  node.depth = static_cast<std::uint16_t>(1 + std::max(depth(index), list_depth_[symbol]));
  if (node.depth > kMaxExpressionDepth) return kOff;
  return add_node(node);
}

// A function's call after its name (at `at`): one value, or for min and max two or more,
// each pair a node as the general road makes them.
int LanguageReader::fast_function(Op function, Place at, int nesting) {
  skip_fast_blanks();
  if (!fast_is('(')) return kOff;
  ++fast_at_;
  int left = fast_expression(nesting + 1);
  if (left == kOff) return kOff;
  const auto node_of = [&](int right) {
    const Node node = operator_node_at(NodeKind::kFunction, function, left, right, at);
    return node.depth > kMaxExpressionDepth ? kOff : add_node(node);
  };
  skip_fast_blanks();
  if (function != Op::kMin && function != Op::kMax) {
    if (!fast_is(')')) return kOff;
    ++fast_at_;
    return node_of(-1);
  }
  if (!fast_is(',')) return kOff;
  for (;;) {
    ++fast_at_;  // ','
    const int right = fast_expression(nesting + 1);
    if (right == kOff) return kOff;
    left = node_of(right);
    if (left == kOff) return kOff;
    skip_fast_blanks();
    if (!fast_is(',')) break;
  }
  if (!fast_is(')')) return kOff;
  ++fast_at_;
  return left;
}

}  // namespace stf
