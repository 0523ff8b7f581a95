#include "table/language_parser.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "recordio/descriptor.h"
#include "table/language_csv_steps.h"
#include "table/language_layout.h"
#include "table/language_lexer.h"
#include "table/language_tests.h"

namespace stf {
namespace {

// Words that start a line and are never names; `if` opens a guard; the functions.
constexpr std::string_view kKeywords[] = {"title", "in",     "out",     "let",    "default",
                                          "clock", "unused", "include", "layout", "if"};
constexpr const char* kFunctions[] = {"abs", "min", "max", "msb", "popcount"};
// Expressions deeper than this are refused, so that working them out stays on the stack.
constexpr int kMaxDepth = 200;
// Binary operators by precedence, loosest first; each level is left-associative.
constexpr std::string_view kLevels[][4] = {
    {"||"},       {"&&"},     {"|"},          {"^"}, {"&"}, {"==", "!="}, {"<", "<=", ">", ">="},
    {"<<", ">>"}, {"+", "-"}, {"*", "/", "%"}};
constexpr int kLevelCount = sizeof kLevels / sizeof kLevels[0];
constexpr std::string_view kUnary[] = {"-", "~", "!", "+"};

// A binary operator's level in kLevels and its literal, or -1: every expression asks this
// of the token after each operand, so it is found from the operator's characters at once.
std::pair<int, const char*> binary_operator(const Token& token) {
  if (token.kind != TokenKind::kOperator || token.text.empty()) return {-1, nullptr};
  const std::string_view text = token.text;
  for (int level = kLevelCount - 1; level >= 0; --level)
    for (std::string_view candidate : kLevels[level]) {
      if (candidate.empty()) break;
      if (candidate[0] == text[0] && candidate == text) return {level, candidate.data()};
    }
  return {-1, nullptr};
}

bool is_keyword(std::string_view word) {
  return std::find(std::begin(kKeywords), std::end(kKeywords), word) != std::end(kKeywords);
}
const char* function_named(std::string_view word) {
  for (const char* f : kFunctions)
    if (word == f) return f;
  return nullptr;
}
// A line name: A<k> or D<k> (letter `which`), its number, or -1.
int line_number(const Token& token, char which) {
  if (token.kind != TokenKind::kName || token.text.size() < 2 || token.text[0] != which) return -1;
  int k = 0;
  for (std::size_t i = 1; i < token.text.size(); ++i) {
    if (token.text[i] < '0' || token.text[i] > '9') return -1;
    k = std::min(k * 10 + (token.text[i] - '0'), 1000);  // any number of digits names a line
  }
  return k;
}
bool reserved_line_name(const Token& token) {
  return line_number(token, 'A') >= 0 || line_number(token, 'D') >= 0;
}

// Why a parse step gave up: the error is already reported.
struct Stop {};

class Parser final : public TestParsing {
 public:
  explicit Parser(LanguageTable& table, StepsText tests = StepsText::kTests,
                  std::string test_name = {})
      : t_(table), tests_(table, tests, std::move(test_name)) {
    depth_.assign(table.nodes.size(), 1);  // a file of tests read after the table
    for (std::size_t s = 0; s < table.symbols.size(); ++s)
      names_[table.symbols[s].name] = static_cast<int>(s);
    for (int loop : loop_variables(table))
      if (const auto found = names_.find(table.symbols[static_cast<std::size_t>(loop)].name);
          found->second == loop)
        names_.erase(found);
  }

  void read_source(int source, int depth) {
    const Source& file = t_.sources[static_cast<std::size_t>(source)];
    const std::int64_t lines = static_cast<std::int64_t>(file.starts.size());
    for (std::int64_t line = source == 0 ? 2 : 1; line <= lines; ++line) {
      source_ = source;
      line_ = line;
      const std::string_view text = t_.sources[static_cast<std::size_t>(source)].line_text(line);
      lex_line(text, tokens_);
      at_ = 0;
      if (source != 0 && line == 1 && is_language_line(std::string(text))) {
        language_error(t_, {source, 1, 1},
                       "an included file holds declarations and rows, without the 'stf 2' line");
        continue;
      }
      try {
        statement(text, depth);
      } catch (const Stop&) {
      }
    }
    tests_.end_of_source(*this, source, lines);
  }

