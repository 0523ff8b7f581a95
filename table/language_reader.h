// The reader of the table language, shared by the units that read its parts: the lines
// and declarations (language_parser), the rows (language_rows) and the expressions
// (language_expressions). A recursive-descent parser over the tokens of one line at a
// time; parse_language and parse_tests are its face.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <algorithm>
#include <array>
#include <unordered_map>
#include <vector>

#include "table/language_lexer.h"
#include "table/language_parser.h"
#include "table/language_table.h"
#include "table/language_tests.h"

namespace stf {

/// Deepest an expression may nest, constants' expressions counted in: deeper ones are
/// refused, so that working them out stays on the stack.
inline constexpr int kMaxExpressionDepth = 200;

/// The characters as the fast road of rows looks at them (language_fast_rows,
/// language_fast_expressions).
namespace fast_road {
/// What a fast road's step gives where the line needs the general road.
inline constexpr int kOff = -2;
/// 1 for a name's first character, 2 for a digit, looked up once a character.
inline constexpr std::array<std::uint8_t, 256> kNameChars = [] {
  std::array<std::uint8_t, 256> chars{};
  for (int c = 'A'; c <= 'Z'; ++c) chars[static_cast<std::size_t>(c)] = 1;
  for (int c = 'a'; c <= 'z'; ++c) chars[static_cast<std::size_t>(c)] = 1;
  chars['_'] = 1;
  for (int c = '0'; c <= '9'; ++c) chars[static_cast<std::size_t>(c)] = 2;
  return chars;
}();
/// Whether `c` may begin a name.
inline bool letter(char c) { return kNameChars[static_cast<unsigned char>(c)] == 1; }
/// Whether `c` is a decimal digit.
inline bool digit(char c) { return kNameChars[static_cast<unsigned char>(c)] == 2; }
/// Whether `c` may continue a name or a number.
inline bool name_char(char c) { return kNameChars[static_cast<unsigned char>(c)] != 0; }
/// The binary operator that `c` `d` begin, as the lexer cuts it: its level (-1: none, as
/// where the token is not a binary operator), its operator and its length.
struct BinaryAt {
  int level = -1;
  Op op = Op::kNone;
  int length = 0;
};
/// The binary operator at `p`, which looks at the character after it only where that
/// makes another operator (so that `p` may be the last character there is).
inline BinaryAt binary_at(const char* p) {
  switch (*p) {
    case '|':
      return p[1] == '|' ? BinaryAt{0, Op::kOr, 2} : BinaryAt{2, Op::kBitOr, 1};
    case '&':
      return p[1] == '&' ? BinaryAt{1, Op::kAnd, 2} : BinaryAt{4, Op::kBitAnd, 1};
    case '^':
      return {3, Op::kBitXor, 1};
    case '=':
      return p[1] == '=' ? BinaryAt{5, Op::kEqual, 2} : BinaryAt{};
    case '!':
      return p[1] == '=' ? BinaryAt{5, Op::kNotEqual, 2} : BinaryAt{};
    case '<':
      return p[1] == '<'   ? BinaryAt{7, Op::kShiftLeft, 2}
             : p[1] == '=' ? BinaryAt{6, Op::kLessEqual, 2}
                           : BinaryAt{6, Op::kLess, 1};
    case '>':
      return p[1] == '>'   ? BinaryAt{7, Op::kShiftRight, 2}
             : p[1] == '=' ? BinaryAt{6, Op::kGreaterEqual, 2}
                           : BinaryAt{6, Op::kGreater, 1};
    case '+':
      return {8, Op::kPlus, 1};
    case '-':
      return {8, Op::kMinus, 1};
    case '*':
      return {9, Op::kTimes, 1};
    case '/':
      return {9, Op::kDivide, 1};
    case '%':
      return {9, Op::kRemainder, 1};
    default:
      return {};
  }
}
/// The same for the characters `c` and `d` (NUL at the end of the line).
inline BinaryAt binary_at(char c, char d) {
  const char pair[2] = {c, d};
  return binary_at(pair);
}
}  // namespace fast_road

/// The declared names and their symbols, asked of every name of every row: open addressing
/// over a power of two of slots, so that a name is found by its characters alone, without
/// a string built or a list walked.
class NameTable {
 public:
  /// The symbol of `name`, or -1.
  [[nodiscard]] int find(std::string_view name) const {
    if (slots_.empty()) return -1;
    for (std::size_t at = hash(name);; ++at) {
      const Slot& slot = slots_[at & (slots_.size() - 1)];
      if (!slot.used) return -1;
      if (same(slot.name, name)) return slot.symbol;
    }
  }
  /// Makes `name` stand for `symbol` (0 or more).
  void set(std::string_view name, int symbol) {
    memos_.fill(Memo{});
    if (2 * (used_ + 1) > slots_.size()) grow();
    Slot& slot = place_of(name);
    if (!slot.used) {
      slot.used = true;
      slot.name = name;
      ++used_;
    }
    slot.symbol = symbol;
  }
  /// Forgets `name` (its slot stays, standing for nothing, so that other names' probes
  /// still pass it).
  void erase(std::string_view name) {
    memos_.fill(Memo{});
    if (find(name) >= 0) place_of(name).symbol = -1;
  }
  /// Places of a row whose names are remembered.
  static constexpr std::size_t kPlaces = 24;
  /// The symbol of `name`, or -1, for a name at place `place` (below kPlaces) of a row:
  /// the answer is remembered there, as rows one after another name the same fields at
  /// the same places, and a name found there last needs no hash.
  [[nodiscard]] int find_at(std::size_t place, std::string_view name) {
    Memo& memo = memos_[place];
    if (memo.size == name.size()) {
      std::size_t i = 0;
      while (i < name.size() && memo.text[i] == name[i]) ++i;
      if (i == name.size()) return memo.symbol;
    }
    const int symbol = find(name);
    if (symbol >= 0 && name.size() <= memo.text.size()) {
      std::copy(name.begin(), name.end(), memo.text.begin());
      memo.size = static_cast<std::uint8_t>(name.size());
      memo.symbol = symbol;
    }
    return symbol;
  }
  /// The same for the name that starts at `p` (its first character), `p` passed to its
  /// end: where it is the one remembered, its characters are compared as they are met.
  /// What follows the name must be readable up to a character that is not a name's (as in
  /// a line of a source, which its line end or the text's NUL ends).
  [[nodiscard]] int take_name(std::size_t place, const char*& p) {
    const Memo& memo = memos_[place];
    std::size_t i = 0;
    while (i < memo.size && p[i] == memo.text[i]) ++i;
    if (i == memo.size && i > 0 && !fast_road::name_char(p[i])) {
      p += i;
      return memo.symbol;
    }
    const char* const from = p;
    while (fast_road::name_char(*++p)) {
    }
    return find_at(place, std::string_view(from, static_cast<std::size_t>(p - from)));
  }

