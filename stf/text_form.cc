/*
 * Formats numbers, counts and names for messages. Most of the work is in escaped, which walks the
 * text from the front, asks utf8_length how many bytes the next character takes, and then copies
 * that many or writes a single byte as \xNN.
 */
#include "stf/text_form.h"

#include <cstdio>

namespace stf {

std::string hex(std::uint64_t value, int digits) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%0*llX", digits, static_cast<unsigned long long>(value));
  return text;
}

std::string counted(std::int64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

namespace {

// The length of the well-formed UTF-8 sequence that starts the text, or 0.
std::size_t utf8_length(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  // The text must hold at least one byte here; escaped calls in only while some is left.
  const unsigned char lead = byte(0);
  std::size_t length;
  std::uint32_t code;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes 3 << 6 | 0x29, which is
    // 0xE9.
    code = code << 6 | (byte(i) & 0x3F);
  }
  // Overlong forms, surrogates and code points past the last are not UTF-8.
  const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < least[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
  return length;
}

}  // namespace

std::string escaped(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  while (!text.empty()) {
    const unsigned char c = static_cast<unsigned char>(text[0]);
    // A length of 0 marks a byte to escape. Only that byte is consumed, so E2 followed by 'A'
    // shows as \xE2A and the 'A' survives.
    std::size_t length = c >= 0x20 && c < 0x7F ? 1 : c >= 0x80 ? utf8_length(text) : 0;
    if (length == 0) {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02X", c);
      shown += code;
      length = 1;
    } else {
      shown.append(text.substr(0, length));
    }
    text.remove_prefix(length);
  }
  return shown;
}

std::string shown_name(const std::string& path) { return path == "-" ? "<stdin>" : escaped(path); }

}  // namespace stf