 private:
  LanguageTable& t_;
  TestReader tests_;
  std::unordered_map<std::string, int> names_;
  std::vector<int> depth_;  // per node: its depth, constants' expressions counted in
  std::vector<Token> tokens_;
  std::size_t at_ = 0;
  int source_ = 0;
  std::int64_t line_ = 0;

  Place place(const Token& token) const {
    return {source_, static_cast<std::int32_t>(line_), token.column};
  }
  const Token& peek(std::size_t ahead = 0) const {
    return tokens_[std::min(at_ + ahead, tokens_.size() - 1)];
  }
  const Token& take() {
    const Token& token = peek();
    if (at_ + 1 < tokens_.size()) ++at_;
    return token;
  }
  [[noreturn]] void fail(const Token& token, std::string message) override {
    if (token.kind == TokenKind::kBad) message = token.text;
    language_error(t_, place(token), std::move(message));
    throw Stop{};
  }
  void expect(std::string_view op, const std::string& what) {
    if (!peek().is(op)) fail(peek(), "expected " + what + ", found " + shown(peek()));
    take();
  }
  void expect_end() {
    if (peek().kind != TokenKind::kEnd)
      fail(peek(), "expected the end of the line, found " + shown(peek()));
  }

  // A node of two operands, at `token`, one deeper than the deeper of them.
  int pair_node(NodeKind kind, const char* op, int a, int b, const Token& token) {
    Node node;
    node.kind = kind;
    node.op = op;
    node.a = a;
    node.b = b;
    node.place = place(token);
    return add_node(node, 1 + std::max(depth(a), depth(b)));
  }
  int add_node(Node node, int depth) {
    if (depth > kMaxDepth) {
      language_error(t_, node.place,
                     "the expression is nested too deeply (at most " + std::to_string(kMaxDepth) +
                         " levels, constants counted in)");
      throw Stop{};
    }
    t_.nodes.push_back(std::move(node));
    depth_.push_back(depth);
    return static_cast<int>(t_.nodes.size()) - 1;
  }
  int depth(int node) const { return node < 0 ? 0 : depth_[static_cast<std::size_t>(node)]; }

  // --- declarations ---

  void statement(std::string_view text, int depth) {
    if (tests_.takes(tokens_)) return tests_.read(*this, tokens_, source_, line_);
    const Token& first = peek();
    if (first.kind == TokenKind::kEnd) return;  // blank or a comment
    if (first.kind == TokenKind::kName && is_keyword(first.text) && first.text != "if") {
      const std::string word = first.text;
      take();
      if (word == "title") return title(text, first);
      if (word == "in" || word == "out") return field(word == "in");
      if (word == "let") return constant();
      if (word == "default") return default_word(first);
      if (word == "clock") return clock();
      if (word == "unused") return unused();
      if (word == "include") return include(depth);
      return read_layout(t_, tokens_, source_, line_);
    }
    row();
  }

  void title(std::string_view text, const Token& keyword) {
    const std::size_t from = static_cast<std::size_t>(keyword.column - 1 + keyword.length);
    std::size_t to = text.size();
    if (const int comment = comment_column(text); comment > 0)
      to = static_cast<std::size_t>(comment - 1);
    std::string_view rest = from < to ? text.substr(from, to - from) : std::string_view();
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
    if (t_.titles.size() == 2) fail(keyword, "a table has at most two titles");
    t_.titles.emplace_back(rest);
  }

