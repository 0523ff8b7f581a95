/*
 * Splits one line of the language into tokens that carry their column, length and text. lex_line
 * picks a branch by the class of the first character, reads ordinary decimals itself and leaves
 * other numbers to number(). Problems do not stop it: they become kBad tokens whose text is the
 * message, to be reported by whoever reads the tokens. Names, numbers and strings are views into
 * the line, so the line's text must outlive its tokens.
 */
#include "table/language_lexer.h"

#include <array>
#include <limits>

#include "table/bits.h"

namespace stf {
namespace {

// What a character may begin or continue, looked up once a character: a table of 20,000
// rows is some 200,000 of them.
enum CharClass : std::uint8_t {
  kLetter,  // a name's first character: letters and '_'
  kDigit,   // a number's, and a name's after the first
  kBlank,   // ' ' and tab
  kPunctuation,
  kQuote,
  kComment,
  kOther,  // a character of no token
};
constexpr std::array<std::uint8_t, 256> kClasses = [] {
  std::array<std::uint8_t, 256> classes{};
  // Needed because the array starts as zeros, and zero is kLetter.
  for (std::uint8_t& c : classes) c = kOther;
  for (int c = 'A'; c <= 'Z'; ++c) classes[static_cast<std::size_t>(c)] = kLetter;
  for (int c = 'a'; c <= 'z'; ++c) classes[static_cast<std::size_t>(c)] = kLetter;
  classes['_'] = kLetter;
  for (int c = '0'; c <= '9'; ++c) classes[static_cast<std::size_t>(c)] = kDigit;
  classes[' '] = classes['\t'] = kBlank;
  for (char c : std::string_view("+-*/%&|^~!<>?:()[]{},=.")) classes[static_cast<unsigned char>(c)] = kPunctuation;
  classes['"'] = kQuote;
  classes['#'] = kComment;
  return classes;
}();
// The most digits of a decimal that fits in 64 bits whatever they are.
constexpr std::size_t kShortDecimal = 18;

// The cast matters where char is signed: a byte above 127 would otherwise be a negative index.
std::uint8_t class_of(char c) { return kClasses[static_cast<unsigned char>(c)]; }
// Relies on kLetter and kDigit being the first two classes; a class put before or between them
// would become part of names.
bool name_char(char c) { return class_of(c) <= kDigit; }

// The two-character operators; any other punctuation of the language is one character.
constexpr std::string_view kPairs[] = {"..", "<<", ">>", "<=", ">=", "==", "!=", "&&", "||"};
// '.' is punctuation but not listed here, so a lone '.' is an unexpected character while '..' is
// an operator.
constexpr std::string_view kSingles = "+-*/%&|^~!<>?:()[]{},=";

Token bad(int column, int length, std::string why) {
  Token token;
  token.kind = TokenKind::kBad;
  // The message lives behind a shared pointer so that copies of the token share one string and
  // `text` stays valid. A string held in the token itself could move its short text along with the
  // token and leave the view dangling.
  token.why = std::make_shared<const std::string>(std::move(why));
  token.text = std::string_view(*token.why);
  token.column = column;
  token.length = length;
  return token;
}

// The two-character operator `c` `d` begin, or none: asked of every operator of every
// line, so answered without a search.
std::string_view pair_at(char c, char d) {
  // The indexes are positions in kPairs, so the two must be changed together.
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
  // Takes the whole run of letters, digits and '_', so 12ab is one bad number and not a number
  // followed by a name.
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
    // Leading zeros count towards the 64. A binary number may set its top bit, unlike hex and
    // decimal, which stop at the signed maximum.
    if (digits.size() > 64) return refuse("'" + token.text + "' has too many digits");
    for (char c : digits) {
      if (c != '0' && c != '1' && c != 'X')
        return refuse("'" + token.text + "' is not a binary number or pattern");
      // X is a bit that does not matter: care and value both get 0 there. From zero, 0b1X0 gives
      // care 101, value 100 and sets pattern.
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
    // A wrong character only clears `plain`; v then wraps harmlessly as unsigned and is dropped.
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
  // No value has two causes. If some character is not a digit of the base, that is reported;
  // otherwise the number is taken as too large below.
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

// Returns a column counted from 1, or 0 for no comment. Quotes are treated as in lex_line: an
// unclosed one hides any later '#'. For `a "#" # b` the result is 7.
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

// Flattened: the pushing of each token inlined, as the lexer spends its time on little else.
[[gnu::flatten]] void lex_line(std::string_view line, std::vector<Token>& tokens) {
  // Clearing keeps the vector's capacity, so a caller that passes the same vector for many lines
  // seldom allocates.
  tokens.clear();
  const char* const text = line.data();
  const std::size_t size = line.size();
  std::size_t at = 0;
  while (at < size) {
    const char c = text[at];
    const int column = static_cast<int>(at) + 1;
    // Blanks and a comment may still follow the last allowed token. Past the limit the rest of the
    // line becomes one bad token, so the result holds at most kMaxLineTokens + 2 tokens, the end
    // included.
    if (tokens.size() >= kMaxLineTokens && class_of(c) != kBlank && class_of(c) != kComment) {
      tokens.push_back(bad(column, static_cast<int>(size - at),
                           "the line holds more than " + std::to_string(kMaxLineTokens) +
                               " tokens"));
      at = size;
      break;
    }
    switch (class_of(c)) {
      case kBlank:
        ++at;
        continue;
      // Leaves only the switch; the break after it then ends the loop. The other cases must
      // therefore use continue.
      case kComment:
        break;
      case kLetter: {
        std::size_t end = at + 1;
        while (end < size && name_char(text[end])) ++end;
        Token& token = tokens.emplace_back();
        token.kind = TokenKind::kName;
        token.text = std::string_view(text + at, end - at);
        token.column = column;
        token.length = static_cast<int>(end - at);
        at = end;
        continue;
      }
      case kDigit: {
        // A short decimal, the usual number, at once; any other through number().
        std::uint64_t value = 0;
        std::size_t end = at;
        // Reads at most 19 digits, which still fit in 64 bits unsigned. A 19th digit, or a name
        // character as in 0x1F, sends the whole number to number() from its start.
        while (end < size && end - at <= kShortDecimal && class_of(text[end]) == kDigit)
          value = value * 10 + static_cast<std::uint64_t>(text[end++] - '0');
        Token& token = tokens.emplace_back();
        if (end - at > kShortDecimal || (end < size && name_char(text[end]))) {
          number(line, at, token);
          // A refused number keeps the length of its run, so this steps past good and bad ones
          // alike.
          at += static_cast<std::size_t>(token.length);
          continue;
        }
        token.kind = TokenKind::kNumber;
        token.text = std::string_view(text + at, end - at);
        token.column = column;
        token.length = static_cast<int>(end - at);
        token.value = value;
        token.care = ~std::uint64_t{0};
        at = end;
        continue;
      }
      case kQuote: {
        // There are no escapes: the next quote ends the string. `text` leaves the quotes out while
        // `length` counts them, so "ab" has text of 2 and length 4.
        const std::size_t close = line.find('"', at + 1);
        if (close == std::string_view::npos) {
          tokens.push_back(
              bad(column, static_cast<int>(size - at), "the string has no closing '\"'"));
          at = size;
          continue;
        }
        Token& token = tokens.emplace_back();
        token.kind = TokenKind::kString;
        token.text = std::string_view(text + at + 1, close - at - 1);
        token.column = column;
        token.length = static_cast<int>(close - at + 1);
        at = close + 1;
        continue;
      }
      default: {
        std::string_view op;
        // Pairs are tried first, so '<<=' becomes '<<' and '='.
        if (at + 1 < size) op = pair_at(c, text[at + 1]);
        if (op.empty() && kSingles.find(c) != std::string_view::npos)
          op = std::string_view(text + at, 1);
        if (op.empty()) {
          tokens.push_back(bad(column, 1, "unexpected character"));
          ++at;
          continue;
        }
        Token& token = tokens.emplace_back();
        token.kind = TokenKind::kOperator;
        token.column = column;
        token.text = op;
        token.length = static_cast<int>(op.size());
        at += op.size();
        continue;
      }
    }
    break;  // a comment
  }
  // The end token is added on every path, so the result is never empty. Its column is that of the
  // '#', or one past the line's last character.
  tokens.emplace_back().column = static_cast<int>(at) + 1;
}

std::string shown(const Token& token) {
  switch (token.kind) {
    case TokenKind::kEnd:
      return "the end of the line";
    case TokenKind::kString:
      return "a string";
    // A kBad token lands here too and shows its message in quotes; LayoutReader::fail discards
    // that and uses the message itself.
    default:
      return "'" + token.text + "'";
  }
}

}  // namespace stf
