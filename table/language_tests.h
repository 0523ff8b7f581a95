// Reading the tests of a table in the language: blocks `test "NAME"` … `end` among its
// lines, or a file of steps alone (for `stf sim`, and for the tests of a plain table). A
// step sets in fields and checks out fields (`timer=1 car -> next=2 !main_green`);
// `reset` sets the present state; `repeat K { … }` and `for i in LO..HI { … }` run their
// steps again, on one line or over several. Expressions are the parser's own (through
// TestParsing), so that a step's expression means what a row's does.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "table/language_lexer.h"
#include "table/language_table.h"

namespace stf {

/// Deepest nesting of `repeat` and `for` blocks.
inline constexpr int kMaxTestNesting = 16;

/// What the reader of tests needs of the parser: its expressions and its names.
class TestParsing {
 public:
  virtual ~TestParsing() = default;
  /// The expression that starts at tokens[at] (tokens end in a kEnd token); `at` moves
  /// past it. It ends at the first token that cannot continue it.
  [[nodiscard]] virtual int expression_at(const std::vector<Token>& tokens, std::size_t& at) = 0;
  /// A new node of the number `value`, placed at `token`.
  [[nodiscard]] virtual int number_at(std::int64_t value, const Token& token) = 0;
  /// The symbol `name` stands for; an unknown name is reported (and the line given up).
  [[nodiscard]] virtual int symbol_of(const Token& name) = 0;
  /// Whether `name` may name a loop's variable: not a keyword, a function, a line or a
  /// name in use.
  [[nodiscard]] virtual bool free_name(const std::string& name) const = 0;
  /// Lets expressions use `name` for `symbol` (a loop's variable) until unbind(name).
  virtual void bind(const std::string& name, int symbol) = 0;
  /// Ends what bind(name) began.
  virtual void unbind(const std::string& name) = 0;
  /// Reports an error at `token` of the present line and gives up the line (throws).
  [[noreturn]] virtual void fail(const Token& token, std::string message) = 0;
  /// Reports a bound of the table passed at `token`, gives the line up and stops reading.
  [[noreturn]] virtual void refuse_past(const Token& token, std::string message) = 0;
};

/// What a text of tests holds.
enum class StepsText {
  kTests,  ///< `test "NAME"` … `end` blocks among other lines (a table, a tests file)
  kSteps,  ///< the items of one test, without `test` and `end` (a file of steps)
};

/// Reads tests line by line into LanguageTable::tests.
class TestReader {
 public:
  /// A reader into `table`'s tests; for StepsText::kSteps the one test is named `name`
  /// (messages leave an empty name out).
  TestReader(LanguageTable& table, StepsText kind, std::string name = {});

  /// Whether the line is a test's: inside a block, or `test "NAME"` that opens one.
  [[nodiscard]] bool takes(const std::vector<Token>& tokens) const;
  /// Whether a test block is open (or the text is of steps alone): every line is a test's.
  [[nodiscard]] bool inside() const { return in_test_; }

  /// Reads one line (tokens from lex_line) of source `source`, line `line`.
  void read(TestParsing& parsing, const std::vector<Token>& tokens, int source, std::int64_t line);

  /// The end of source `source`, after `lines` lines: a block opened in it must be closed.
  void end_of_source(TestParsing& parsing, int source, std::int64_t lines);

 private:
  struct Open {
    TestItem item;         // a `repeat` or `for` whose body is being read
    std::string variable;  // a `for`'s name, bound while the block is open
  };
  LanguageTable& t_;
  StepsText kind_;
  bool in_test_ = false;
  TableTest test_;
  std::vector<Open> open_;  // innermost last
  int source_ = 0;
  std::int64_t line_ = 0;
  std::size_t items_ = 0;  // steps, resets and blocks of a table's tests so far

  Place place(const Token& token) const {
    return {source_, static_cast<std::int32_t>(line_), token.column};
  }
  std::vector<TestItem>& items();
  void item(TestParsing& parsing, const std::vector<Token>& tokens, std::size_t& at);
  std::vector<StepField> fields(TestParsing& parsing, const std::vector<Token>& tokens,
                                std::size_t& at, SymbolKind kind);
  void count_item(TestParsing& parsing, const Token& first);
  void close_block(TestParsing& parsing);
  void finish(TestParsing& parsing, Place at);
};

/// The symbols of the tests' loops, which name nothing outside their loops.
[[nodiscard]] std::vector<int> loop_variables(const LanguageTable& table);

}  // namespace stf