  // A new name, checked against the keywords, the line names and earlier declarations.
  int declare(const Token& token, SymbolKind kind) {
    if (token.kind != TokenKind::kName) fail(token, "expected a name, found " + shown(token));
    if (is_keyword(token.text)) fail(token, "'" + token.text + "' is a keyword, not a name");
    if (function_named(token.text)) fail(token, "'" + token.text + "' is a function, not a name");
    if (reserved_line_name(token))
      fail(token, "'" + token.text + "' names a line: A<k> and D<k> are not names");
    if (const auto found = names_.find(token.text); found != names_.end()) {
      const Place earlier = t_.symbols[static_cast<std::size_t>(found->second)].place;
      language_error(t_, place(token), "'" + token.text + "' is declared twice");
      language_note(t_, earlier, "declared first here");
      throw Stop{};
    }
    Symbol symbol;
    symbol.name = token.text;
    symbol.kind = kind;
    symbol.place = place(token);
    t_.symbols.push_back(std::move(symbol));
    const int index = static_cast<int>(t_.symbols.size()) - 1;
    names_[token.text] = index;
    return index;
  }

  void field(bool in) {
    const char letter = in ? 'A' : 'D';
    const int limit = in ? kLanguageAddressLines : kLanguageDataLines;
    bool active_low = false;
    if (peek().is("!")) {
      if (in) fail(peek(), "only an out field may be active low ('!')");
      take();
      active_low = true;
    }
    const Token& name = take();
    const auto line_of = [&](const Token& token) {
      const int k = line_number(token, letter);
      const std::string lines =
          std::string(1, letter) + "0 to " + letter + std::to_string(limit - 1);
      if (k < 0)
        fail(token, std::string("expected ") + (in ? "an address line (" : "a data line (") +
                        lines + "), found " + shown(token));
      if (k >= limit)
        fail(token, std::string(in ? "address lines are " : "data lines are ") + lines +
                        ", found " + token.text);
      return k;
    };
    const Token& high_token = take();
    const int high = line_of(high_token);
    int low = high;
    if (peek().is("-")) {
      take();
      const Token& low_token = take();
      low = line_of(low_token);
      if (low > high)
        fail(low_token, "a field's lines are written high first (" + std::string(1, letter) +
                            std::to_string(low) + "-" + std::string(1, letter) +
                            std::to_string(high) + ")");
    }
    expect_end();
    for (const Symbol& other : t_.symbols) {
      if (other.kind != (in ? SymbolKind::kInField : SymbolKind::kOutField)) continue;
      if (other.low > high || other.high < low) continue;
      language_error(t_, place(high_token),
                     "'" + name.text + "' overlaps '" + other.name + "' (" +
                         std::string(1, letter) + std::to_string(std::min(high, other.high)) + ")");
      language_note(t_, other.place, "'" + other.name + "' is declared here");
      throw Stop{};
    }
    const int symbol = declare(name, in ? SymbolKind::kInField : SymbolKind::kOutField);
    Symbol& s = t_.symbols[static_cast<std::size_t>(symbol)];
    s.high = high;
    s.low = low;
    s.active_low = active_low;
    if (in) t_.address_lines = std::max(t_.address_lines, high + 1);
    if (!in) t_.data_lines = std::max(t_.data_lines, high + 1);
  }

  void constant() {
    const Token& name = take();
    if (name.kind != TokenKind::kName) fail(name, "expected a name, found " + shown(name));
    expect("=", "'=' after the constant's name");
    if (peek().is("[")) {
      take();
      std::vector<int> elements;
      int deepest = 0;
      if (!peek().is("]")) {
        for (;;) {
          const int element = expression();
          elements.push_back(element);
          deepest = std::max(deepest, depth(element));
          if (!peek().is(",")) break;
          take();
        }
      }
      expect("]", "',' or ']' in the list");
      expect_end();
      const int symbol = declare(name, SymbolKind::kList);
      t_.symbols[static_cast<std::size_t>(symbol)].elements = std::move(elements);
      list_depth_[symbol] = deepest;
      return;
    }
    const int value = expression();
    expect_end();
    const int symbol = declare(name, SymbolKind::kConstant);
    t_.symbols[static_cast<std::size_t>(symbol)].expression = value;
  }
  std::unordered_map<int, int> list_depth_;

  void default_word(const Token& keyword) {
    if (default_seen_) fail(keyword, "the default word is given twice");
    default_seen_ = true;
    const int first = assignments();
    t_.default_word.assign(t_.assignments.begin() + first, t_.assignments.end());
    t_.assignments.resize(static_cast<std::size_t>(first));
  }
  bool default_seen_ = false;

