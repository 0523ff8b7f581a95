/*
 * Turns lexed lines into a table's tests: steps, resets and nested `repeat` and `for` blocks, kept
 * as trees of items. A line comes to read(), which handles `test` and `end` itself and passes the
 * rest to item(), again and again until the line is used up; item() gets its field lists from
 * fields(). Open blocks wait on the stack `open_`, and close_block() moves each into the list
 * around it. Loop names are bound only while their block is open, so each way a block leaves the
 * stack also unbinds its name. finish() or end_of_source() ends the test.
 */
#include "table/language_tests.h"

#include <utility>

namespace stf {
namespace {

// `->` is lexed as '-' and '>': written together they are one token here, which no
// expression continues with, so that an input's expression ends before it.
std::vector<Token> with_arrows(const std::vector<Token>& tokens) {
  std::vector<Token> out;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    // The columns must touch: in `a=1->q=1` the '-' is in column 4 and the '>' in column 5, so
    // they join, while `- >` stays two tokens.
    if (tokens[i].is("-") && i + 1 < tokens.size() && tokens[i + 1].is(">") &&
        tokens[i + 1].column == tokens[i].column + 1) {
      Token arrow = tokens[i];
      arrow.text = "->";
      arrow.length = 2;
      out.push_back(std::move(arrow));
      ++i;
      continue;
    }
    out.push_back(tokens[i]);
  }
  return out;
}

// The kind is tested as well as the text, so that a quoted "test" or "end" is not taken for the
// keyword.
bool is_word(const Token& token, std::string_view word) {
  return token.kind == TokenKind::kName && token.text == word;
}

}  // namespace

TestReader::TestReader(LanguageTable& table, StepsText kind, std::string name)
    : t_(table), kind_(kind) {
  // A file of steps has no `test` line, so its one test is open from the start. Its place is in
  // the last source of the table, which must therefore be added before the reader is made.
  if (kind_ == StepsText::kSteps) {
    in_test_ = true;
    test_.name = std::move(name);
    test_.place = {static_cast<int>(table.sources.size()) - 1, 1, 0};
  }
}

// Inside a test every line belongs to it, whatever its tokens; outside, only a line starting with
// `test "NAME"` does.
bool TestReader::takes(const std::vector<Token>& tokens) const {
  if (in_test_) return true;
  return tokens.size() >= 2 && is_word(tokens[0], "test") && tokens[1].kind == TokenKind::kString;
}

// The list new items go to: the innermost open block's body, or the test's own list. Ask again
// after `open_` changes, as the reference may then point to a block that has moved or gone.
std::vector<TestItem>& TestReader::items() {
  return open_.empty() ? test_.items : open_.back().item.body;
}

