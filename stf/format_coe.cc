/*
 * Writes a byte image as COE text and reads such text back through a small state machine. read_coe
 * cuts each line into words and punctuation and hands them to a CoeReading, whose state says what
 * may come next and whose address_ says where the next value goes. Its take, end_statement and
 * bad_character return false once a problem stops the reading, and the caller must then return
 * refusal(). finish() comes last and turns what was gathered into the image. looks_like_coe shares
 * the keywords and word rules but reads no values.
 */
#include "stf/format_coe.h"

#include <algorithm>
#include <optional>

namespace stf {
namespace {

constexpr std::string_view kRadixKey = "memory_initialization_radix";
constexpr std::string_view kVectorKey = "memory_initialization_vector";

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// '_' counts, so that a keyword comes out as one token; inside a value it is then refused by
// value_of.
bool is_word_character(char c) {
  return (c >= '0' && c <= '9') || (lower(c) >= 'a' && lower(c) <= 'z') || c == '_';
}

bool same_word(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

std::string shown(std::string_view word) {
  return "'" + std::string(word.substr(0, 24)) + (word.size() > 24 ? "...'" : "'");
}

// The value of `digits` in `radix`, or none when a digit is not of it; past 0xFFFF it stays
// there, as far as a byte's check needs.
std::optional<unsigned> value_of(std::string_view digits, unsigned radix) {
  unsigned value = 0;
  for (const char c : digits) {
    const char l = lower(c);
    // 99 means no digit at all: it lies above the radixes in use, so '_' or '=' fails the test
    // below, as does '2' in radix 2.
    const unsigned digit = l >= '0' && l <= '9'   ? static_cast<unsigned>(l - '0')
                           : l >= 'a' && l <= 'z' ? static_cast<unsigned>(l - 'a' + 10)
                                                  : 99;
    if (digit >= radix) return std::nullopt;
    // The cap keeps a long run of digits from overflowing: from 0x10000 the next step gives
    // 0x10000 again, still far above 0xFF.
    value = std::min(value * radix + digit, 0x10000u);
  }
  return value;
}

// The reading of a COE file, a token at a time.
class CoeReading {
 public:
  CoeReading(const ImageFile& file, Strictness strictness) : problems_(file, strictness) {}

  // A word, '=' or ','; false when the reading stops.
  bool take(std::string_view token, std::size_t line) {
    switch (state_) {
      case State::kKeyword:
        // Once a vector has ended, a further word is skipped up to its ';', even if it is one of
        // the two keywords.
        if (after_vector_)
          return skip(line, shown(token) + " after the vector, which ends at line " +
                                std::to_string(vector_end_));
        if (same_word(token, kRadixKey)) {
          state_ = State::kRadixEquals;
          return true;
        }
        if (same_word(token, kVectorKey)) {
          state_ = State::kVectorEquals;
          // Nonzero from here on, which tells finish() that a vector was begun, even if its '='
          // turns out to be missing.
          vector_line_ = line;
          // If the reading goes on, radix_ stays 0 and value() takes the digits as hex.
          if (radix_ == 0)
            return note(line, "the vector comes before " + std::string(kRadixKey) +
                                  ", which says how to read it");
          return true;
        }
        return skip(line, shown(token) + " is not a keyword of a memory's COE file (" +
                              std::string(kRadixKey) + ", " + std::string(kVectorKey) + ")");
      case State::kRadixEquals:
      case State::kVectorEquals:
        if (token != "=") return skip(line, "'=' is missing after the keyword");
        state_ = state_ == State::kRadixEquals ? State::kRadix : State::kValues;
        return true;
      case State::kRadix: {
        const std::optional<unsigned> radix = value_of(token, 10);
        // Set before the checks: however the radix turns out, only a ';' may follow it. A second
        // radix leaves the first in force.
        state_ = State::kStatementEnd;
        if (radix_ != 0) return note(line, "the radix is given a second time");
        if (!radix || (*radix != 2 && *radix != 10 && *radix != 16)) {
          radix_ = 16;  // read on as the writers mostly write
          return note(line, shown(token) + " is not a radix of COE files (2, 10 or 16)");
        }
        radix_ = *radix;
        return true;
      }
      case State::kStatementEnd:
        return skip(line, shown(token) + " where the statement ends (';')");
      case State::kValues:
        if (token == ",") {
          // In `01,,03` the second comma stands for the value of address 1, so 03 still lands at
          // address 2 if the reading goes on.
          if (comma_pending_) {
            leave_out();
            return note(line, "two commas with no value between them");
          }
          comma_pending_ = true;
          return true;
        }
        comma_pending_ = false;
        return value(token, line);
      case State::kSkipping:
        return true;
    }
    return true;
  }

  // Whether a statement has begun and not yet ended.
  bool in_statement() const { return state_ != State::kKeyword; }

  // A ';': the statement ends.
  bool end_statement(std::size_t line) {
    // state_ is reset before any note, so that a reading that goes on starts a new statement;
    // `was` tells what the ';' cut off. kStatementEnd is the regular end of a radix, and kSkipping
    // was noted on entry, so both pass silently.
    const State was = state_;
    state_ = State::kKeyword;
    if (was == State::kValues) {
      after_vector_ = true;
      vector_end_ = line;
      if (comma_pending_) return note(line, "a comma with no value after it ends the vector");
      return true;
    }
    if (was == State::kRadixEquals || was == State::kVectorEquals)
      return note(line, "'=' is missing after the keyword");
    if (was == State::kRadix) return note(line, "the radix is missing");
    return true;
  }

  // Among the values the character counts as a lost one and uses up an address; elsewhere the
  // state stays as it was.
  bool bad_character(std::string_view token, std::size_t line) {
    if (state_ == State::kValues) leave_out();
    return note(line, shown(token) + " has no place in a COE file");
  }

  // A vector skipped for want of its '=' has been noted already; its vector_line_ keeps it from
  // being reported here as absent too.
  Result<ReadImage> finish(std::size_t last_line) {
    if (state_ == State::kValues) {
      if (!problems_.note(vector_line_, "the vector that starts here has no end (';')"))
        return problems_.refusal();
    } else if (!after_vector_ && vector_line_ == 0) {
      if (!problems_.note(last_line == 0 ? 0 : last_line,
                          "the file ends without " + std::string(kVectorKey)))
        return problems_.refusal();
    }
    if (problems_.refused()) return problems_.refusal();
    return ReadImage{image_.take_bytes(), image_.take_present(), problems_.warnings()};
  }

  const Failure& refusal() const { return problems_.refusal(); }

 private:
  // A radix goes through kKeyword, kRadixEquals, kRadix and kStatementEnd, a vector through
  // kKeyword, kVectorEquals and kValues. skip() leads to kSkipping, and a ';' leads back to
  // kKeyword from wherever the statement stood.
  enum class State {
    kKeyword,
    kRadixEquals,
    kRadix,
    kVectorEquals,
    kValues,
    kStatementEnd,
    kSkipping
  };

  bool note(std::size_t line, const std::string& reason) { return problems_.note(line, reason); }

  // A problem that leaves the statement unread, up to its ';'.
  bool skip(std::size_t line, const std::string& reason) {
    state_ = State::kSkipping;
    return note(line, reason);
  }

  // A value that cannot be read still takes its address, which it leaves out.
  void leave_out() {
    // address_ stops at kLargestImage, so a run of unreadable values cannot push the image beyond
    // it.
    if (address_ < kLargestImage) image_.extend(++address_);
  }

  bool value(std::string_view token, std::size_t line) {
    const std::optional<unsigned> value = value_of(token, radix_ == 0 ? 16 : radix_);
    // Too large a value keeps its place just as an unreadable one does: 100 in radix 16 is 256, so
    // its address is left out and the next value goes to the one after.
    if (!value || *value > 0xFF) {
      leave_out();
      if (!value)
        return note(line, shown(token) + " is not a value in radix " +
                              std::to_string(radix_ == 0 ? 16 : radix_));
      return note(line, shown(token) + " is more than a byte (" +
                            (radix_ == 2    ? "11111111"
                             : radix_ == 10 ? "255"
                                            : "FF") +
                            ")");
    }
    // address_ only moves forward, so an address gets one put at most and cannot conflict with an
    // earlier value; kTooFar is the one result to test for.
    if (image_.put(address_, static_cast<std::uint8_t>(*value)) == ImageBuilder::Put::kTooFar)
      return note(line, too_far_reason(address_));
    ++address_;
    return true;
  }

  Problems problems_;
  ImageBuilder image_;
  State state_ = State::kKeyword;
  unsigned radix_ = 0;  // 0: not given yet
  bool comma_pending_ = false, after_vector_ = false;
  std::size_t address_ = 0, vector_line_ = 0, vector_end_ = 0;
};

}  // namespace

Done write_coe(std::span<const std::uint8_t> bytes, std::string_view title, const Placement&,
               TextSink& out) {
  static const char kDigits[] = "0123456789ABCDEF";
  // No statement is open yet, so a reader takes this ';' as a comment up to the line's end; the
  // title therefore has to be a single line.
  out.put("; ");
  out.put(title);
  out.put("\n" + std::string(kRadixKey) + "=16;\n" + std::string(kVectorKey) + "=\n");
  for (std::size_t at = 0; at < bytes.size() && !out.failed(); ++at) {
    out.put(kDigits[bytes[at] >> 4]);
    out.put(kDigits[bytes[at] & 15]);
    // The last byte is tested for first, so that a full last line gets no comma. Of 17 bytes, byte
    // 15 is followed by a comma and a line end, byte 16 by the ';'.
    out.put(at + 1 == bytes.size() ? ";\n" : at % 16 == 15 ? ",\n" : ",");
  }
  // Without bytes the loop writes no ';', and read_coe would find a vector with no end.
  if (bytes.empty()) out.put(";\n");
  return {};
}

Result<ReadImage> read_coe(const ImageFile& file, Strictness strictness) {
  Result<LineReader> lines = LineReader::open(file);
  if (!lines.ok()) return lines.failure();
  CoeReading reading(file, strictness);
  std::string_view line;
  for (;;) {
    const Result<bool> more = lines->next(line);
    if (!more.ok()) return more.failure();
    if (!*more) break;
    const std::size_t number = lines->line_number();
    for (std::size_t at = 0; at < line.size();) {
      const char c = line[at];
      if (c == ' ' || c == '\t' || c == '\f') {
        ++at;
        continue;
      }
      if (c == ';') {
        // Where no statement is open, a ';' starts a comment to the end of the line.
        if (!reading.in_statement()) break;
        if (!reading.end_statement(number)) return reading.refusal();
        ++at;
        continue;
      }
      // `memory_initialization_radix=16;` gives three calls of take (keyword, '=', 16) and one of
      // end_statement. A character that fits nowhere goes to bad_character by itself.
      std::size_t end = at + 1;
      bool sound = c == '=' || c == ',';
      if (is_word_character(c)) {
        while (end < line.size() && is_word_character(line[end])) ++end;
        sound = true;
      }
      const std::string_view token = line.substr(at, end - at);
      if (!(sound ? reading.take(token, number) : reading.bad_character(token, number)))
        return reading.refusal();
      at = end;
    }
  }
  return reading.finish(lines->line_number());
}

bool looks_like_coe(const FileHead& head) {
  for (std::size_t at = 0; at < head.text.size();) {
    const std::size_t end = std::min(head.text.find('\n', at), head.text.size());
    std::string_view line = head.text.substr(at, end - at);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    // The character after the key must not belong to a word, so a longer name that begins with the
    // key does not match. A line shorter than the key fails on size in same_word.
    for (const std::string_view key : {kRadixKey, kVectorKey})
      if (same_word(line.substr(0, key.size()), key) &&
          (line.size() == key.size() || !is_word_character(line[key.size()])))
        return true;
    at = end + 1;
  }
  return false;
}

}  // namespace stf
