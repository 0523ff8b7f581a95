#include "table/language_lexer.h"

#include <limits>

#include "table/bits.h"

namespace stf {
namespace {

bool name_start(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool name_char(char c) { return name_start(c) || (c >= '0' && c <= '9'); }

// The two-character operators; any other punctuation of the language is one character.
constexpr std::string_view kPairs[] = {"..", "<<", ">>", "<=", ">=", "==", "!=", "&&", "||"};
constexpr std::string_view kSingles = "+-*/%&|^~!<>?:()[]{},=";

Token bad(int column, int length, std::string why) {
  Token token;
  token.kind = TokenKind::kBad;
  token.why = std::make_shared<const std::string>(std::move(why));
  token.text = std::string_view(*token.why);
  token.column = column;
  token.length = length;
  return token;
}

// The two-character operator `c` `d` begin, or none: asked of every operator of every
// line, so answered without a search.
std::string_view pair_at(char c, char d) {
  switch (c) {
    case '.':
      return d == '.' ? kPairs[0] : std::string_view();
    case '<':
      return d == '<' ? kPairs[1] : d == '=' ? kPairs[3] : std::string_view();
    case '>':
      return d == '>' ? kPairs[2] : d == '=' ? kPairs[4] : std::string_view();
    case '=':
      return d == '=' ? kPairs[5] : std::string_view();
    case '!':
      return d == '=' ? kPairs[6] : std::string_view();
    case '&':
      return d == '&' ? kPairs[7] : std::string_view();
    case '|':
      return d == '|' ? kPairs[8] : std::string_view();
    default:
      return {};
  }
}

// A number starting at `at`, into `token` (a new one, in place): its digits, its radix, its
// value, or why it is not one.
void number(std::string_view line, std::size_t at, Token& token) {
  std::size_t end = at;
  while (end < line.size() && name_char(line[end])) ++end;
  const std::string_view text = line.substr(at, end - at);
  const int column = static_cast<int>(at) + 1;
  const int length = static_cast<int>(text.size());
  token.kind = TokenKind::kNumber;
  token.text = text;
  token.column = column;
  token.length = length;
  const auto refuse = [&](std::string why) { token = bad(column, length, std::move(why)); };
  int base = 10;
  std::string_view digits = text;
  if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'b')) {
    base = text[1] == 'x' ? 16 : 2;
    digits = text.substr(2);
  }
  if (digits.empty()) return refuse("'" + token.text + "' has no digits");
  if (base == 2) {
    if (digits.size() > 64) return refuse("'" + token.text + "' has too many digits");
    for (char c : digits) {
      if (c != '0' && c != '1' && c != 'X')
        return refuse("'" + token.text + "' is not a binary number or pattern");
      token.care = token.care << 1 | (c != 'X');
      token.value = token.value << 1 | (c == '1');
      token.pattern |= c == 'X';
    }
    token.digits = static_cast<int>(digits.size());
    return;
  }
  // The usual short decimal at once; any other through the reading of digits.
  if (base == 10 && digits.size() <= 18) {
    std::uint64_t v = 0;
    bool plain = true;
    for (char c : digits) {
      plain = plain && c >= '0' && c <= '9';
      v = v * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (plain) {
      token.value = v;
      token.care = ~std::uint64_t{0};
      return;
    }
  }
  const std::optional<std::uint64_t> value = parse_digits(digits, base);
  if (!value) {
    for (char c : digits)
      if (digit_value(c, base) < 0)
        return refuse("'" + token.text + "' is not a " + (base == 16 ? "hex" : "decimal") +
                      " number");
  }
  if (!value || *value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
    return refuse("'" + token.text + "' does not fit in 64 bits");
  token.value = *value;
  token.care = ~std::uint64_t{0};
}

}  // namespace

int comment_column(std::string_view line) {
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == '#' && !quoted) return static_cast<int>(i) + 1;
  }
  return 0;
}

std::vector<Token> lex_line(std::string_view line) {
  std::vector<Token> tokens;
  lex_line(line, tokens);
  return tokens;
}

void lex_line(std::string_view line, std::vector<Token>& tokens) {
  tokens.clear();
  std::size_t at = 0;
  while (at < line.size()) {
    const char c = line[at];
    const int column = static_cast<int>(at) + 1;
    if (c == ' ' || c == '\t') {
      ++at;
      continue;
    }
    if (c == '#') break;
    if (name_start(c)) {
      std::size_t end = at;
      while (end < line.size() && name_char(line[end])) ++end;
      Token& token = tokens.emplace_back();
      token.kind = TokenKind::kName;
      token.text = line.substr(at, end - at);
      token.column = column;
      token.length = static_cast<int>(end - at);
      at = end;
      continue;
    }
    if (c >= '0' && c <= '9') {
      number(line, at, tokens.emplace_back());
      at += static_cast<std::size_t>(tokens.back().length);
      continue;
    }
    if (c == '"') {
      const std::size_t close = line.find('"', at + 1);
      if (close == std::string_view::npos) {
        tokens.push_back(
            bad(column, static_cast<int>(line.size() - at), "the string has no closing '\"'"));
        at = line.size();
        continue;
      }
      Token token;
      token.kind = TokenKind::kString;
      token.text = line.substr(at + 1, close - at - 1);
      token.column = column;
      token.length = static_cast<int>(close - at + 1);
      tokens.push_back(std::move(token));
      at = close + 1;
      continue;
    }
    Token& token = tokens.emplace_back();
    token.kind = TokenKind::kOperator;
    token.column = column;
    if (at + 1 < line.size()) token.text = pair_at(c, line[at + 1]);
    if (token.text.empty() && kSingles.find(c) != std::string_view::npos)
      token.text = line.substr(at, 1);
    if (token.text.empty()) {
      token = bad(column, 1, "unexpected character");
      ++at;
      continue;
    }
    token.length = static_cast<int>(token.text.size());
    at += token.text.size();
  }
  tokens.emplace_back().column = static_cast<int>(at) + 1;
}

std::string shown(const Token& token) {
  switch (token.kind) {
    case TokenKind::kEnd:
      return "the end of the line";
    case TokenKind::kString:
      return "a string";
    default:
      return "'" + token.text + "'";
  }
}

}  // namespace stf