  int field_named(const Token& token, SymbolKind kind) {
    if (token.kind != TokenKind::kName)
      fail(token, "expected a field's name, found " + shown(token));
    const int symbol = lookup(token);
    const Symbol& s = t_.symbols[static_cast<std::size_t>(symbol)];
    if (s.kind != kind)
      fail(token, "'" + token.text + "' is not an " +
                      (kind == SymbolKind::kInField ? "in" : "out") + " field");
    return symbol;
  }

  void clock() {
    const Token& in = take();
    const int state = field_named(in, SymbolKind::kInField);
    const Token arrow = peek();
    if (!arrow.is("<") || !peek(1).is("-") || peek(1).column != arrow.column + 1)
      fail(arrow,
           "expected '<-' between the present-state field and the field that feeds it, found " +
               shown(arrow));
    take();
    take();
    const Token& out = take();
    const int next = field_named(out, SymbolKind::kOutField);
    expect_end();
    const Symbol& a = t_.symbols[static_cast<std::size_t>(state)];
    const Symbol& b = t_.symbols[static_cast<std::size_t>(next)];
    if (a.width() != b.width())
      fail(out, "'" + b.name + "' has " + std::to_string(b.width()) + " lines but '" + a.name +
                    "' has " + std::to_string(a.width()) +
                    ": a clocked field feeds one of equal width");
    if (t_.clock_in >= 0) fail(in, "a table has one clock");
    t_.clock_in = state;
    t_.clock_out = next;
  }

  void unused() {
    Conditions conditions = condition_list();
    expect_end();
    t_.unused.push_back(std::move(conditions));
  }

  void include(int depth) {
    const Token file = take();
    if (file.kind != TokenKind::kString)
      fail(file, "expected a file name in quotes, found " + shown(file));
    expect_end();
    if (depth + 1 >= kMaxIncludeDepth)
      fail(file, "includes nest deeper than " + std::to_string(kMaxIncludeDepth) + " files");
    const Source& here = t_.sources[static_cast<std::size_t>(source_)];
    std::string path = file.text;
    if (path.empty() || path[0] != '/') {
      const std::size_t slash = here.path.rfind('/');
      if (slash != std::string::npos) path = here.path.substr(0, slash + 1) + path;
    }
    std::string name = path;
    char* real = ::realpath(path.c_str(), nullptr);
    const std::string canonical = real ? real : path;
    std::free(real);
    for (int s = source_; s >= 0; s = t_.sources[static_cast<std::size_t>(s)].parent) {
      char* other = ::realpath(t_.sources[static_cast<std::size_t>(s)].path.c_str(), nullptr);
      const bool same = other && canonical == other;
      std::free(other);
      if (same && s == source_) fail(file, "'" + file.text + "' includes itself");
      if (same)
        fail(file, "'" + file.text + "' makes a cycle of includes: it is " +
                       t_.sources[static_cast<std::size_t>(s)].name + ", which leads here");
    }
    // Without waiting: a pipe or a device would hold the reading up, and only a file is
    // taken.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) fail(file, "cannot include '" + file.text + "': " + std::strerror(errno));
    Descriptor owned(fd);
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode))
      fail(file, "cannot include '" + file.text + "': it is a directory");
    if (!S_ISREG(info.st_mode)) fail(file, "cannot include '" + file.text + "': it is not a file");
    std::string bytes;
    const std::size_t room = kMaxLanguageBytes - std::min(kMaxLanguageBytes, total_bytes());
    if (const int error = read_all(fd, bytes, room); error != 0)
      fail(file, "cannot include '" + file.text + "': " + std::strerror(error));
    if (bytes.size() > room)
      fail(file, "the table and its included files pass " +
                     std::to_string(kMaxLanguageBytes >> 10) + " KiB");
    Source source;
    source.name = std::move(name);
    source.path = path;
    source.parent = source_;
    source.parent_line = line_;
    set_source_text(source, std::move(bytes));
    t_.sources.push_back(std::move(source));
    const int saved_source = source_;
    const std::int64_t saved_line = line_;
    read_source(static_cast<int>(t_.sources.size()) - 1, depth + 1);
    source_ = saved_source;
    line_ = saved_line;
  }
  std::size_t total_bytes() const {
    std::size_t total = 0;
    for (const Source& s : t_.sources) total += s.text.size();
    return total;
  }

