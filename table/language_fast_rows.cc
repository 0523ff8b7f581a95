// The fast road of rows: a row of the usual shape (conditions `field=V` of numbers,
// constants, ranges, patterns and sets of them, `NAME`, `!NAME`, `*`, a guard; assignments
// `field=EXPR` or `NAME`; blanks, commas, a comment), and a constant or a list (`let`),
// read straight from its characters into the table's pools, with the very entries the
// general road makes of it (the expressions in language_fast_expressions). At the first
// character it does not expect, or anything the general road would report, it takes back
// what it added and leaves the line to the general road, which tells every problem as it
// always has: the fast road never reports.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "table/bits.h"
#include "table/language_reader.h"

namespace stf {

using fast_road::digit;
using fast_road::kOff;
using fast_road::letter;
using fast_road::name_char;

// A name as the lexer cuts it, or empty where none starts here.
std::string_view LanguageReader::fast_name() {
  const std::string_view line = fast_;
  const std::size_t from = fast_at_;
  if (from >= line.size() || !letter(line[from])) return {};
  std::size_t end = from + 1;
  while (end < line.size() && name_char(line[end])) ++end;
  fast_at_ = end;
  return line.substr(from, end - from);
}

bool LanguageReader::fast_line(std::string_view text) {
  // A line that could pass the tokens of a line is the general road's, which refuses it.
  if (text.size() >= kMaxLineTokens) return false;
  fast_ = text;
  fast_at_ = 0;
  skip_fast_blanks();
  if (fast_end()) return true;  // blank or a comment: nothing to read
  const std::size_t conditions = t_.conditions.size(), values = t_.values.size();
  const std::size_t assignments = t_.assignments.size(), nodes = t_.nodes.size();
  try {
    if (fast_keyword("let")) {
      if (fast_constant()) return true;
    } else {
      Row row;
      row.place = fast_place();
      if (fast_conditions(row.conditions) && fast_assignments(row.first_assignment)) {
        row.assignment_count = static_cast<int>(t_.assignments.size()) - row.first_assignment;
        if (t_.rows.size() < EntryBounds::kRows) {
          t_.rows.push_back(row);
          return true;
        }
      }
    }
  } catch (const ReadingStopped&) {
    // Past a bound (or anything else refused on the way): the general road tells it, and
    // the fast road never reports. Its error goes with the line.
    t_.diagnostics.pop_back();
    --t_.errors;
    full_ = false;
  }
  t_.conditions.resize(conditions);
  t_.values.resize(values);
  t_.assignments.resize(assignments);
  t_.nodes.resize(nodes);
  return false;
}

// Whether the keyword `word` starts here (passed if so).
bool LanguageReader::fast_keyword(std::string_view word) {
  if (fast_.substr(fast_at_, word.size()) != word) return false;
  const std::size_t end = fast_at_ + word.size();
  if (end < fast_.size() && name_char(fast_[end])) return false;
  fast_at_ = end;
  return true;
}

// `let NAME = EXPR` or `let NAME = [EXPR, …]` after its keyword, declared as the general
// road declares it (a long list's line costs no tokens either).
bool LanguageReader::fast_constant() {
  skip_fast_blanks();
  const Place at = fast_place();
  const std::string_view name = fast_name();
  if (name.empty() || is_keyword(name) || function_named(name) != Op::kNone ||
      names_.find(name) >= 0)
    return false;
  Token token;
  token.kind = TokenKind::kName;
  token.text = name;
  if (reserved_line_name(token)) return false;
  skip_fast_blanks();
  if (!fast_single_equals()) return false;
  ++fast_at_;
  skip_fast_blanks();
  if (!fast_is('[')) {
    const int value = fast_expression(0);
    if (value == kOff || (skip_fast_blanks(), !fast_end())) return false;
    const int symbol = add_symbol(name, SymbolKind::kConstant, at);
    t_.symbols[static_cast<std::size_t>(symbol)].expression = value;
    return true;
  }
  ++fast_at_;
  std::vector<int> elements;
  int deepest = 0;
  skip_fast_blanks();
  if (!fast_is(']')) {
    for (;;) {
      const int element = fast_expression(0);
      if (element == kOff) return false;
      elements.push_back(element);
      deepest = std::max(deepest, depth(element));
      skip_fast_blanks();
      if (!fast_is(',')) break;
      ++fast_at_;
    }
  }
  if (!fast_is(']')) return false;
  ++fast_at_;
  skip_fast_blanks();
  if (!fast_end()) return false;
  const int symbol = add_symbol(name, SymbolKind::kList, at);
  t_.symbols[static_cast<std::size_t>(symbol)].elements = std::move(elements);
  list_depth_[symbol] = deepest;
  return true;
}

// The conditions to the row's ':', which is passed.
bool LanguageReader::fast_conditions(Conditions& conditions) {
  conditions.first = static_cast<int>(t_.conditions.size());
  conditions.place = fast_place();
  for (;;) {
    skip_fast_blanks();
    if (fast_end()) return false;
    if (fast_[fast_at_] == ':') break;
    if (fast_is('i') && fast_is('f', 1) &&
        (fast_at_ + 2 == fast_.size() || !name_char(fast_[fast_at_ + 2]))) {
      fast_at_ += 2;  // a guard without conditions is refused below
      conditions.guard = fast_expression(0);
      if (conditions.guard == kOff || (skip_fast_blanks(), !fast_is(':'))) return false;
      break;
    }
    if (!fast_condition(conditions)) return false;
    ++conditions.count;
    skip_fast_blanks();
    if (fast_is(',')) ++fast_at_;
  }
  ++fast_at_;
  return conditions.count > 0;
}

bool LanguageReader::fast_condition(Conditions& conditions) {
  Condition condition;
  condition.place = fast_place();
  condition.first_value = static_cast<int>(t_.values.size());
  const char first = fast_[fast_at_];
  if (first == '*') {
    ++fast_at_;
    condition.kind = Condition::Kind::kAll;
    if (t_.conditions.size() >= EntryBounds::kConditions) return false;
    t_.conditions.push_back(condition);
    return true;
  }
  if (conditions.count > 0 && t_.conditions.back().kind == Condition::Kind::kAll) return false;
  const bool negated = first == '!';
  if (negated) {
    ++fast_at_;
    if (fast_at_ < fast_.size() && fast_[fast_at_] == '=') return false;  // '!='
    skip_fast_blanks();
  }
  const std::string_view name = fast_name();
  if (name.empty()) return false;
  // A name found is declared: never a keyword, a function or a line (nor `if`).
  const int symbol = names_.find(name);
  if (symbol < 0) return false;
  const Symbol& field = t_.symbols[static_cast<std::size_t>(symbol)];
  if (field.kind != SymbolKind::kInField) return false;
  condition.kind = Condition::Kind::kField;
  condition.symbol = symbol;
  skip_fast_blanks();
  if (negated || !fast_single_equals()) {
    if (field.width() != 1) return false;
    condition.bit = negated ? 0 : 1;
    if (t_.conditions.size() >= EntryBounds::kConditions) return false;
    t_.conditions.push_back(condition);
    return true;
  }
  ++fast_at_;
  skip_fast_blanks();
  if (fast_is('{')) {
    ++fast_at_;
    for (;;) {
      skip_fast_blanks();
      if (!fast_value()) return false;
      skip_fast_blanks();
      if (!fast_is(',')) break;
      ++fast_at_;
    }
    if (!fast_is('}')) return false;
    ++fast_at_;
  } else if (!fast_value()) {
    return false;
  }
  condition.value_count = static_cast<int>(t_.values.size()) - condition.first_value;
  if (t_.conditions.size() >= EntryBounds::kConditions) return false;
    t_.conditions.push_back(condition);
  return true;
}

// A value of a field condition: a number, a pattern, a constant, or a range of numbers
// and constants.
bool LanguageReader::fast_value() {
  ValueSpec value;
  bool pattern = false;
  int digits = 0;
  std::uint64_t number = 0;
  if (!fast_bound(number, value.low, value.place, pattern, value.care, digits)) return false;
  if (pattern) {
    value.kind = ValueSpec::Kind::kPattern;
    value.ones = number;
    value.digits = static_cast<std::int16_t>(digits);
    if (t_.values.size() >= EntryBounds::kValues) return false;
    t_.values.push_back(value);
    return true;
  }
  if (value.low < 0) value.care = number;
  skip_fast_blanks();
  if (fast_is('.') && fast_is('.', 1)) {
    fast_at_ += 2;
    skip_fast_blanks();
    value.kind = ValueSpec::Kind::kRange;
    Place high;
    std::uint64_t care = 0;
    if (!fast_bound(value.ones, value.high, high, pattern, care, digits) || pattern) return false;
    value.high_column = high.column;
  }
  if (t_.values.size() >= EntryBounds::kValues) return false;
    t_.values.push_back(value);
  return true;
}

// A number (into `number`, `node` left as it is) or a constant's node (into `node`): what a
// condition's value and a range's bounds are; where it starts into `at`.
bool LanguageReader::fast_bound(std::uint64_t& number, int& node, Place& at, bool& pattern,
                                std::uint64_t& care, int& digits) {
  if (fast_at_ < fast_.size() && digit(fast_[fast_at_]))
    return fast_number(number, at, pattern, care, digits);
  at = fast_place();
  const std::string_view name = fast_name();
  if (name.empty()) return false;
  const int symbol = names_.find(name);
  if (symbol < 0 || t_.symbols[static_cast<std::size_t>(symbol)].kind != SymbolKind::kConstant)
    return false;
  const Node made = name_node_at(at, symbol);
  if (made.depth > kMaxExpressionDepth) return false;
  node = add_node(made);
  pattern = false;
  return true;
}

// A number as the lexer reads it (decimal, 0x… or 0b…, a pattern with X digits), where it
// starts; false for any other word or one the lexer would refuse.
bool LanguageReader::fast_number(std::uint64_t& value, Place& at, bool& pattern,
                                 std::uint64_t& care, int& digits) {
  at = fast_place();
  // Locals, not the members and the outputs, which a store might alias: the loop is short.
  const std::string_view line = fast_;
  const std::size_t from = fast_at_;
  if (from >= line.size() || !digit(line[from])) return false;
  pattern = false;
  care = ~std::uint64_t{0};
  // The usual short decimal at once.
  std::uint64_t decimal = 0;
  std::size_t end = from;
  const std::size_t last = std::min(line.size(), from + 19);
  while (end < last && digit(line[end]))
    decimal = decimal * 10 + static_cast<std::uint64_t>(line[end++] - '0');
  if (end - from <= 18 && (end == line.size() || !name_char(line[end]))) {
    value = decimal;
    fast_at_ = end;
    return true;
  }
  return fast_radix_number(from, value, pattern, care, digits);
}

// A 0b or 0x word from `from` (a longer decimal, or one with letters, is the lexer's to
// read).
bool LanguageReader::fast_radix_number(std::size_t from, std::uint64_t& value, bool& pattern,
                                       std::uint64_t& care, int& digits) {
  std::size_t end = from;
  value = 0;
  while (end < fast_.size() && name_char(fast_[end])) ++end;
  const std::string_view word = fast_.substr(from, end - from);
  if (word.size() > 2 && word[0] == '0' && word[1] == 'b') {
    if (word.size() - 2 > 64) return false;
    care = 0;
    for (const char c : word.substr(2)) {
      if (c != '0' && c != '1' && c != 'X') return false;
      care = care << 1 | (c != 'X');
      value = value << 1 | (c == '1');
      pattern |= c == 'X';
    }
    digits = static_cast<int>(word.size() - 2);
  } else if (word.size() > 2 && word[0] == '0' && word[1] == 'x') {
    const std::optional<std::uint64_t> read = parse_digits(word.substr(2), 16);
    if (!read || *read > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      return false;
    value = *read;
  } else {
    return false;
  }
  fast_at_ = end;
  return true;
}

// The assignments to the end of the line; where they start in the pool into `first`.
bool LanguageReader::fast_assignments(int& first) {
  const std::size_t from = t_.assignments.size();
  first = static_cast<int>(from);
  for (;;) {
    skip_fast_blanks();
    if (fast_end()) return true;
    Assignment assignment;
    assignment.place = fast_place();
    const std::string_view name = fast_name();
    if (name.empty()) return false;
    assignment.symbol = names_.find(name);
    if (assignment.symbol < 0) return false;
    const Symbol& field = t_.symbols[static_cast<std::size_t>(assignment.symbol)];
    if (field.kind != SymbolKind::kOutField) return false;
    for (std::size_t other = from; other < t_.assignments.size(); ++other)
      if (t_.assignments[other].symbol == assignment.symbol) return false;
    skip_fast_blanks();
    if (fast_single_equals()) {
      ++fast_at_;
      assignment.expression = fast_expression(0);
      if (assignment.expression == kOff) return false;
    } else {
      if (field.width() != 1) return false;
      assignment.expression = add_node(number_node(1, assignment.place));
    }
    t_.assignments.push_back(assignment);
    skip_fast_blanks();
    if (fast_is(',')) ++fast_at_;
  }
}

}  // namespace stf
