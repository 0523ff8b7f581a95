#include "recordio/fields.h"

#include <algorithm>
#include <cstring>

namespace stf {
namespace {

constexpr std::int64_t kLimit = std::int64_t{1} << 31;  // magnitudes from here are invalid

int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  return 99;
}

// Accumulates `digits` in `radix`; false on a digit outside the radix or an overflow.
bool accumulate(std::string_view digits, int radix, std::int64_t& magnitude) {
  for (char c : digits) {
    int d = digit_value(c);
    if (d >= radix) return false;
    magnitude = magnitude * radix + d;
    if (magnitude >= kLimit) return false;
  }
  return true;
}

// The kept characters of a field: "+12", "-5", "16#FF", "#e", or empty.
bool parse_kept(std::string_view kept, std::int32_t& value) {
  std::int64_t magnitude = 0;
  std::size_t hash = kept.find('#');
  if (hash != std::string_view::npos) {
    std::string_view radix_text = kept.substr(0, hash);
    std::string_view digits = kept.substr(hash + 1);
    if (digits.find('#') != std::string_view::npos) return false;
    std::int64_t radix = 16;
    if (!radix_text.empty()) {
      radix = 0;
      if (!accumulate(radix_text, 10, radix)) return false;
      if (radix < 2 || radix > 36) return false;
    }
    if (!accumulate(digits, static_cast<int>(radix), magnitude)) return false;
    value = static_cast<std::int32_t>(magnitude);
    return true;
  }
  bool negative = false;
  if (!kept.empty() && (kept[0] == '+' || kept[0] == '-')) {
    negative = kept[0] == '-';
    kept.remove_prefix(1);
  }
  if (!accumulate(kept, 10, magnitude)) return false;
  value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
  return true;
}

}  // namespace

void char_field(Fields& fields, char* out, std::size_t width) {
  std::size_t available = fields.record.size() - fields.column;
  std::size_t part = std::min(width, available);
  std::memcpy(out, fields.record.data() + fields.column, part);
  std::memset(out + part, ' ', width - part);
  fields.column += part;
}

void skip(Fields& fields, std::size_t columns) {
  fields.column += std::min(columns, fields.record.size() - fields.column);
}

Status integer_field(Fields& fields, std::size_t width, std::int32_t& value) {
  value = 0;
  char kept[64];  // a field of any width keeps at most this much before it is invalid
  std::size_t count = 0;
  for (std::size_t taken = 0; taken < width && fields.column < fields.record.size(); ++taken) {
    char c = fields.record[fields.column++];
    if (c == ',') break;
    if (c == ' ' || c == '\t') continue;
    // Leading zeros say nothing, in front of the field or of its digits.
    if (c == '0' &&
        (count == 0 || kept[count - 1] == '+' || kept[count - 1] == '-' || kept[count - 1] == '#'))
      continue;
    if (count == sizeof kept) return kInvalidInteger;
    kept[count++] = c;
  }
  if (!parse_kept(std::string_view(kept, count), value)) {
    value = 0;
    return kInvalidInteger;
  }
  return kOk;
}

}  // namespace stf
