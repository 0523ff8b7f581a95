/*
 * Cuts one typed line out of the bytes gathered so far and shapes it into a fixed-width answer,
 * keeping nothing between calls.
 */
#include "recordio/typed_line.h"

#include <cstring>

namespace stf {

TypedScan scan_typed_line(std::string_view bytes, InputState input, std::string_view& line,
                          std::size_t& consumed) {
  const std::size_t looked = bytes.size() < kTypedLineMax ? bytes.size() : kTypedLineMax;
  if (const void* lf = std::memchr(bytes.data(), '\n', looked)) {
    const std::size_t length =
        static_cast<std::size_t>(static_cast<const char*>(lf) - bytes.data());
    line = bytes.substr(0, length);
    consumed = length + 1;
    return TypedScan::kLine;
  }
  // The search stopped at 132 bytes, so a line end at byte 133 or later still counts as too long,
  // even when the input has ended.
  if (bytes.size() >= kTypedLineMax) return TypedScan::kTooLong;
  if (input == InputState::kOpen) return TypedScan::kNeedMore;
  if (bytes.empty()) return TypedScan::kEndOfInput;
  line = bytes;  // a last line without a line end
  consumed = bytes.size();
  return TypedScan::kLine;
}

bool typed_answer(std::string_view line, std::size_t width, std::string& answer) {
  std::string_view body = line;
  if (!body.empty() && body.back() == '\r') body.remove_suffix(1);
  // Tested on the whole line, before the cut at its first CR: "AB", CR, "C", Ctrl-Z is refused
  // although its answer would be "AB".
  if (!body.empty() && body.back() == '\x1a') return false;
  if (const void* cr = std::memchr(line.data(), '\r', line.size()))
    line = line.substr(0, static_cast<std::size_t>(static_cast<const char*>(cr) - line.data()));
  answer.assign(line.substr(0, width));
  answer.resize(width, ' ');
  return true;
}

}  // namespace stf