  // --- rows ---

  // A row's conditions, values and assignments go straight into the table's pools; those
  // of a row given up on are taken back, so that the pools hold sound rows alone.
  void row() {
    const std::size_t conditions = t_.conditions.size(), values = t_.values.size();
    const std::size_t assignments_before = t_.assignments.size();
    try {
      Row row;
      row.place = place(peek());
      row.conditions = condition_list();
      expect(":", "':' after the row's conditions");
      row.first_assignment = assignments();
      row.assignment_count = static_cast<int>(t_.assignments.size()) - row.first_assignment;
      t_.rows.push_back(row);
    } catch (const Stop&) {
      t_.conditions.resize(conditions);
      t_.values.resize(values);
      t_.assignments.resize(assignments_before);
      throw;
    }
  }

  Conditions condition_list() {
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
  void condition(bool after_all) {
    const Token& first = take();
    Condition condition;
    condition.place = place(first);
    condition.first_value = static_cast<int>(t_.values.size());
    const auto add = [&] {
      condition.value_count = static_cast<int>(t_.values.size()) - condition.first_value;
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
        t_.values.push_back(value_spec());
        if (!peek().is(",")) break;
        take();
      }
      expect("}", "',' or '}' in the set");
    } else {
      t_.values.push_back(value_spec());
    }
    add();
  }

  // A value, a pattern or a range of a field condition.
  ValueSpec value_spec() {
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
  int bound(std::uint64_t& number) {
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
  int assignments() {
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
        Node one;
        one.kind = NodeKind::kNumber;
        one.value = 1;
        one.place = place(name);
        assignment.expression = add_node(one, 1);
      }
      t_.assignments.push_back(assignment);
      if (peek().is(",")) take();
    }
    return static_cast<int>(first);
  }

  // --- expressions ---

  // What the reader of tests borrows.
  int expression_at(const std::vector<Token>& tokens, std::size_t& at) override {
    tokens_ = tokens;
    at_ = at;
    const int node = expression();
    at = at_;
    return node;
  }
  int number_at(std::int64_t value, const Token& token) override {
    Node node;
    node.kind = NodeKind::kNumber;
    node.value = value;
    node.place = place(token);
    return add_node(node, 1);
  }
  int symbol_of(const Token& name) override { return lookup(name); }
  bool free_name(const std::string& name) const override {
    Token token;
    token.kind = TokenKind::kName;
    token.text = name;
    return !is_keyword(name) && !function_named(name) && !reserved_line_name(token) &&
           names_.find(name) == names_.end();
  }
  void bind(const std::string& name, int symbol) override { names_[name] = symbol; }
  void unbind(const std::string& name) override { names_.erase(name); }

  int lookup(const Token& token) {
    if (is_keyword(token.text)) fail(token, "'" + token.text + "' is a keyword, not a name");
    const auto found = names_.find(token.text);
    if (found == names_.end()) {
      if (reserved_line_name(token))
        fail(token, "'" + token.text + "' is a line, not a field's name");
      fail(token, "unknown name '" + token.text + "'");
    }
    return found->second;
  }

  int name_node(const Token& token, int symbol) {
    Node node;
    node.kind = NodeKind::kName;
    node.symbol = symbol;
    node.place = place(token);
    const Symbol& s = t_.symbols[static_cast<std::size_t>(symbol)];
    return add_node(node, 1 + (s.kind == SymbolKind::kConstant ? depth(s.expression) : 0));
  }

  int expression(int nesting = 0) {
    if (nesting > kMaxDepth) fail(peek(), "the expression is nested too deeply");
    const int condition = binary(0, nesting);
    if (!peek().is("?")) return condition;
    const Token& question = take();
    const int yes = expression(nesting + 1);
    expect(":", "':' of '?:'");
    const int no = expression(nesting + 1);
    Node node;
    node.kind = NodeKind::kTernary;
    node.op = "?:";
    node.a = condition;
    node.b = yes;
    node.c = no;
    node.place = place(question);
    return add_node(node, 1 + std::max({depth(condition), depth(yes), depth(no)}));
  }

