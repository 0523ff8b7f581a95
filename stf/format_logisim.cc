#include "stf/format_logisim.h"

#include <algorithm>
#include <optional>

namespace stf {
namespace {

constexpr std::string_view kFirstLine = "v2.0 raw";

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\f'; }

std::string shown(std::string_view word) {
  return "'" + std::string(word.substr(0, 24)) + (word.size() > 24 ? "...'" : "'");
}

// The value of hex digits, or none: empty, another character, or past FF.
std::optional<std::uint8_t> byte_of(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  unsigned value = 0;
  for (const char c : digits) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') digit = (c | 0x20) - 'a' + 10;
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<unsigned>(digit);
    if (value > 0xFF) return std::nullopt;
  }
  return static_cast<std::uint8_t>(value);
}

// A count in decimal, from 1; a count past the largest image is cut to one past it, which
// is as far as it can reach.
std::optional<std::size_t> count_of(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  std::size_t count = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    count = std::min(count * 10 + static_cast<std::size_t>(c - '0'), kLargestImage + 1);
  }
  if (count == 0) return std::nullopt;
  return count;
}

// What a word is wrong with, or "" when it reads as `count` values `value`.
std::string read_word(std::string_view word, std::size_t& count, std::uint8_t& value) {
  const std::size_t star = word.find('*');
  count = 1;
  std::string_view digits = word;
  if (star != std::string_view::npos) {
    const std::optional<std::size_t> counted = count_of(word.substr(0, star));
    if (!counted) return shown(word) + " does not start with a count of values in decimal, from 1";
    count = *counted;
    digits = word.substr(star + 1);
  }
  const std::optional<std::uint8_t> byte = byte_of(digits);
  if (!byte) {
    if (byte_of(digits.substr(0, 2)) &&
        digits.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos)
      return shown(word) + " is more than a byte (FF)";
    return shown(word) + " is not a value in hex";
  }
  value = *byte;
  return "";
}

}  // namespace

// Written here rather than by the library: its writer takes addresses below 64 KiB only.
Done write_logisim(std::span<const std::uint8_t> bytes, std::string_view, const Placement&,
                   TextSink& out) {
  static const char kDigits[] = "0123456789ABCDEF";
  out.put(kFirstLine);
  out.put('\n');
  std::size_t words = 0;
  for (std::size_t at = 0; at < bytes.size() && !out.failed();) {
    std::size_t run = 1;
    while (at + run < bytes.size() && bytes[at + run] == bytes[at]) ++run;
    // A run of three or more is shorter as COUNT*VALUE; shorter ones are written out.
    const std::size_t count = run >= 3 ? 1 : run;
    for (std::size_t i = 0; i < count; ++i) {
      if (words > 0) out.put(words % 16 == 0 ? '\n' : ' ');
      if (run >= 3) {
        out.put(std::to_string(run));
        out.put('*');
      }
      if (bytes[at] >= 16) out.put(kDigits[bytes[at] >> 4]);
      out.put(kDigits[bytes[at] & 15]);
      ++words;
    }
    at += run;
  }
  if (words > 0) out.put('\n');
  return {};
}

Result<ReadImage> read_logisim(const ImageFile& file, Strictness strictness) {
  Result<LineReader> lines = LineReader::open(file);
  if (!lines.ok()) return lines.failure();
  Problems problems(file, strictness);
  ImageBuilder image;
  std::size_t address = 0;
  bool first = true;
  std::string_view line;
  for (;;) {
    const Result<bool> more = lines->next(line);
    if (!more.ok()) return more.failure();
    if (!*more) break;
    const std::size_t number = lines->line_number();
    line = line.substr(0, line.find('#'));
    if (first) {
      while (!line.empty() && is_blank(line.back())) line.remove_suffix(1);
      first = false;
      // Another first line is not taken for values: it may be a header of another kind.
      if (line != kFirstLine &&
          !problems.note(number, "the file does not start with '" + std::string(kFirstLine) + "'"))
        return problems.refusal();
      continue;
    }
    for (std::size_t at = 0; at < line.size();) {
      if (is_blank(line[at])) {
        ++at;
        continue;
      }
      std::size_t end = at;
      while (end < line.size() && !is_blank(line[end])) ++end;
      std::size_t count = 0;
      std::uint8_t value = 0;
      const std::string problem = read_word(line.substr(at, end - at), count, value);
      at = end;
      if (!problem.empty()) {
        // A word that cannot be read still takes its address, which it leaves out.
        if (address < kLargestImage) image.extend(++address);
        if (!problems.note(number, problem)) return problems.refusal();
        continue;
      }
      if (address + count > kLargestImage) {
        if (!problems.note(number, too_far_reason(std::max(address, kLargestImage))))
          return problems.refusal();
        address = kLargestImage;
        continue;
      }
      image.extend(address + count);
      // Each value goes to a new address: there is nothing to conflict with.
      for (; count > 0; --count, ++address) (void)image.put(address, value);
    }
  }
  if (first && !problems.note(0, "the file is empty: it does not start with '" +
                                     std::string(kFirstLine) + "'"))
    return problems.refusal();
  return ReadImage{image.take_bytes(), image.take_present(), problems.warnings()};
}

bool looks_like_logisim(const FileHead& head) {
  if (head.text.rfind(kFirstLine, 0) != 0) return false;
  const std::string_view rest = head.text.substr(kFirstLine.size());
  return rest.empty() || rest[0] == '\n' || rest[0] == '\r' || is_blank(rest[0]) || rest[0] == '#';
}

}  // namespace stf
