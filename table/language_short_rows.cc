// The shortcut of rows, ahead of the fast road (language_fast_rows): a row of the
// commonest shapes, conditions `NAME=V` and `NAME=V..V` of decimal numbers and constants,
// `NAME` and `!NAME`, and assignments `NAME` or `NAME=` numbers, fields and constants
// joined by binary operators, read in one pass over its characters into the table's
// pools, with the very entries the other roads make of it. Its names are remembered per
// place of the row, as a table's rows name the same fields at the same places, and its
// bounds are looked at once a row. At anything else it takes back what it added and
// leaves the line to the fast road, as that one leaves it to the general road: it never
// reports.
#include <algorithm>
#include <bit>
#include <cstdint>

#include "table/language_reader.h"

namespace stf {

using fast_road::binary_at;
using fast_road::BinaryAt;
using fast_road::digit;
using fast_road::letter;
using fast_road::name_char;

namespace {

// Every step stops at the character after the line (its line end, or the NUL of the text)
// as at any other that is not its own, so that none looks at where the line ends.

// 1 for a blank: a look-up a character, as most places of a row hold none.
constexpr std::array<std::uint8_t, 256> kBlanks = [] {
  std::array<std::uint8_t, 256> blanks{};
  blanks[' '] = blanks['\t'] = 1;
  return blanks;
}();

[[gnu::always_inline]] inline const char* skip_blanks(const char* p) {
  while (kBlanks[static_cast<unsigned char>(*p)]) ++p;
  return p;
}

[[gnu::always_inline]] inline unsigned digit_at(const char* p) {
  return static_cast<unsigned char>(*p) - unsigned{'0'};
}

// The decimal number at `p` into `value`, and its end: at most 18 digits, not run on into
// a name, as the fast road reads it at once; nullptr for any other word.
[[gnu::always_inline]] inline const char* decimal(const char* p, std::uint64_t& value) {
  unsigned d = digit_at(p);
  if (d > 9) return nullptr;
  const char* q = p;
  std::uint64_t v = d;
  while ((d = digit_at(++q)) <= 9) v = v * 10 + d;
  if (q - p > 18 || name_char(*q)) return nullptr;
  value = v;
  return q;
}

// Back to the sizes before a row, where the shortcut leaves it to the fast road: apart, as
// it is rare.
[[gnu::noinline]] void take_back(LanguageTable& t, std::size_t conditions, std::size_t values,
                                 std::size_t assignments, std::size_t nodes) {
  t.conditions.resize(conditions);
  t.values.resize(values);
  t.assignments.resize(assignments);
  t.nodes.resize(nodes);
}

// A place of the line `line` at column `column` (see Place: source, line, column from the
// low bits up, as both compilers lay bit-fields out here), in one store where packing the
// three fields took a dozen instructions a place.
constexpr int kLineShift = 12, kColumnShift = 38;
[[gnu::always_inline]] inline std::uint64_t line_bits(int source, std::int64_t line) {
  return static_cast<std::uint64_t>(source) | static_cast<std::uint64_t>(line) << kLineShift;
}
[[gnu::always_inline]] inline Place place_at(std::uint64_t line, std::ptrdiff_t column) {
  return std::bit_cast<Place>(line | static_cast<std::uint64_t>(column) << kColumnShift);
}

// The places of a row whose names are remembered (NameTable::take_name): its conditions',
// its assignments', the operands of an assignment's expression, and the constants of its
// conditions' values and bounds.
constexpr std::size_t kConditionNames = 0, kAssignmentNames = 8, kOperandNames = 12;
constexpr std::size_t kBoundNames = 16;
static_assert(kBoundNames + 8 <= NameTable::kPlaces);

}  // namespace

bool LanguageReader::short_row(std::string_view text) {
  LanguageTable& t = t_;  // a local: the stores into the pools cannot be taken to change it
  const std::size_t size = text.size();
  const char* const begin = text.data();
  const char* const end = begin + size;
  if (*end != '\n' && *end != '\r' && *end != '\0') return false;  // not a line of a source
  // Every entry takes a character of the line at least: a row this far from each bound
  // passes none, so that no entry needs a check of its own.
  if (size >= kMaxLineTokens || t.rows.size() >= EntryBounds::kRows ||
      t.conditions.size() + size > EntryBounds::kConditions ||
      t.values.size() + size > EntryBounds::kValues ||
      t.nodes.size() + size > EntryBounds::kNodes)
    return false;
  const char* p = skip_blanks(begin);
  if (!letter(*p) && *p != '!') return false;
  const std::uint64_t bits = line_bits(source_, line_);
  const Place line = place_at(bits, 0);
  const auto at = [bits, begin](const char* q) { return place_at(bits, q - begin + 1); };
  const std::size_t conditions = t.conditions.size(), values = t.values.size();
  const std::size_t assignments = t.assignments.size(), nodes = t.nodes.size();
  // An entry goes into its pool once it is whole (a value before its condition, nodes
  // before their value or assignment): any pool may have grown.
  const auto give_up = [&t, conditions, values, assignments, nodes] {
    if (t.conditions.size() != conditions || t.values.size() != values ||
        t.assignments.size() != assignments || t.nodes.size() != nodes)
      take_back(t, conditions, values, assignments, nodes);
    return false;
  };
  const Place first = at(p);
  int count = 0, value_count = 0;
  for (;;) {
    // The condition's field first: a line that is no row of this kind (a declaration, a
    // row of another) is most often told by its first word, before anything is added.
    const char* const start = p;
    const bool negated = *p == '!';
    if (negated) {
      if (*++p == '=') return give_up();  // '!='
      p = skip_blanks(p);
      if (!letter(*p)) return give_up();
    }
    const int symbol = names_.take_name(kConditionNames + (static_cast<std::size_t>(count) & 7), p);
    if (symbol < 0) return give_up();
    const Symbol& field = t.symbols[static_cast<std::size_t>(symbol)];
    if (field.kind != SymbolKind::kInField) return give_up();
    Condition condition;
    condition.place = at(start);
    condition.first_value = static_cast<int>(values) + value_count;
    condition.kind = Condition::Kind::kField;
    condition.symbol = symbol;
    ++count;
    p = skip_blanks(p);
    if (negated || *p != '=' || p[1] == '=') {
      if (field.high != field.low) return give_up();
      condition.bit = negated ? 0 : 1;
    } else {
      p = skip_blanks(p + 1);
      ValueSpec value;
      ++value_count;
      value.place = at(p);
      const std::size_t names = kBoundNames + 2 * (static_cast<std::size_t>(count - 1) & 3);
      p = letter(*p) ? short_constant(p, value.place, names, value.low) : decimal(p, value.care);
      if (!p) return give_up();
      p = skip_blanks(p);
      if (p[0] == '.' && p[1] == '.') {
        p = skip_blanks(p + 2);
        value.kind = ValueSpec::Kind::kRange;
        value.high_column = static_cast<std::int32_t>(p - begin + 1);
        p = letter(*p) ? short_constant(p, at(p), names + 1, value.high) : decimal(p, value.ones);
        if (!p) return give_up();
        p = skip_blanks(p);
      }
      t.values.push_back(value);
      condition.value_count = 1;
    }
    t.conditions.push_back(condition);
    if (*p == ',') p = skip_blanks(p + 1);
    if (*p == ':') break;
    if (!letter(*p) && *p != '!') return give_up();
  }
  ++p;  // ':'
  int assigned = 0;
  for (;;) {
    p = skip_blanks(p);
    if (p == end || *p == '#') break;
    if (!letter(*p)) return give_up();
    const Place place = at(p);
    const int symbol = names_.take_name(kAssignmentNames + (static_cast<std::size_t>(assigned) & 3), p);
    if (symbol < 0) return give_up();
    const Symbol& field = t.symbols[static_cast<std::size_t>(symbol)];
    if (field.kind != SymbolKind::kOutField) return give_up();
    for (int other = 0; other < assigned; ++other)
      if (t.assignments[assignments + static_cast<std::size_t>(other)].symbol == symbol)
        return give_up();
    p = skip_blanks(p);
    int expression = -1;
    if (*p == '=' && p[1] != '=') {
      if (!(p = short_expression(p + 1, begin, line, expression))) return give_up();
    } else {
      if (field.high != field.low) return give_up();
      expression = static_cast<int>(t.nodes.size());
      t.nodes.push_back(number_node(1, place));
    }
    t.assignments.push_back({symbol, expression, place});
    ++assigned;
    p = skip_blanks(p);
    if (*p == ',') ++p;
  }
  Row row;
  row.place = first;
  row.conditions.place = first;
  row.conditions.first = static_cast<int>(conditions);
  row.conditions.count = count;
  row.first_assignment = static_cast<int>(assignments);
  row.assignment_count = assigned;
  t.rows.push_back(row);
  return true;
}

// A constant as a condition's value or a range's bound at `p`, placed at `at`: its node
// into `node` (its name remembered at place `names`), and its end; nullptr for any other
// name.
const char* LanguageReader::short_constant(const char* p, Place at, std::size_t names,
                                           int& node) {
  const int symbol = names_.take_name(names, p);
  if (symbol < 0 || t_.symbols[static_cast<std::size_t>(symbol)].kind != SymbolKind::kConstant)
    return nullptr;
  const Node made = name_node_at(at, symbol);
  if (made.depth > kMaxExpressionDepth) return nullptr;
  node = static_cast<int>(t_.nodes.size());
  t_.nodes.push_back(made);
  return p;
}

// Numbers, fields and constants joined by binary operators, from `p` to the first
// character that cannot go on with them; its end, its node into `node`, or nullptr for
// anything else. The operators wait on a stack until one of a looser level comes (the
// stack's levels rise, so it holds ten at most), which makes the nodes in the order, and
// folded as, the precedence climbing of the other roads makes them.
const char* LanguageReader::short_expression(const char* p, const char* begin, Place line,
                                             int& node) {
  LanguageTable& t = t_;
  struct Operand {  // what a node made so far is, so that its operator needs no look at it
    int node;
    int depth;
    bool number;
  };
  struct Waiting {
    int level;
    Op op;
    std::int32_t column;
  };
  std::array<Operand, 12> operands;
  std::array<Waiting, 11> waiting;
  std::size_t held = 0, pending = 0;
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(line);
  int top = static_cast<int>(t.nodes.size());  // the pool's size
  for (std::size_t k = 0;; ++k) {
    p = skip_blanks(p);
    const Place at = place_at(bits, p - begin + 1);
    if (digit(*p)) {
      std::uint64_t value = 0;
      if (!(p = decimal(p, value))) return nullptr;
      operands[held++] = {top++, 1, true};
      t.nodes.push_back(number_node(static_cast<std::int64_t>(value), at));
    } else if (letter(*p)) {
      const int symbol = names_.take_name(kOperandNames + (k & 3), p);
      if (symbol < 0) return nullptr;
      const SymbolKind kind = t.symbols[static_cast<std::size_t>(symbol)].kind;
      if (kind != SymbolKind::kInField && kind != SymbolKind::kConstant) return nullptr;
      const Node made = name_node_at(at, symbol);
      if (made.depth > kMaxExpressionDepth) return nullptr;
      operands[held++] = {top++, made.depth, false};
      t.nodes.push_back(made);
      p = skip_blanks(p);
      if (*p == '[') return nullptr;
    } else {
      return nullptr;
    }
    p = skip_blanks(p);
    const BinaryAt found = binary_at(p);
    while (pending > 0 && waiting[pending - 1].level >= found.level) {
      const Waiting& op = waiting[--pending];
      const Operand b = operands[--held];
      Operand& a = operands[held - 1];
      Node made;
      made.kind = NodeKind::kBinary;
      made.op = op.op;
      made.a = a.node;
      made.b = b.node;
      made.place = place_at(bits, op.column);
      const int depth = 1 + std::max(a.depth, b.depth);
      if (depth > kMaxExpressionDepth) return nullptr;
      made.depth = static_cast<std::uint16_t>(depth);
      if (a.number && b.number) {
        a.node = add_node(made);  // folded, as the other roads fold it
        top = static_cast<int>(t.nodes.size());
        a.number = t.nodes[static_cast<std::size_t>(a.node)].kind == NodeKind::kNumber;
      } else {
        a.node = top++;
        a.number = false;
        t.nodes.push_back(made);
      }
      a.depth = depth;
    }
    if (found.level < 0) break;
    waiting[pending++] = {found.level, found.op, static_cast<std::int32_t>(p - begin + 1)};
    p += found.length;
  }
  if (*p == '?') return nullptr;
  node = operands[0].node;
  return p;
}

}  // namespace stf
