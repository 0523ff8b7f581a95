#include "stf/format_hex.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "table/hex_image.h"

namespace stf {
namespace {

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hex_value(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

bool all_hex_words(std::string_view text) {
  bool any = false;
  for (std::size_t at = 0; at < text.size();) {
    const char c = text[at];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++at;
    } else if (c == '/' && at + 1 < text.size() && text[at + 1] == '/') {
      at = std::min(text.find('\n', at), text.size());
    } else if (c == '@' || is_hex_digit(c)) {
      std::size_t end = at + 1;
      while (end < text.size() && is_hex_digit(text[end])) ++end;
      if (c != '@' && end - at > 2) return false;
      if (end < text.size() && !std::strchr(" \t\r\n/", text[end])) return false;
      any = true;
      at = end;
    } else {
      return false;
    }
  }
  return any;
}

}  // namespace

Result<std::string> write_hex(const std::vector<std::uint8_t>& bytes, std::string_view) {
  std::string text;
  text.reserve(bytes.size() * 3 + bytes.size() / 8 + 2);
  std::array<char, kHexLineColumns> line;
  for (std::size_t at = 0; at < bytes.size(); at += kValuesPerHexLine) {
    const std::size_t count = std::min<std::size_t>(kValuesPerHexLine, bytes.size() - at);
    text += hex_image_line(bytes.data() + at, count, line);
    text += "\r\n";
  }
  text += "\r\n";
  return text;
}

bool looks_like_hex_words(const FileHead& head) {
  // A cut head ends in a partial line, which may cut a word short.
  return all_hex_words(head.end == HeadEnd::kCut ? head.text.substr(0, head.text.rfind('\n') + 1)
                                                 : head.text);
}

Result<std::vector<std::uint8_t>> read_hex_words(const ImageFile& file, std::uint8_t fill) {
  const Result<std::string> whole = read_whole(file);
  if (!whole.ok()) return whole.failure();
  const std::string& text = *whole;
  std::vector<std::uint8_t> bytes;
  std::size_t address = 0;
  for (std::size_t at = 0; at < text.size();) {
    const char c = text[at];
    if (c == '/' && at + 1 < text.size() && text[at + 1] == '/') {
      at = std::min(text.find('\n', at), text.size());
      continue;
    }
    if (c == '@' || is_hex_digit(c)) {
      std::size_t value = 0, end = at + (c == '@' ? 1 : 0);
      while (end < text.size() && is_hex_digit(text[end]) && value <= kLargestImage)
        value = value * 16 + static_cast<std::size_t>(hex_value(text[end++]));
      if (c == '@') {
        address = value;
      } else {
        if (value > 0xFF)
          return trouble(file.name + ": '" + text.substr(at, end - at) + "' is not a byte");
        if (address >= kLargestImage) return too_large(file);
        if (bytes.size() <= address) bytes.resize(address + 1, fill);
        bytes[address++] = static_cast<std::uint8_t>(value);
      }
      at = end;
      continue;
    }
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
      return trouble(file.name + ": unexpected '" + std::string(1, c) + "' among the hex words");
    ++at;
  }
  return bytes;
}

}  // namespace stf
