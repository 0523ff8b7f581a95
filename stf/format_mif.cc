// Read here rather than by the library: its reader takes ranges of at most 255 addresses,
// cuts values wider than WIDTH without a word, and leaves DEPTH aside.
#include "stf/format_mif.h"

#include <srecord/output/file/mif.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "stf/srecord_glue.h"

namespace stf {
namespace {

// ASCII letters alone are raised and other characters come back unchanged, so keyword matching
// does not depend on the locale.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Letters, digits and '_' run together into one token. A '-' is not among them, so a signed value
// such as -5 never forms a number, even where the radix is DEC.
bool is_word_character(char c) {
  return (c >= '0' && c <= '9') || (upper(c) >= 'A' && upper(c) <= 'Z') || c == '_';
}

bool same_word(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

// The value of `digits` in `radix`, or none when a digit does not belong to it; values past
// the largest image stop growing.
std::optional<std::size_t> number_in(std::string_view digits, int radix) {
  // Letters count on from 10 in either case. In radix 16, "FF" gives 15, then 15 × 16 + 15 = 255.
  std::size_t value = 0;
  for (const char c : digits) {
    const int digit = c <= '9'                             ? c - '0'
                      : upper(c) >= 'A' && upper(c) <= 'Z' ? upper(c) - 'A' + 10
                                                           : 99;
    if (c == '_' || digit >= radix) return std::nullopt;
    // Growth stops once the value is past kLargestImage, so a very long number cannot overflow and
    // wrap round to a small one that would pass the callers' range checks. The loop still runs on,
    // so a wrong digit further along is still found.
    if (value <= kLargestImage)
      value = value * static_cast<std::size_t>(radix) + static_cast<std::size_t>(digit);
  }
  return value;
}

std::optional<int> radix_named(std::string_view name) {
  // DEC and UNS mean the same here, since no token carries a sign.
  static constexpr std::array<std::pair<std::string_view, int>, 5> kRadixes{
      {{"HEX", 16}, {"DEC", 10}, {"UNS", 10}, {"OCT", 8}, {"BIN", 2}}};
  for (const auto& [radix_name, radix] : kRadixes)
    if (same_word(name, radix_name)) return radix;
  return std::nullopt;
}

std::string shown(std::string_view token) {
  // A token can be as long as its line, so a message quotes its first 24 characters and marks the
  // cut with dots.
  return "'" + std::string(token.substr(0, 24)) + (token.size() > 24 ? "...'" : "'");
}

// The reading of one file: tokens in, one at a time, each with its line.
class MifReading {
 public:
  MifReading(const ImageFile& file, Strictness strictness) : problems_(file, strictness) {}

  // Takes the next token; false when the reading stops.
  bool take(std::string_view token, std::size_t line) {
    // Stored before anything else, because problem() reports whatever line is in line_.
    line_ = line;
    // After a problem the tokens are swallowed up to and including the next ';', so the token that
    // follows it opens a new statement or entry.
    if (skipping_) {
      skipping_ = token != ";";
      return true;
    }
    switch (part_) {
      case Part::kHeader:
        return header(token);
      case Part::kContent:
        return content(token);
      case Part::kEnd:
        if (token == ";") {
          part_ = Part::kAfter;
          return true;
        }
        return trouble_skipping("END must be followed by ';'");
      case Part::kAfter:
        // Blanks and comments never become tokens, so they may still follow END; without reaching
        // this.
        return problem("text after END;");
    }
    return true;
  }

  // The end of the file: the image, or the refusal.
  Result<ReadImage> finish(std::size_t last_line) {
    // A file can stop in the middle of a part, which take() cannot notice. Where problem() lets
    // the reading go on, an unfinished file still yields the bytes read so far, with its warnings.
    line_ = last_line;
    if (part_ == Part::kHeader && !problem("the file has no CONTENT BEGIN"))
      return problems_.refusal();
    if ((part_ == Part::kContent || part_ == Part::kEnd) && !problem("the file ends before END;"))
      return problems_.refusal();
    return ReadImage{image_.take_bytes(), image_.take_present(), problems_.warnings()};
  }

  // Why a strict reading stopped.
  const Failure& refusal() const { return problems_.refusal(); }

  // A token past the file's grammar.
  bool bad_character(std::string_view token, std::size_t line) {
    line_ = line;
    return trouble_skipping(shown(token) + " has no place in a memory initialization file");
  }

 private:
  // The parts follow one another in this order and the reading never goes back to an earlier one.
  enum class Part { kHeader, kContent, kEnd, kAfter };
  // Where an entry of the content is: its address (or range) first, then ':', then values.
  enum class Entry { kAddress, kRangeFirst, kRangeDots, kRangeLast, kRangeClose, kColon, kValues };

  // The result says whether to go on, not whether the token was right: true means the problem was
  // noted and reading continues, false means it stops. The parsing methods pass this result
  // straight back through take() to read_mif.
  bool problem(std::string_view reason) { return problems_.note(line_, reason); }
  bool trouble_skipping(std::string_view reason) {
    // Entry and statement are reset here because the skipped tokens never reach them. Bytes
    // already placed stay: in `1 : 05 XY 07;` the 05 is kept at address 1, XY is reported and 07
    // is dropped.
    skipping_ = true;
    entry_ = Entry::kAddress;
    statement_.clear();
    return problem(reason);
  }

  bool header(std::string_view token) {
    if (token != ";") {
      // A fourth token means the ';' was left out. In `DEPTH = 16 WIDTH = 8;` the trouble is seen
      // at WIDTH, and the rest up to the ';' is lost with it.
      if (statement_.size() == 3) return trouble_skipping("a statement must end with ';'");
      statement_.emplace_back(token);
      // CONTENT BEGIN has no ';' of its own, so it is recognized as soon as its second word
      // arrives, not at the end of a statement.
      if (statement_.size() == 2 && same_word(statement_[0], "CONTENT") &&
          same_word(statement_[1], "BEGIN")) {
        statement_.clear();
        part_ = Part::kContent;
        // The part has already changed, so a reading that goes on past a missing DEPTH or WIDTH
        // takes the next token as content.
        if (depth_ == 0 && !problem("CONTENT BEGIN comes before DEPTH is given")) return false;
        if (!width_given_ && !problem("CONTENT BEGIN comes before WIDTH is given")) return false;
      }
      return true;
    }
    // A moved-from vector holds an unspecified value, so the clear() after it is what guarantees
    // that the next statement starts empty.
    const std::vector<std::string> statement = std::move(statement_);
    statement_.clear();
    if (statement.size() != 3 || statement[1] != "=")
      return problem("a statement of the header must be NAME = VALUE;");
    const std::string& name = statement[0];
    const std::string& value = statement[2];
    if (same_word(name, "WIDTH") || same_word(name, "DEPTH")) {
      // Both numbers are decimal whatever the radix statements say; those govern the content
      // alone. Zero is refused, which leaves depth_ == 0 free to mean that no DEPTH was given.
      const std::optional<std::size_t> number = number_in(value, 10);
      if (!number || *number == 0) return problem(shown(value) + " is not a number of " + name);
      if (same_word(name, "WIDTH")) {
        // Set before the value is judged, so that a wrong WIDTH is not reported a second time as
        // missing at CONTENT BEGIN.
        width_given_ = true;
        if (*number != 8)
          return problem("WIDTH = " + value + ": only memories 8 bits wide are read");
      } else if (*number > kLargestImage) {
        return problem("DEPTH = " + value + " is past the largest image (16M)");
      } else {
        depth_ = *number;
        // The image gets its full length here, so addresses that no entry mentions still belong to
        // it.
        image_.extend(depth_);
      }
    } else if (same_word(name, "ADDRESS_RADIX") || same_word(name, "DATA_RADIX")) {
      const std::optional<int> radix = radix_named(value);
      if (!radix) return problem(shown(value) + " is not a radix (HEX, DEC, UNS, OCT or BIN)");
      (same_word(name, "DATA_RADIX") ? data_radix_ : address_radix_) = *radix;
    } else {
      return problem(shown(name) + " is not WIDTH, DEPTH, ADDRESS_RADIX or DATA_RADIX");
    }
    return true;
  }

  bool content(std::string_view token) {
    // A plain entry goes from kAddress to kColon to kValues; a '[' takes the way through the four
    // range steps and joins it at kColon. The closing ';' leads back to kAddress.
    switch (entry_) {
      case Entry::kAddress:
        // Tested before the address is read. No address is lost by it, since N is not a digit in
        // any radix the header can name.
        if (same_word(token, "END")) {
          part_ = Part::kEnd;
          return true;
        }
        if (token == "[") {
          entry_ = Entry::kRangeFirst;
          return true;
        }
        if (!address(token, first_)) return trouble_skipping(shown(token) + " is not an address");
        // A single address is kept as a range whose ends are equal, which is how value() tells the
        // two apart. `[5..5]` therefore behaves like a plain 5.
        last_ = first_;
        entry_ = Entry::kColon;
        return true;
      case Entry::kRangeFirst:
        if (!address(token, first_)) return trouble_skipping(shown(token) + " is not an address");
        entry_ = Entry::kRangeDots;
        return true;
      case Entry::kRangeDots:
        if (token != "..") return trouble_skipping("a range must be [FIRST..LAST]");
        entry_ = Entry::kRangeLast;
        return true;
      case Entry::kRangeLast:
        if (!address(token, last_)) return trouble_skipping(shown(token) + " is not an address");
        if (last_ < first_) return trouble_skipping("the range ends before it starts");
        entry_ = Entry::kRangeClose;
        return true;
      case Entry::kRangeClose:
        if (token != "]") return trouble_skipping("a range must be [FIRST..LAST]");
        entry_ = Entry::kColon;
        return true;
      case Entry::kColon:
        if (token != ":") return trouble_skipping("the address must be followed by ':'");
        entry_ = Entry::kValues;
        values_ = 0;
        return true;
      case Entry::kValues:
        if (token == ";") {
          // The ';' has been consumed already, so an empty entry is noted without skipping;
          // trouble_skipping would swallow the whole next entry.
          entry_ = Entry::kAddress;
          if (values_ == 0) return problem("the entry has no value");
          return true;
        }
        return value(token);
    }
    return true;
  }

  // Judges the digits alone. Whether the address lies inside the memory is left to value(), which
  // checks each address it fills.
  bool address(std::string_view token, std::size_t& into) {
    const std::optional<std::size_t> number = number_in(token, address_radix_);
    if (!number) return false;
    into = *number;
    return true;
  }

  bool value(std::string_view token) {
    const std::optional<std::size_t> number = number_in(token, data_radix_);
    if (!number) return trouble_skipping(shown(token) + " is not a value");
    if (*number > 0xFF) return trouble_skipping(shown(token) + " is wider than WIDTH = 8");
    if (last_ != first_ && values_ > 0) return trouble_skipping("a range takes one value");
    // A range's one value fills it; further values after an address go on from it.
    const std::size_t from = first_ + values_, to = last_ != first_ ? last_ : from;
    // In hex, `10 : 1 2 3;` puts its values at 10, 11 and 12, because values_ moves the start on
    // by one each time. `[0..3] : FF;` makes one pass here and fills four addresses.
    ++values_;
    for (std::size_t at = from; at <= to; ++at) {
      // Checked inside the loop, so a range with a huge end stops at the first address outside
      // instead of running to its end. With DEPTH = 4, `[2..9] : 7;` fills 2 and 3 and reports 4.
      // Without a DEPTH the largest image is the bound.
      if ((depth_ > 0 && at >= depth_) || at >= kLargestImage)
        return trouble_skipping("address " + hex_number(at) + " is past DEPTH = " +
                                std::to_string(depth_ > 0 ? depth_ : kLargestImage));
      const auto byte = static_cast<std::uint8_t>(*number);
      // A conflict that problem() lets pass does not end the loop: the rest of the range is still
      // filled.
      if (image_.put(at, byte) == ImageBuilder::Put::kConflict &&
          !problem(conflict_reason(at, image_.at(at), byte)))
        return false;
    }
    return true;
  }

  Problems problems_;
  ImageBuilder image_;
  Part part_ = Part::kHeader;
  Entry entry_ = Entry::kAddress;
  bool skipping_ = false;  // to the next ';', past a problem
  bool width_given_ = false;
  std::vector<std::string> statement_;  // of the header, up to its ';'
  // first_ and last_ are the ends of the current entry, and values_ counts the values it has had
  // since its ':'.
  std::size_t depth_ = 0, first_ = 0, last_ = 0, values_ = 0, line_ = 0;
  // Hex applies to whichever radix the header does not name.
  int address_radix_ = 16, data_radix_ = 16;
};

}  // namespace

Done write_mif(std::span<const std::uint8_t> bytes, std::string_view title, const Placement&,
               TextSink& out) {
  // The library names the command line of its own program; the file is made by ours.
  const HeadEdit made_by_us = [](std::string& head) {
    // The rest of the line after this phrase is replaced. Without a line end the count is npos,
    // which replace() takes as the rest of the string; without the phrase the head stays as it is.
    constexpr std::string_view kMade = "-- Generated automatically by ";
    if (const std::size_t at = head.find(kMade); at != std::string::npos) {
      const std::size_t end = head.find('\n', at);
      head.replace(at + kMade.size(), end == std::string::npos ? end : end - at - kMade.size(),
                   "stf build -f mif");
    }
  };
  // The Placement has no part in this format, so `{}` is passed on in its place.
  return write_through_library({srecord::output_file_mif::create, TitleRecord::kWritten,
                                StartRecord::kLeftOut, 0, made_by_us},
                               bytes, title, {}, out);
}

Result<ReadImage> read_mif(const ImageFile& file, Strictness strictness) {
  Result<LineReader> lines = LineReader::open(file);
  if (!lines.ok()) return lines.failure();
  MifReading reading(file, strictness);
  // Kept outside the line loop because a '%' comment may run over several lines. Tokens end with
  // their line, while statements and entries may go on to the next.
  bool in_comment = false;  // between two '%'
  std::string_view line;
  for (;;) {
    const Result<bool> more = lines->next(line);
    if (!more.ok()) return more.failure();
    if (!*more) break;
    const std::size_t number = lines->line_number();
    for (std::size_t at = 0; at < line.size();) {
      const char c = line[at];
      std::size_t end = at + 1;
      if (in_comment || c == '%') {
        // An opening '%' must not be found as its own end, so the search starts one further on: in
        // `%x% 5` the close is at 2 and reading resumes at 3. This comes before the test for "--",
        // so dashes inside such a comment cannot hide its closing '%'.
        const std::size_t close = line.find('%', in_comment ? at : at + 1);
        in_comment = close == std::string_view::npos;
        at = in_comment ? line.size() : close + 1;
        continue;
      }
      if (c == ' ' || c == '\t' || c == '\f') {
        ++at;
        continue;
      }
      if (line.substr(at, 2) == "--") break;
      bool sound = true;
      if (is_word_character(c)) {
        while (end < line.size() && is_word_character(line[end])) ++end;
      } else if (line.substr(at, 2) == "..") {
        end = at + 2;
      } else if (std::string_view("=;:[]").find(c) == std::string_view::npos) {
        sound = false;
      }
      // Except for words and "..", a token is a single character, as end was set to at + 1.
      const std::string_view token = line.substr(at, end - at);
      if (!(sound ? reading.take(token, number) : reading.bad_character(token, number)))
        return reading.refusal();
      at = end;
    }
  }
  return reading.finish(lines->line_number());
}

bool looks_like_mif(const FileHead& head) {
  for (std::size_t at = 0; at < head.text.size();) {
    // A last line without a line end stops at the end of the text; at then passes the size and the
    // loop ends.
    const std::size_t end = std::min(head.text.find('\n', at), head.text.size());
    std::string_view line = head.text.substr(at, end - at);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    // The keyword must be a whole word: `DEPTH=16` counts, `DEPTHS` does not. Lines above it, such
    // as a title comment, do not matter.
    for (const std::string_view key : {"DEPTH", "WIDTH", "ADDRESS_RADIX", "DATA_RADIX", "CONTENT"})
      if (same_word(line.substr(0, key.size()), key) &&
          (line.size() == key.size() || !is_word_character(line[key.size()])))
        return true;
    at = end + 1;
  }
  return false;
}

}  // namespace stf