// The tokens must close with a kEnd token, since they are looked at ahead without a size check.
// Outside a test, pass only lines takes() accepts: others would be read as items of a test that
// was never opened.
void TestReader::read(TestParsing& parsing, const std::vector<Token>& lexed, int source,
                      std::int64_t line) {
  source_ = source;
  line_ = line;
  const std::vector<Token> tokens = with_arrows(lexed);
  std::size_t at = 0;
  if (tokens[0].kind == TokenKind::kEnd) return;
  // A file of steps comes in here too, although its test is open, so that a `test` line in it gets
  // its own message.
  if (!in_test_ || kind_ == StepsText::kSteps) {
    if (is_word(tokens[0], "test") && tokens.size() >= 2 && tokens[1].kind == TokenKind::kString) {
      if (kind_ == StepsText::kSteps)
        parsing.fail(tokens[0], "a file of steps holds steps alone, without 'test' and 'end'");
      if (tokens[2].kind != TokenKind::kEnd)
        parsing.fail(tokens[2], "expected the end of the line after the test's name, found " +
                                    shown(tokens[2]));
      // A second test of one name is told, and read all the same, up to its `end`.
      for (const TableTest& other : t_.tests)
        if (other.name == tokens[1].text) {
          language_error(t_, place(tokens[1]),
                         "a test named \"" + tokens[1].text + "\" is written before");
          language_note(t_, other.place, "the first is here");
          break;
        }
      in_test_ = true;
      test_ = {};
      test_.name = tokens[1].text;
      test_.place = place(tokens[0]);
      return;
    }
  }
  if (kind_ == StepsText::kTests && is_word(tokens[0], "test") && tokens.size() >= 2 &&
      tokens[1].kind == TokenKind::kString)
    parsing.fail(tokens[0], "a test inside a test: end \"" + test_.name + "\" first");
  // With '=' after it, `end` is a field of that name: `end=1 -> q=0` is a step.
  if (kind_ == StepsText::kTests && is_word(tokens[0], "end") && !tokens[1].is("=")) {
    if (tokens[1].kind != TokenKind::kEnd)
      parsing.fail(tokens[1],
                   "expected the end of the line after 'end', found " + shown(tokens[1]));
    finish(parsing, place(tokens[0]));
    return;
  }
  // A failed line drops the blocks it opened, so that the error is told once.
  const std::size_t depth = open_.size();
  try {
    while (tokens[at].kind != TokenKind::kEnd) item(parsing, tokens, at);
  } catch (...) {
    // With one block open before the line and two opened by it, the stack goes from three back to
    // one. Names are unbound before the pop, which destroys the only copy of them here. Steps the
    // line completed outside those blocks stay in the test.
    while (open_.size() > depth) {
      if (!open_.back().variable.empty()) parsing.unbind(open_.back().variable);
      open_.pop_back();
    }
    throw;
  }
}

