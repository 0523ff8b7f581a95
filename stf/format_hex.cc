/*
 * Writes a byte image as lines of hex and reads text made of hex or binary words. In both reading
 * and recognition, for_each_word splits a line and word_of judges each word, so a guess at the
 * format follows the same word rules as the reading itself. read_words then places the values at a
 * running address, which an `@` word resets. The state of a block comment has to be carried from
 * line to line by the caller, and the lines have to be passed in order.
 */
#include "stf/format_hex.h"

#include <algorithm>
#include <array>

#include "table/hex_image.h"

namespace stf {
namespace {

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The character must be a hex digit already. Setting bit 0x20 folds upper case to lower: 'B'
// becomes 'b', which gives 11.
int hex_value(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\f'; }

// A '/' at the very end of a line starts no comment; it stays part of a word, which word_of then
// refuses.
bool comment_at(std::string_view line, std::size_t at) {
  return line[at] == '/' && at + 1 < line.size() && (line[at + 1] == '/' || line[at + 1] == '*');
}

// Hands each word of a line (a run of characters between blanks and comments) to
// `visit`, which returns false to stop; `in_comment` carries a /* */ comment from line to
// line. False when `visit` stopped.
template <typename Visit>
bool for_each_word(std::string_view line, bool& in_comment, Visit visit) {
  for (std::size_t at = 0; at < line.size();) {
    if (in_comment) {
      const std::size_t end = line.find("*/", at);
      if (end == std::string_view::npos) return true;
      at = end + 2;
      in_comment = false;
    } else if (is_blank(line[at])) {
      ++at;
    } else if (comment_at(line, at)) {
      if (line[at + 1] == '/') return true;
      in_comment = true;
      at += 2;
    } else {
      std::size_t end = at;
      while (end < line.size() && !is_blank(line[end]) && !comment_at(line, end)) ++end;
      if (!visit(line.substr(at, end - at))) return false;
      at = end;
    }
  }
  return true;
}

// A word as it means: a value or an address, or what is wrong with it.
struct Word {
  bool address = false;
  std::size_t value = 0;  // at most a little past the largest image
  std::string problem;    // empty when sound
};

std::string shown(std::string_view word) {
  return "'" + std::string(word.substr(0, 24)) + (word.size() > 24 ? "...'" : "'");
}

bool is_digit_of(WordDigits digits, char c) {
  return digits == WordDigits::kHex ? is_hex_digit(c) : c == '0' || c == '1';
}

Word word_of(std::string_view text, WordDigits radix = WordDigits::kHex) {
  const char* const kind =
      radix == WordDigits::kHex ? " is not a hex word" : " is not a binary word";
  Word word;
  // Set before the first return, since read_words asks even of a faulty word whether it was an
  // address.
  word.address = text[0] == '@';
  const std::string_view digits = text.substr(word.address ? 1 : 0);
  if (digits.empty() || digits[0] == '_') {
    word.problem = shown(text) + (word.address ? " is not an address" : kind);
    return word;
  }
  // A simulator's $readmemh ends an address at a '_', reading the rest as a word: refused
  // rather than read otherwise.
  if (word.address && digits.find('_') != std::string_view::npos) {
    word.problem =
        shown(text) + " is not an address: '_' may stand between the digits of values only";
    return word;
  }
  // Checked ahead of the digits, where the x would be reported as an unknown digit. The b counts
  // as a prefix in binary text only: in hex text, 0b1 is a sound word with the value B1.
  if (digits.size() > 2 && digits[0] == '0' &&
      (digits[1] == 'x' || digits[1] == 'X' ||
       (radix == WordDigits::kBinary && (digits[1] == 'b' || digits[1] == 'B')))) {
    word.problem = shown(text) + kind + ": the digits are written without 0" + digits[1];
    return word;
  }
  // Addresses are hex in $readmemb too.
  const WordDigits own = word.address ? WordDigits::kHex : radix;
  for (const char c : digits) {
    if (is_digit_of(own, c)) {
      // Growth stops once the value is past the largest image, so no number of digits can overflow
      // it, yet the remaining characters are still checked. The range tests below see a value
      // large enough to fail.
      if (word.value <= kLargestImage)
        word.value = word.value * (own == WordDigits::kHex ? 16 : 2) +
                     static_cast<std::size_t>(hex_value(c));
    } else if (c == 'x' || c == 'X' || c == 'z' || c == 'Z') {
      word.problem = shown(text) + " has an unknown digit (x or z), which a memory cannot hold";
      return word;
    } else if (c != '_') {
      word.problem = shown(text) + (text[0] == ':' ? " is an Intel HEX record, not hex words "
                                                     "(name the format: --a-format or --b-format)"
                                                   : kind);
      return word;
    }
  }
  if (!word.address && word.value > 0xFF)
    word.problem = shown(text) + (radix == WordDigits::kHex ? " is more than a byte (FF)"
                                                            : " is more than a byte (11111111)");
  // Addresses count from 0, so kLargestImage itself is already one too far.
  if (word.address && word.value >= kLargestImage)
    word.problem = shown(text) + " is past the largest image (16M)";
  return word;
}

// Words that start a line at the top of the head, with at least one value among them.
bool first_words_are(std::string_view text, WordDigits radix, std::size_t shortest) {
  bool in_comment = false, any = false, sound = true;
  for (std::size_t at = 0; at < text.size() && !any;) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    std::string_view line = text.substr(at, end - at);
    // '\r' is not a blank here and would otherwise stick to the line's last word.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    for_each_word(line, in_comment, [&](std::string_view text) {
      const Word word = word_of(text, radix);
      // This `text` is the word, not the head. The minimum length applies to values alone,
      // counting any '_' in them.
      sound = sound && word.problem.empty() && (word.address || text.size() >= shortest);
      any = any || !word.address;
      return sound;
    });
    if (!sound) return false;
    at = end + 1;
  }
  return any;
}

}  // namespace