 private:
  struct Slot {
    std::string name;
    int symbol = -1;
    bool used = false;
  };
  std::vector<Slot> slots_;
  std::size_t used_ = 0;
  // A name found at a place of a row (none: size 0), forgotten whenever a name changes.
  struct Memo {  // 16 bytes
    std::array<char, 11> text{};
    std::uint8_t size = 0;
    std::int32_t symbol = -1;
  };
  std::array<Memo, kPlaces> memos_{};

  // Names are short: compared a character at a time, without a call to compare memory.
  static bool same(const std::string& a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < b.size(); ++i)
      if (a[i] != b[i]) return false;
    return true;
  }
  static std::size_t hash(std::string_view name) {
    std::uint64_t h = 14695981039346656037u;  // FNV-1a
    for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211u;
    return static_cast<std::size_t>(h ^ h >> 29);
  }
  Slot& place_of(std::string_view name) {
    for (std::size_t at = hash(name);; ++at) {
      Slot& slot = slots_[at & (slots_.size() - 1)];
      if (!slot.used || slot.name == name) return slot;
    }
  }
  void grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(std::max<std::size_t>(64, 2 * old.size()), Slot{});
    used_ = 0;
    for (Slot& slot : old)
      if (slot.used) {
        Slot& moved = place_of(slot.name);
        moved = std::move(slot);
        ++used_;
      }
  }
};