// Reads one item from `at` and leaves `at` just past it, so a line may hold several. A block's
// header and its '}' are separate calls, which lets a block span lines.
void TestReader::item(TestParsing& parsing, const std::vector<Token>& tokens, std::size_t& at) {
  const Token& first = tokens[at];
  if (first.is("}")) {
    // close_block() takes the top of the stack unchecked, so an empty stack has to be refused
    // here.
    if (open_.empty()) parsing.fail(first, "'}' closes no block");
    ++at;
    close_block(parsing);
    return;
  }
  // A keyword followed by '=' is a field instead: `reset=1` starts a step.
  const bool keyword = first.kind == TokenKind::kName && !tokens[at + 1].is("=");
  if (keyword && first.text == "reset") {
    ++at;
    TestItem reset;
    reset.kind = TestItem::Kind::kReset;
    reset.place = place(first);
    reset.sets = fields(parsing, tokens, at, SymbolKind::kInField);
    // fields() stops an input list at the line's end, '}' or '->', so this refuses '->'. A reset
    // takes all the inputs up to there: in `reset a=0 b=1 -> q=1`, `b` is the reset's and the
    // arrow is the error.
    if (tokens[at].kind != TokenKind::kEnd && !tokens[at].is("}"))
      parsing.fail(tokens[at], "expected an in field to reset, found " + shown(tokens[at]));
    count_item(parsing, first);
    items().push_back(std::move(reset));
    return;
  }
  if (keyword && (first.text == "repeat" || first.text == "for")) {
    ++at;
    if (static_cast<int>(open_.size()) >= kMaxTestNesting)
      parsing.fail(first, "blocks nest deeper than " + std::to_string(kMaxTestNesting));
    // Built aside and pushed only once its '{' is seen, so a header that fails leaves no half-made
    // block on the stack.
    Open block;
    block.item.place = place(first);
    if (first.text == "repeat") {
      block.item.kind = TestItem::Kind::kRepeat;
      block.item.count = parsing.expression_at(tokens, at);
    } else {
      block.item.kind = TestItem::Kind::kFor;
      const Token& name = tokens[at];
      if (name.kind != TokenKind::kName)
        parsing.fail(name, "expected the loop's name after 'for', found " + shown(name));
      if (!parsing.free_name(name.text))
        parsing.fail(name, "'" + name.text + "' is in use: a loop's name is a new one");
      ++at;
      if (!is_word(tokens[at], "in"))
        parsing.fail(tokens[at],
                     "expected 'in LO..HI' after the loop's name, found " + shown(tokens[at]));
      ++at;
      block.item.count = parsing.expression_at(tokens, at);
      if (!tokens[at].is(".."))
        parsing.fail(tokens[at],
                     "expected '..' between the loop's bounds, found " + shown(tokens[at]));
      ++at;
      block.item.last = parsing.expression_at(tokens, at);
      // The loop's name is a constant of its own; running the loop sets its number.
      const int number = parsing.number_at(0, name);
      Symbol variable;
      variable.name = name.text;
      variable.kind = SymbolKind::kConstant;
      variable.place = place(name);
      variable.expression = number;
      t_.symbols.push_back(std::move(variable));
      block.item.variable = static_cast<int>(t_.symbols.size()) - 1;
      block.variable = name.text;
    }
    if (!tokens[at].is("{"))
      parsing.fail(tokens[at], "expected '{' to open the block, found " + shown(tokens[at]));
    ++at;
    count_item(parsing, first);
    // Bound after both bounds are read, so the name covers the body and not its own bounds. The
    // push must follow at once: read() unbinds only the names of blocks it finds on the stack.
    if (!block.variable.empty()) parsing.bind(block.variable, block.item.variable);
    open_.push_back(std::move(block));
    return;
  }
  TestItem step;
  step.kind = TestItem::Kind::kStep;
  step.place = place(first);
  step.sets = fields(parsing, tokens, at, SymbolKind::kInField);
  if (tokens[at].is("->")) {
    ++at;
    step.checks = fields(parsing, tokens, at, SymbolKind::kOutField);
  }
  const Token& next = tokens[at];
  if (step.sets.empty() && step.checks.empty() && !first.is("->"))
    parsing.fail(first, "expected a step (inputs, then '->' and the outputs expected), found " +
                            shown(first));
  // In `a=1 -> q=1 a=0 -> q=0` the checks stop at the second `a`, and the next call reads it as a
  // new step. A step may also lack inputs (`-> q=1`) or checks (`a=1`).
  if (!step.checks.empty() || first.is("->")) {
    // A step ends where the next one's first input begins.
  } else if (next.kind != TokenKind::kEnd && !next.is("}")) {
    parsing.fail(next, "expected '->' and the outputs expected, found " + shown(next));
  }
  count_item(parsing, first);
  items().push_back(std::move(step));
}

// Reads fields of one kind and leaves `at` on the token that ended the list. Outputs also end at
// an in field or a block or reset keyword, but only after a first output: right after '->' an in
// field is an error.
std::vector<StepField> TestReader::fields(TestParsing& parsing, const std::vector<Token>& tokens,
                                          std::size_t& at, SymbolKind kind) {
  std::vector<StepField> all;
  for (;;) {
    const Token& first = tokens[at];
    if (first.kind == TokenKind::kEnd || first.is("}") || first.is("->")) return all;
    const bool negated = first.is("!");
    const Token& name = tokens[at + (negated ? 1 : 0)];
    if (name.kind != TokenKind::kName)
      parsing.fail(name, std::string("expected ") +
                             (kind == SymbolKind::kInField ? "an in field" : "an out field") +
                             ", found " + shown(name));
    // `at` has not moved yet, so the next item starts on this very token.
    if (kind == SymbolKind::kOutField && !all.empty() &&
        (name.text == "reset" || name.text == "repeat" || name.text == "for"))
      return all;
    const int symbol = parsing.symbol_of(name);
    const Symbol& s = t_.symbols[static_cast<std::size_t>(symbol)];
    // After the outputs an in field begins the next step on the line.
    if (kind == SymbolKind::kOutField && s.kind == SymbolKind::kInField && !all.empty()) return all;
    if (s.kind != kind)
      parsing.fail(name,
                   "'" + name.text + "' is not an " +
                       (kind == SymbolKind::kInField ? "in field: a step sets in fields"
                                                     : "out field: a step checks out fields"));
    at += negated ? 2 : 1;
    StepField field;
    field.symbol = symbol;
    field.place = place(name);
    for (const StepField& other : all)
      if (other.symbol == symbol) parsing.fail(name, "'" + name.text + "' is given twice");
    // `!NAME` takes no value: in `!q=1` the '=' is left over, and the next pass refuses it as not
    // a name.
    if (!negated && tokens[at].is("=")) {
      ++at;
      field.expression = parsing.expression_at(tokens, at);
    } else {
      if (s.width() != 1)
        parsing.fail(name, "'" + name.text + "' has " + std::to_string(s.width()) +
                               " lines: write " + name.text + "=VALUE");
      field.expression = parsing.number_at(negated ? 0 : 1, name);
    }
    all.push_back(field);
    // Commas are optional: `a=1, b=0` and `a=1 b=0` read alike.
    if (tokens[at].is(",")) ++at;
  }
}

