// The rows of a table in the language (and `unused`'s conditions): conditions on fields
// and lines with their values, patterns, ranges and sets, a guard, and the assignments,
// each straight into the table's pools.
#include <string>

#include "table/language_reader.h"

namespace stf {

// A row's conditions, values and assignments go straight into the table's pools; those
// of a row given up on are taken back, so that the pools hold sound rows alone.
void LanguageReader::row() {
  const std::size_t conditions = t_.conditions.size(), values = t_.values.size();
  const std::size_t assignments_before = t_.assignments.size();
  try {
    Row row;
    row.place = place(peek());
    row.conditions = condition_list();
    expect(":", "':' after the row's conditions");
    row.first_assignment = assignments();
    row.assignment_count = static_cast<int>(t_.assignments.size()) - row.first_assignment;
    make_room(t_.rows.size(), EntryBounds::kRows, "rows", row.place);
    t_.rows.push_back(row);
  } catch (const ReadingStopped&) {
    t_.conditions.resize(conditions);
    t_.values.resize(values);
    t_.assignments.resize(assignments_before);
    throw;
  }
}

void LanguageReader::add_value(const ValueSpec& value) {
  make_room(t_.values.size(), EntryBounds::kValues, "values", value.place);
  t_.values.push_back(value);
}

Conditions LanguageReader::condition_list() {
  Conditions conditions;
  conditions.first = static_cast<int>(t_.conditions.size());
  conditions.place = place(peek());
  while (peek().kind != TokenKind::kEnd && !peek().is(":") &&
         !(peek().kind == TokenKind::kName && peek().text == "if")) {
    condition(conditions.count > 0 && t_.conditions.back().kind == Condition::Kind::kAll);
    ++conditions.count;
    if (peek().is(",")) take();
  }
  if (conditions.count == 0)
    fail(peek(), "expected a condition ('*' for every address), found " + shown(peek()));
  if (peek().kind == TokenKind::kName && peek().text == "if") {
    take();
    conditions.guard = expression();
  }
  return conditions;
}

// One condition, added to the pool after its values; `after_all` when the one before is
// `*` (which, taken alone, ends the list as far as other conditions go).
void LanguageReader::condition(bool after_all) {
  const Token& first = take();
  Condition condition;
  condition.place = place(first);
  condition.first_value = static_cast<int>(t_.values.size());
  const auto add = [&] {
    condition.value_count = static_cast<int>(t_.values.size()) - condition.first_value;
    make_room(t_.conditions.size(), EntryBounds::kConditions, "conditions", condition.place);
    t_.conditions.push_back(condition);
  };
  if (first.is("*")) {
    condition.kind = Condition::Kind::kAll;
    return add();
  }
  if (after_all) fail(first, "'*' stands alone: it already matches every address");
  const bool negated = first.is("!");
  const Token& name = negated ? take() : first;
  if (name.kind != TokenKind::kName) fail(name, "expected a condition, found " + shown(name));
  if (const int k = line_number(name, 'A'); k >= 0) {
    if (negated) fail(first, "write A" + std::to_string(k) + "=0, not !A" + std::to_string(k));
    if (k >= kLanguageAddressLines)
      fail(name, "address lines are A0 to A" + std::to_string(kLanguageAddressLines - 1) +
                     ", found " + name.text);
    expect("=", "'=' and 0 or 1 after " + name.text);
    const Token& bit = take();
    if (bit.kind != TokenKind::kNumber || bit.pattern || bit.value > 1)
      fail(bit, "a line's condition is 0 or 1, found " + shown(bit));
    condition.kind = Condition::Kind::kLine;
    condition.line = k;
    condition.bit = static_cast<std::int8_t>(bit.value);
    return add();
  }
  condition.kind = Condition::Kind::kField;
  condition.symbol = lookup(name);
  const Symbol& field = t_.symbols[static_cast<std::size_t>(condition.symbol)];
  if (field.kind == SymbolKind::kOutField)
    fail(name, "'" + name.text + "' is an out field: conditions test in fields");
  if (field.kind != SymbolKind::kInField)
    fail(name, "'" + name.text + "' is a constant, not a field");
  if (negated || !peek().is("=")) {
    if (field.width() != 1)
      fail(name, "'" + name.text + "' has " + std::to_string(field.width()) + " lines: write " +
                     name.text + "=VALUE (" + (negated ? "!" : "") +
                     "NAME alone is for a one-line field)");
    condition.bit = negated ? 0 : 1;
    return add();
  }
  take();  // '='
  if (peek().is("{")) {
    take();
    for (;;) {
      add_value(value_spec());
      if (!peek().is(",")) break;
      take();
    }
    expect("}", "',' or '}' in the set");
  } else {
    add_value(value_spec());
  }
  add();
}

// A value, a pattern or a range of a field condition.
ValueSpec LanguageReader::value_spec() {
  ValueSpec value;
  value.place = place(peek());
  if (peek().kind == TokenKind::kNumber && peek().pattern) {
    const Token& pattern = take();
    value.kind = ValueSpec::Kind::kPattern;
    value.care = pattern.care;
    value.ones = pattern.value;
    value.digits = static_cast<std::int16_t>(pattern.digits);
    return value;
  }
  value.low = bound(value.care);
  if (peek().is("..")) {
    take();
    value.kind = ValueSpec::Kind::kRange;
    value.high_column = peek().column;
    value.high = bound(value.ones);
  }
  return value;
}

// A number (into `number`, and -1) or a constant's node: what a condition's value and a
// range's bounds are.
int LanguageReader::bound(std::uint64_t& number) {
  const Token& token = take();
  if (token.kind == TokenKind::kNumber && !token.pattern) {
    number = token.value;
    return -1;
  }
  if (token.kind == TokenKind::kNumber) fail(token, "a pattern cannot be a range's bound");
  if (token.kind != TokenKind::kName)
    fail(token,
         "expected a number, a constant, a pattern, a range or a set, found " + shown(token));
  const int symbol = lookup(token);
  if (t_.symbols[static_cast<std::size_t>(symbol)].kind != SymbolKind::kConstant)
    fail(token,
         "'" + token.text + "' is not a constant: a condition's value is a number or a constant");
  return name_node(token, symbol);
}

// Assignments to the end of the line, added to the pool; where they start there.
int LanguageReader::assignments() {
  const std::size_t first = t_.assignments.size();
  while (peek().kind != TokenKind::kEnd) {
    const Token& name = take();
    Assignment assignment;
    assignment.place = place(name);
    assignment.symbol = field_named(name, SymbolKind::kOutField);
    for (std::size_t other = first; other < t_.assignments.size(); ++other)
      if (t_.assignments[other].symbol == assignment.symbol)
        fail(name, "'" + name.text + "' is assigned twice");
    if (peek().is("=")) {
      take();
      assignment.expression = expression();
    } else {
      if (t_.symbols[static_cast<std::size_t>(assignment.symbol)].width() != 1)
        fail(name,
             "'" + name.text + "' has " +
                 std::to_string(t_.symbols[static_cast<std::size_t>(assignment.symbol)].width()) +
                 " lines: write " + name.text + "=VALUE");
      assignment.expression = add_node(number_node(1, place(name)));
    }
    t_.assignments.push_back(assignment);
    if (peek().is(",")) take();
  }
  return static_cast<int>(first);
}

}  // namespace stf