/// Why a step of reading gave up: the error is already reported.
struct ReadingStopped {};

/// Reads lines of a table in the language (or of its tests) into the table.
class LanguageReader final : public TestParsing {
 public:
  /// A reader into `table` (whose symbols it knows), of tests of the kind `tests`.
  explicit LanguageReader(LanguageTable& table, StepsText tests = StepsText::kTests,
                          std::string test_name = {}, RowRoads roads = RowRoads::kAll);

  /// Reads source `source` of the table, an include `depth` files deep.
  void read_source(int source, int depth);

  /// Whether `word` is a keyword of the language.
  [[nodiscard]] static bool is_keyword(std::string_view word);
  /// The function named `word`, or Op::kNone.
  [[nodiscard]] static Op function_named(std::string_view word);
  /// A line name: A<k> or D<k> (letter `which`), its number, or -1.
  [[nodiscard]] static int line_number(const Token& token, char which);
  /// Whether `token` names an address or a data line.
  [[nodiscard]] static bool reserved_line_name(const Token& token) {
    return line_number(token, 'A') >= 0 || line_number(token, 'D') >= 0;
  }

 private:
  LanguageTable& t_;
  TestReader tests_;
  NameTable names_;
  std::vector<Token> tokens_;
  std::size_t at_ = 0;
  int source_ = 0;
  std::int64_t line_ = 0;
  std::size_t bytes_read_ = 0;             // of every source of the table so far
  std::unordered_map<int, int> list_depth_;  // per list: its deepest element
  bool default_seen_ = false;
  bool full_ = false;  // a bound of EntryBounds passed: reading stops
  RowRoads roads_ = RowRoads::kAll;
  std::string_view fast_;  // the fast road's line
  std::size_t fast_at_ = 0;  // and where it is in it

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
  [[noreturn]] void fail(const Token& token, std::string message) override;
  [[noreturn]] void refuse_past(const Token& token, std::string message) override;
  // Refuses, at `at`, an entry of a kind of which `size` are held, `most` at most
  // (EntryBounds): the line is given up, on either road.
  void make_room(std::size_t size, std::size_t most, std::string_view what, Place at);
  // `what` as a view: most are words of the code, and a row's ':' builds no string.
  void expect(std::string_view op, std::string_view what) {
    if (!peek().is(op))
      fail(peek(), "expected " + std::string(what) + ", found " + shown(peek()));
    take();
  }
  void expect_end() {
    if (peek().kind != TokenKind::kEnd)
      fail(peek(), "expected the end of the line, found " + shown(peek()));
  }

  // Lines and declarations (language_parser.cc).
  void statement(std::string_view text, int depth);
  void title(std::string_view text, const Token& keyword);
  int declare(const Token& token, SymbolKind kind);
  /// A new symbol `name` of `kind` declared at `at`, checked before.
  int add_symbol(std::string_view name, SymbolKind kind, Place at);
  void field(bool in);
  void constant();
  void default_word(const Token& keyword);
  int field_named(const Token& token, SymbolKind kind);
  void clock();
  void unused();
  void include(int depth);

  // Rows and their conditions (language_rows.cc).
  void row();
  Conditions condition_list();
  void condition(bool after_all);
  ValueSpec value_spec();
  void add_value(const ValueSpec& value);
  int bound(std::uint64_t& number);
  int assignments();