  // Precedence climbing: the operators of `level` and tighter, each level left-associative.
  int binary(int level, int nesting) {
    int left = unary(nesting);
    for (;;) {
      const auto [found, op] = binary_operator(peek());
      if (found < level) return left;
      const Token& token = take();
      left = pair_node(NodeKind::kBinary, op, left, binary(found + 1, nesting), token);
    }
  }

  int unary(int nesting) {
    if (peek().kind != TokenKind::kOperator) return primary(nesting);
    for (std::string_view op : kUnary) {
      if (!peek().is(op)) continue;
      const Token& token = take();
      const int operand = unary(nesting + 1);
      Node node;
      node.kind = NodeKind::kUnary;
      node.op = op.data();
      node.a = operand;
      node.place = place(token);
      return add_node(node, 1 + depth(operand));
    }
    return primary(nesting);
  }

  int primary(int nesting) {
    if (nesting > kMaxDepth) fail(peek(), "the expression is nested too deeply");
    const Token& token = take();
    if (token.kind == TokenKind::kNumber) {
      if (token.pattern) fail(token, "a pattern (X digits) is only a condition's value");
      Node node;
      node.kind = NodeKind::kNumber;
      node.value = static_cast<std::int64_t>(token.value);
      node.place = place(token);
      return add_node(node, 1);
    }
    if (token.is("(")) {
      const int inner = expression(nesting + 1);
      expect(")", "')'");
      return inner;
    }
    if (token.kind != TokenKind::kName) fail(token, "expected a value, found " + shown(token));
    if (const char* function = function_named(token.text)) {
      expect("(", std::string("'(' after ") + function);
      const bool two = std::string_view(function) == "min" || std::string_view(function) == "max";
      int left = expression(nesting + 1);
      if (!two) {
        expect(")", std::string("')' (") + function + " takes one value)");
        Node node;
        node.kind = NodeKind::kFunction;
        node.op = function;
        node.a = left;
        node.place = place(token);
        return add_node(node, 1 + depth(left));
      }
      expect(",", std::string("',' (") + function + " takes two values or more)");
      for (;;) {
        left = pair_node(NodeKind::kFunction, function, left, expression(nesting + 1), token);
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
      node.symbol = symbol;
      node.a = index;
      node.place = place(token);
      return add_node(node, 1 + std::max(depth(index), list_depth_[symbol]));
    }
    if (peek().is("[")) fail(peek(), "'" + token.text + "' is not a list");
    return name_node(token, symbol);
  }
};

}  // namespace

LanguageTable parse_language(const std::string& path, const std::string& name, std::string text) {
  LanguageTable table;
  Source source;
  source.name = name;
  source.path = path;
  set_source_text(source, std::move(text));
  table.sources.push_back(std::move(source));
  if (table.sources[0].text.size() > kMaxLanguageBytes) {
    language_error(table, {0, 1, 1},
                   "the table passes " + std::to_string(kMaxLanguageBytes >> 10) + " KiB");
    return table;
  }
  Parser parser(table);
  parser.read_source(0, 0);
  check_layout(table);
  return table;
}

void parse_tests(LanguageTable& table, const std::string& path, const std::string& name,
                 std::string text, StepsText kind) {
  Source source;
  source.name = name;
  source.path = path;
  set_source_text(source, std::move(text));
  table.sources.push_back(std::move(source));
  const int index = static_cast<int>(table.sources.size()) - 1;
  if (table.sources.back().text.size() > kMaxLanguageBytes) {
    language_error(table, {index, 1, 1},
                   "the file passes " + std::to_string(kMaxLanguageBytes >> 10) + " KiB");
    return;
  }
  if (kind == StepsText::kSteps && is_csv_steps(table.sources.back().text)) {
    read_csv_steps(table, index, std::string());
    return;
  }
  Parser parser(table, kind, kind == StepsText::kSteps ? std::string() : name);
  parser.read_source(index, 0);
}

}  // namespace stf