// A table's tests hold EntryBounds::kSteps items at most (a file of steps alone is bounded
// by its bytes).
void TestReader::count_item(TestParsing& parsing, const Token& first) {
  if (kind_ != StepsText::kTests) return;
  // Blocks and resets count as one item each, and repetitions count for nothing: `repeat 1000 {
  // a=1 -> q=1 }` adds 2.
  if (items_ >= EntryBounds::kSteps)
    parsing.refuse_past(first, "the table's tests hold more than " + std::to_string(EntryBounds::kSteps) +
                            " steps");
  ++items_;
}

void TestReader::close_block(TestParsing& parsing) {
  // Taken off the stack first, so that items() below names the list around the block and not the
  // block's own body.
  Open block = std::move(open_.back());
  open_.pop_back();
  if (!block.variable.empty()) parsing.unbind(block.variable);
  items().push_back(std::move(block.item));
}

// Blocks still open are dropped with their contents and told as one error, at the innermost; the
// test is kept with its other items.
void TestReader::finish(TestParsing& parsing, Place at) {
  if (!open_.empty()) {
    const Place opened = open_.back().item.place;
    while (!open_.empty()) {
      if (!open_.back().variable.empty()) parsing.unbind(open_.back().variable);
      open_.pop_back();
    }
    language_error(t_, opened, "the block is not closed: '}' is missing");
    (void)at;
  }
  in_test_ = kind_ == StepsText::kSteps;
  t_.tests.push_back(std::move(test_));
  test_ = {};
}

void TestReader::end_of_source(TestParsing& parsing, int source, std::int64_t lines) {
  if (!in_test_) return;
  if (kind_ == StepsText::kSteps) {
    finish(parsing, {source, static_cast<std::int32_t>(lines), 0});
    in_test_ = false;
    return;
  }
  // An included file may end inside a test begun in the file that includes it; that test goes on.
  if (test_.place.source != source) return;
  language_error(t_, test_.place, "the test \"" + test_.name + "\" has no 'end'");
  while (!open_.empty()) {
    if (!open_.back().variable.empty()) parsing.unbind(open_.back().variable);
    open_.pop_back();
  }
  in_test_ = false;
  // Unlike a test with an unclosed block, one without `end` is not added to the table.
  test_ = {};
}

namespace {

// Goes depth first, an outer loop before those in its body; steps and resets have empty bodies,
// which ends the recursion.
void loop_variables(const std::vector<TestItem>& items, std::vector<int>& found) {
  for (const TestItem& item : items) {
    if (item.kind == TestItem::Kind::kFor) found.push_back(item.variable);
    loop_variables(item.body, found);
  }
}

}  // namespace

// Gives symbol numbers in the order the loops are written. Two loops both named `i` give two
// numbers, as each made its own symbol.
std::vector<int> loop_variables(const LanguageTable& table) {
  std::vector<int> found;
  for (const TableTest& test : table.tests) loop_variables(test.items, found);
  return found;
}

}  // namespace stf