  // The shortcut of rows of the commonest shapes, ahead of the fast road
  // (language_short_rows.cc): false, with nothing added, where the line needs that road.
  // `text` is a line of a source's text: the character after it is the line's end or the
  // text's NUL, which no step of a row takes, so that the scanning needs no look at the end.
  bool short_row(std::string_view text);
  const char* short_expression(const char* p, const char* begin, Place line, int& node);
  // Rarer than numbers: apart, so that the common road's frame stays small.
  [[gnu::noinline]] const char* short_constant(const char* p, Place at, std::size_t names,
                                               int& node);

  // The fast road of rows of the usual shape, straight from the characters
  // (language_fast_rows.cc): false, with nothing added, where the line needs the general
  // road.
  bool fast_line(std::string_view text);
  bool fast_keyword(std::string_view word);
  bool fast_constant();
  bool fast_conditions(Conditions& conditions);
  bool fast_condition(Conditions& conditions);
  bool fast_value();
  bool fast_bound(std::uint64_t& number, int& node, Place& at, bool& pattern,
                  std::uint64_t& care, int& digits);
  bool fast_assignments(int& first);
  bool fast_number(std::uint64_t& value, Place& at, bool& pattern, std::uint64_t& care,
                   int& digits);
  int fast_expression(int nesting);
  int fast_binary(int level, int nesting);
  int fast_unary(int nesting);
  int fast_primary(int nesting);
  // Rarer than names and numbers: apart, so that the common road's frame stays small.
  [[gnu::noinline]] bool fast_radix_number(std::size_t from, std::uint64_t& value,
                                           bool& pattern, std::uint64_t& care, int& digits);
  [[gnu::noinline]] int fast_index(int symbol, Place at, int nesting);
  [[gnu::noinline]] int fast_function(Op function, Place at, int nesting);
  void skip_fast_blanks() {
    std::size_t at = fast_at_;
    while (at < fast_.size() && (fast_[at] == ' ' || fast_[at] == '\t')) ++at;
    fast_at_ = at;
  }
  bool fast_end() const { return fast_at_ >= fast_.size() || fast_[fast_at_] == '#'; }
  bool fast_is(char c, std::size_t ahead = 0) const {
    return fast_at_ + ahead < fast_.size() && fast_[fast_at_ + ahead] == c;
  }
  // '=' alone, not the '==' the lexer makes of two.
  bool fast_single_equals() const { return fast_is('=') && !fast_is('=', 1); }
  std::string_view fast_name();
  Place fast_place() const {
    return {source_, static_cast<std::int32_t>(line_), static_cast<std::int32_t>(fast_at_ + 1)};
  }

  // Expressions (language_expressions.cc).
  int expression_at(const std::vector<Token>& tokens, std::size_t& at) override;
  int number_at(std::int64_t value, const Token& token) override;
  int symbol_of(const Token& name) override { return lookup(name); }
  bool free_name(const std::string& name) const override;
  void bind(const std::string& name, int symbol) override { names_.set(name, symbol); }
  void unbind(const std::string& name) override { names_.erase(name); }
  int lookup(const Token& token);
  Node name_node_at(Place at, int symbol) const;
  int name_node(const Token& token, int symbol) { return add_node(name_node_at(place(token), symbol)); }
  int expression(int nesting = 0);
  int binary(int level, int nesting);
  int unary(int nesting);
  int primary(int nesting);
  /// A node of an operator or function on `a` and `b` (-1: none), placed at `at`.
  Node operator_node_at(NodeKind kind, Op op, int a, int b, Place at) const;
  /// The same added to the pool, placed at `token`.
  int operator_node(NodeKind kind, Op op, int a, int b, const Token& token) {
    return add_node(operator_node_at(kind, op, a, b, place(token)));
  }
  int add_node(Node node);
  bool fold(Node& node);
  int depth(int node) const {
    return node < 0 ? 0 : t_.nodes[static_cast<std::size_t>(node)].depth;
  }
};

}  // namespace stf
