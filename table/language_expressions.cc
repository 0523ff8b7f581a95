// The expressions of the table language, by precedence climbing, each node added to the
// table's pool after its operands. An operator whose operands are all numbers becomes
// the number it makes, where it has one, so that a long sum of numbers costs one node,
// not one per token; the depth it was written at is kept for the bound on nesting.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "table/language_eval.h"
#include "table/language_reader.h"

namespace stf {
namespace {

constexpr int kMaxDepth = kMaxExpressionDepth;

struct BinaryOperator {
  std::string_view text;
  int level;  // by precedence, loosest first; each level is left-associative
  Op op;
};
constexpr BinaryOperator kBinary[] = {
    {"||", 0, Op::kOr},         {"&&", 1, Op::kAnd},         {"|", 2, Op::kBitOr},
    {"^", 3, Op::kBitXor},      {"&", 4, Op::kBitAnd},       {"==", 5, Op::kEqual},
    {"!=", 5, Op::kNotEqual},   {"<", 6, Op::kLess},         {"<=", 6, Op::kLessEqual},
    {">", 6, Op::kGreater},     {">=", 6, Op::kGreaterEqual}, {"<<", 7, Op::kShiftLeft},
    {">>", 7, Op::kShiftRight}, {"+", 8, Op::kPlus},         {"-", 8, Op::kMinus},
    {"*", 9, Op::kTimes},       {"/", 9, Op::kDivide},       {"%", 9, Op::kRemainder}};
constexpr std::pair<std::string_view, Op> kUnary[] = {
    {"-", Op::kNegate}, {"~", Op::kComplement}, {"!", Op::kNot}, {"+", Op::kUnaryPlus}};
constexpr std::pair<std::string_view, Op> kFunctions[] = {{"abs", Op::kAbs},
                                                          {"min", Op::kMin},
                                                          {"max", Op::kMax},
                                                          {"msb", Op::kMsb},
                                                          {"popcount", Op::kPopcount}};

// kBinary's entries by their first character (at most three share one, as '<', '<=' and
// '<<' do), so that the token after each operand, which every expression asks about, is
// matched against those alone.
constexpr auto kBinaryByFirst = [] {
  std::array<std::array<std::int8_t, 3>, 128> by_first{};
  for (auto& entries : by_first) entries.fill(-1);
  for (std::size_t i = 0; i < std::size(kBinary); ++i) {
    auto& entries = by_first[static_cast<unsigned char>(kBinary[i].text[0])];
    std::size_t free = 0;
    while (entries[free] >= 0) ++free;
    entries[free] = static_cast<std::int8_t>(i);
  }
  return by_first;
}();

// A binary operator's level and its operator, or level -1.
std::pair<int, Op> binary_operator(const Token& token) {
  if (token.kind != TokenKind::kOperator || token.text.empty()) return {-1, Op::kNone};
  const auto first = static_cast<unsigned char>(token.text[0]);
  if (first >= kBinaryByFirst.size()) return {-1, Op::kNone};
  for (const std::int8_t i : kBinaryByFirst[first]) {
    if (i < 0) break;
    const BinaryOperator& candidate = kBinary[static_cast<std::size_t>(i)];
    if (candidate.text == token.text) return {candidate.level, candidate.op};
  }
  return {-1, Op::kNone};
}

}  // namespace

Op LanguageReader::function_named(std::string_view word) {
  for (const auto& [name, op] : kFunctions)
    if (word == name) return op;
  return Op::kNone;
}

Node LanguageReader::operator_node_at(NodeKind kind, Op op, int a, int b, Place at) const {
  Node node;
  node.kind = kind;
  node.op = op;
  node.a = a;
  node.b = b;
  node.place = at;
  node.depth = static_cast<std::uint16_t>(1 + std::max(depth(a), depth(b)));
  return node;
}

int LanguageReader::add_node(Node node) {
  if (node.depth > kMaxDepth) {
    language_error(t_, node.place,
                   "the expression is nested too deeply (at most " + std::to_string(kMaxDepth) +
                       " levels, constants counted in)");
    throw ReadingStopped{};
  }
  // A number or a name has no operands to fold.
  const bool leaf = node.kind == NodeKind::kNumber || node.kind == NodeKind::kName;
  if (!leaf && fold(node)) return static_cast<int>(t_.nodes.size()) - 1;
  make_room(t_.nodes.size(), EntryBounds::kNodes, "expression nodes", node.place);
  t_.nodes.push_back(node);
  return static_cast<int>(t_.nodes.size()) - 1;
}

// An operator of numbers alone, which are the last nodes of the pool, as its number (in
// the place of the first of them); false where it has none (a division by zero is told
// where it is worked out, at its operator) or its operands are not all numbers.
bool LanguageReader::fold(Node& node) {
  Pool<Node>& nodes = t_.nodes;
  const int size = static_cast<int>(nodes.size());
  const auto number = [&](int i, int at) {
    return i == at && i >= 0 && nodes[static_cast<std::size_t>(i)].kind == NodeKind::kNumber;
  };
  const auto value = [&](int i) { return nodes[static_cast<std::size_t>(i)].value(); };
  const auto keep = [&](int first, std::int64_t v) {
    Node& kept = nodes[static_cast<std::size_t>(first)];
    kept.set_value(v);
    kept.depth = node.depth;
    nodes.resize(static_cast<std::size_t>(first) + 1);
    return true;
  };
  switch (node.kind) {
    case NodeKind::kUnary:
      if (!number(node.a, size - 1)) return false;
      return keep(node.a, apply_unary(node.op, value(node.a)));
    case NodeKind::kFunction:
      if (node.b < 0) {
        if (!number(node.a, size - 1)) return false;
        return keep(node.a, apply_unary(node.op, value(node.a)));
      }
      [[fallthrough]];
    case NodeKind::kBinary: {
      if (!number(node.a, size - 2) || !number(node.b, size - 1)) return false;
      const std::optional<std::int64_t> v = apply_binary(node.op, value(node.a), value(node.b));
      return v && keep(node.a, *v);
    }
    case NodeKind::kTernary:
      if (!number(node.a, size - 3) || !number(node.b, size - 2) || !number(size - 1, size - 1))
        return false;
      return keep(node.a, value(node.a) != 0 ? value(node.b) : value(size - 1));
    default:
      return false;
  }
}

// What the reader of tests borrows.
int LanguageReader::expression_at(const std::vector<Token>& tokens, std::size_t& at) {
  tokens_ = tokens;
  at_ = at;
  const int node = expression();
  at = at_;
  return node;
}

int LanguageReader::number_at(std::int64_t value, const Token& token) {
  return add_node(number_node(value, place(token)));
}

bool LanguageReader::free_name(const std::string& name) const {
  Token token;
  token.kind = TokenKind::kName;
  token.text = std::string_view(name);
  return !is_keyword(name) && function_named(name) == Op::kNone && !reserved_line_name(token) &&
         names_.find(name) < 0;
}

// A declared name is never a keyword, so the table is asked first.
int LanguageReader::lookup(const Token& token) {
  const int found = names_.find(token.text);
  if (found < 0) {
    if (is_keyword(token.text)) fail(token, "'" + token.text + "' is a keyword, not a name");
    if (reserved_line_name(token)) fail(token, "'" + token.text + "' is a line, not a field's name");
    fail(token, "unknown name '" + token.text + "'");
  }
  return found;
}

Node LanguageReader::name_node_at(Place at, int symbol) const {
  Node node;
  node.kind = NodeKind::kName;
  node.b = symbol;
  node.place = at;
  const Symbol& s = t_.symbols[static_cast<std::size_t>(symbol)];
  node.depth =
      static_cast<std::uint16_t>(1 + (s.kind == SymbolKind::kConstant ? depth(s.expression) : 0));
  return node;
}

int LanguageReader::expression(int nesting) {
  if (nesting > kMaxDepth) fail(peek(), "the expression is nested too deeply");
  const int condition = binary(0, nesting);
  if (!peek().is("?")) return condition;
  const Token& question = take();
  const int yes = expression(nesting + 1);
  expect(":", "':' of '?:'");
  const int no = expression(nesting + 1);  // the last node: the ternary's third operand
  Node node;
  node.kind = NodeKind::kTernary;
  node.a = condition;
  node.b = yes;
  node.place = place(question);
  node.depth =
      static_cast<std::uint16_t>(1 + std::max({depth(condition), depth(yes), depth(no)}));
  return add_node(node);
}

// Precedence climbing: the operators of `level` and tighter, each level left-associative.
int LanguageReader::binary(int level, int nesting) {
  int left = unary(nesting);
  for (;;) {
    const auto [found, op] = binary_operator(peek());
    if (found < level) return left;
    const Token& token = take();
    left = operator_node(NodeKind::kBinary, op, left, binary(found + 1, nesting), token);
  }
}

int LanguageReader::unary(int nesting) {
  if (peek().kind != TokenKind::kOperator) return primary(nesting);
  for (const auto& [text, op] : kUnary) {
    if (!peek().is(text)) continue;
    const Token& token = take();
    return operator_node(NodeKind::kUnary, op, unary(nesting + 1), -1, token);
  }
  return primary(nesting);
}

int LanguageReader::primary(int nesting) {
  if (nesting > kMaxDepth) fail(peek(), "the expression is nested too deeply");
  const Token& token = take();
  if (token.kind == TokenKind::kNumber) {
    if (token.pattern) fail(token, "a pattern (X digits) is only a condition's value");
    return add_node(number_node(static_cast<std::int64_t>(token.value), place(token)));
  }
  if (token.is("(")) {
    const int inner = expression(nesting + 1);
    expect(")", "')'");
    return inner;
  }
  if (token.kind != TokenKind::kName) fail(token, "expected a value, found " + shown(token));
  if (const Op function = function_named(token.text); function != Op::kNone) {
    const std::string name = token.text;
    expect("(", "'(' after " + name);
    const bool two = function == Op::kMin || function == Op::kMax;
    int left = expression(nesting + 1);
    if (!two) {
      expect(")", "')' (" + name + " takes one value)");
      return operator_node(NodeKind::kFunction, function, left, -1, token);
    }
    expect(",", "',' (" + name + " takes two values or more)");
    for (;;) {
      left = operator_node(NodeKind::kFunction, function, left, expression(nesting + 1), token);
      if (!peek().is(",")) break;
      take();
    }
    expect(")", "',' or ')'");
    return left;
  }
  const int symbol = lookup(token);
  const Symbol& s = t_.symbols[static_cast<std::size_t>(symbol)];
  if (s.kind == SymbolKind::kOutField)
    fail(token, "'" + token.text + "' is an out field: it has no value to use here");
  if (s.kind == SymbolKind::kList) {
    if (!peek().is("["))
      fail(token, "'" + token.text + "' is a list: write " + token.text + "[INDEX]");
    take();
    const int index = expression(nesting + 1);
    expect("]", "']'");
    Node node;
    node.kind = NodeKind::kIndex;
    node.b = symbol;
    node.a = index;
    node.place = place(token);
    node.depth = static_cast<std::uint16_t>(1 + std::max(depth(index), list_depth_[symbol]));
    return add_node(node);
  }
  if (peek().is("[")) fail(peek(), "'" + token.text + "' is not a list");
  return name_node(token, symbol);
}

}  // namespace stf
