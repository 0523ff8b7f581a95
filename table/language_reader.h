// The reader of the table language, shared by the units that read its parts: the lines
// and declarations (language_parser), the rows (language_rows) and the expressions
// (language_expressions). A recursive-descent parser over the tokens of one line at a
// time; parse_language and parse_tests are its face.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "table/language_lexer.h"
#include "table/language_table.h"
#include "table/language_tests.h"

namespace stf {

/// The hash of a name, asked of a token's view as of a declared name's string: looking a
/// name up builds no string.
struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view name) const {
    return std::hash<std::string_view>{}(name);
  }
};
/// Names equal as views, whichever of string and view each is.
struct NameEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return a == b; }
};

/// Why a step of reading gave up: the error is already reported.
struct ReadingStopped {};

/// Reads lines of a table in the language (or of its tests) into the table.
class LanguageReader final : public TestParsing {
 public:
  /// A reader into `table` (whose symbols it knows), of tests of the kind `tests`.
  explicit LanguageReader(LanguageTable& table, StepsText tests = StepsText::kTests,
                          std::string test_name = {});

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
  std::unordered_map<std::string, int, NameHash, NameEqual> names_;
  std::vector<Token> tokens_;
  std::size_t at_ = 0;
  int source_ = 0;
  std::int64_t line_ = 0;
  std::size_t bytes_read_ = 0;             // of every source of the table so far
  std::unordered_map<int, int> list_depth_;  // per list: its deepest element
  bool default_seen_ = false;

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
  void expect(std::string_view op, const std::string& what) {
    if (!peek().is(op)) fail(peek(), "expected " + what + ", found " + shown(peek()));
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
  int bound(std::uint64_t& number);
  int assignments();

  // Expressions (language_expressions.cc).
  int expression_at(const std::vector<Token>& tokens, std::size_t& at) override;
  int number_at(std::int64_t value, const Token& token) override;
  int symbol_of(const Token& name) override { return lookup(name); }
  bool free_name(const std::string& name) const override;
  void bind(const std::string& name, int symbol) override { names_[name] = symbol; }
  void unbind(const std::string& name) override { names_.erase(name); }
  int lookup(const Token& token);
  int name_node(const Token& token, int symbol);
  int expression(int nesting = 0);
  int binary(int level, int nesting);
  int unary(int nesting);
  int primary(int nesting);
  int pair_node(NodeKind kind, Op op, int a, int b, const Token& token);
  int add_node(Node node);
  bool fold(Node& node);
  int depth(int node) const {
    return node < 0 ? 0 : t_.nodes[static_cast<std::size_t>(node)].depth;
  }
};

}  // namespace stf