Done write_hex(std::span<const std::uint8_t> bytes, std::string_view, const Placement&,
               TextSink& out) {
  std::array<char, kHexLineColumns> line;
  for (std::size_t at = 0; at < bytes.size() && !out.failed(); at += kValuesPerHexLine) {
    // The last line may be short: 20 bytes at sixteen a line give counts of 16 and 4.
    const std::size_t count = std::min<std::size_t>(kValuesPerHexLine, bytes.size() - at);
    out.put(hex_image_line(bytes.data() + at, count, line));
    out.put("\r\n");
  }
  out.put("\r\n");
  return {};
}

// If a cut head has no line end at all, rfind gives npos, and npos + 1 is 0: the text is then
// empty and the answer false.
bool looks_like_words(const FileHead& head, WordDigits digits, std::size_t shortest) {
  // A cut head ends in a partial line, which may cut a word short.
  return first_words_are(
      head.end == HeadEnd::kCut ? head.text.substr(0, head.text.rfind('\n') + 1) : head.text,
      digits, shortest);
}

bool looks_like_hex_words(const FileHead& head) {
  return looks_like_words(head, WordDigits::kHex, 1);
}

Result<ReadImage> read_hex_words(const ImageFile& file, Strictness strictness) {
  return read_words(file, strictness, WordDigits::kHex);
}

Result<ReadImage> read_words(const ImageFile& file, Strictness strictness, WordDigits digits) {
  Result<LineReader> lines = LineReader::open(file);
  if (!lines.ok()) return lines.failure();
  Problems problems(file, strictness);
  ImageBuilder image;
  std::size_t address = 0, comment_line = 0;
  bool in_comment = false;
  std::string_view line;
  for (;;) {
    const Result<bool> more = lines->next(line);
    if (!more.ok()) return more.failure();
    if (!*more) break;
    const std::size_t number = lines->line_number();
    const bool was_in_comment = in_comment;
    const bool read_on = for_each_word(line, in_comment, [&](std::string_view text) {
      const Word word = word_of(text, digits);
      if (!word.problem.empty()) {
        // A value that cannot be read still takes its address, which it leaves out.
        if (!word.address && address < kLargestImage) image.extend(++address);
        return problems.note(number, word.problem);
      }
      if (word.address) {
        address = word.value;
        return true;
      }
      // An `@` may lead back to an address that already has a value, so a conflict is possible
      // here. After kTooFar the address does not advance; after a conflict that lets the reading
      // go on it does.
      switch (image.put(address, static_cast<std::uint8_t>(word.value))) {
        case ImageBuilder::Put::kTooFar:
          return problems.note(number, too_far_reason(address));
        case ImageBuilder::Put::kConflict:
          if (!problems.note(number, conflict_reason(address, image.at(address),
                                                     static_cast<std::uint8_t>(word.value))))
            return false;
          break;
        case ImageBuilder::Put::kNew:
        case ImageBuilder::Put::kSame:
          break;
      }
      ++address;
      return true;
    });
    if (!read_on) return problems.refusal();
    if (in_comment && !was_in_comment) comment_line = number;
  }
  // A comment left open hides all text after it, so the end of the file is not accepted silently.
  if (in_comment && !problems.note(comment_line, "the comment that starts here has no end (*/)"))
    return problems.refusal();
  return ReadImage{image.take_bytes(), image.take_present(), problems.warnings()};
}

}  // namespace stf
