// The words of a line of the table language: names, numbers (with the X digits of a
// pattern), strings and operators, each with its column, so that every message can point
// at the character it is about. The language is made of lines, so a line is cut alone.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace stf {

/// What a token is.
enum class TokenKind : std::uint8_t {
  kName,      ///< letters, digits and '_', not starting with a digit
  kNumber,    ///< decimal, 0x... or 0b... (X digits allowed after 0b: a pattern)
  kString,    ///< "..." without its quotes
  kOperator,  ///< punctuation: one or two characters
  kEnd,       ///< the end of the line (or a comment)
  kBad,       ///< a character or number that cannot be read; `text` says why
};

/// A token's characters: a view into the line it was cut from (which must outlive it),
/// that joins std::string text as a string does.
struct Word : std::string_view {
  using std::string_view::basic_string_view;
  constexpr Word(std::string_view view) : std::string_view(view) {}  // NOLINT: as a view
  /// As a string of its own.
  operator std::string() const { return std::string(data(), size()); }  // NOLINT
};
[[nodiscard]] inline std::string operator+(std::string left, Word right) {
  return left.append(right);
}
[[nodiscard]] inline std::string operator+(const char* left, Word right) {
  return std::string(left).append(right);
}
[[nodiscard]] inline std::string operator+(Word left, const std::string& right) {
  return std::string(left).append(right);
}
[[nodiscard]] inline std::string operator+(Word left, const char* right) {
  return std::string(left).append(right);
}

/// One token of a line. Its text is a view into the line, so that cutting a line makes
/// no string; only a token that cannot be read keeps a message of its own.
struct Token {
  Word text;                          ///< as written (a string: its contents; kBad: why)
  std::shared_ptr<const std::string> why;  ///< kBad: the message `text` shows
  std::uint64_t value = 0;            ///< a number's value (a pattern: its ones)
  std::uint64_t care = 0;             ///< a 0b number's bits that are not X
  int column = 1;                     ///< 1-based column of its first character
  int length = 0;                     ///< characters it spans in the line
  int digits = 0;                     ///< a 0b number's digit count
  TokenKind kind = TokenKind::kEnd;   ///< what it is
  bool pattern = false;               ///< a 0b number with an X digit

  /// Whether it is the operator `op`: asked many times of each token, and an operator is
  /// a character or two, so compared here rather than by a call to compare memory.
  [[nodiscard]] bool is(std::string_view op) const {
    if (kind != TokenKind::kOperator || text.size() != op.size()) return false;
    for (std::size_t i = 0; i < op.size(); ++i)
      if (text[i] != op[i]) return false;
    return true;
  }
};

/// Most tokens of a line: past them the rest of the line is one kBad token, so that the
/// tokens of a line as long as a table may be stay in bounded memory.
inline constexpr std::size_t kMaxLineTokens = 100'000;

/// The tokens of one line (without its line end), ending in one kEnd token placed just
/// past the last character read; a `#` starts a comment to the end of the line.
[[nodiscard]] std::vector<Token> lex_line(std::string_view line);

/// The same into `tokens`, whose room is kept from line to line: a table of many short
/// lines is cut without an allocation a line.
void lex_line(std::string_view line, std::vector<Token>& tokens);

/// The column of a line's comment `#` outside a string, or 0 when it has none.
[[nodiscard]] int comment_column(std::string_view line);

/// A token as a message names it: 'text', "a string", or "the end of the line".
[[nodiscard]] std::string shown(const Token& token);

}  // namespace stf
