// Typed-line reading on any input arriving in any pieces: each line taken is exactly the
// bytes up to its line end, the answer has exactly the width asked for, and nothing is
// taken twice or lost.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "fuzz/fuzz_check.h"

#include "recordio/typed_line.h"

namespace {

using namespace stf;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // One byte sets both: 95 gives pieces of 16 bytes and answers 3 wide.
  const std::size_t piece = 1 + data[0] % 40;  // how much one read delivers
  const std::size_t width = 1 + data[0] / 40;  // how wide the answers are
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  char buffer[kTypedLineMax];
  // Between rounds, taken followed by the held bytes of buffer equals the first delivered bytes of
  // input.
  std::size_t held = 0, delivered = 0;
  std::string taken;
  for (;;) {
    std::string_view line;
    std::size_t consumed = 0;
    const InputState state = delivered == input.size() ? InputState::kEnded : InputState::kOpen;
    const TypedScan scan = scan_typed_line(std::string_view(buffer, held), state, line, consumed);
    if (scan == TypedScan::kEndOfInput) {
      if (held != 0 || delivered != input.size()) fail("end of input with bytes left");
      break;
    }
    if (scan == TypedScan::kTooLong) {
      // Too long is right only for a full buffer without a line end.
      if (held != kTypedLineMax || std::memchr(buffer, '\n', held)) fail("too long");
      break;
    }
    if (scan == TypedScan::kNeedMore) {
      if (std::memchr(buffer, '\n', held) || held == kTypedLineMax) fail("needed no more");
      // The smallest of the three keeps the copy inside both the buffer and the input.
      const std::size_t part = std::min({piece, kTypedLineMax - held, input.size() - delivered});
      std::memcpy(buffer + held, input.data() + delivered, part);
      held += part;
      delivered += part;
      continue;
    }
    if (line.data() != buffer || line.find('\n') != std::string_view::npos) fail("line bytes");
    // A line takes its LF with it, so "AB\n" consumes 3; only an unended last line consumes just
    // what is held.
    if (consumed != line.size() + 1 && !(state == InputState::kEnded && consumed == held))
      fail("consumed");
    std::string answer;
    if (typed_answer(line, width, answer)) {
      if (answer.size() != width) fail("answer width");
      // The answer stops at the first CR and is padded with blanks: "AB\rC" at width 3 gives "AB
      // ".
      const std::string_view data_part = line.substr(0, line.find('\r'));
      for (std::size_t i = 0; i < width; ++i) {
        const char want = i < data_part.size() ? data_part[i] : ' ';
        if (answer[i] != want) fail("answer character");
      }
    } else {
      // A line may be refused only when it ends in Ctrl-Z, not counting one CR after it.
      std::string_view body = line;
      if (!body.empty() && body.back() == '\r') body.remove_suffix(1);
      if (body.empty() || body.back() != '\x1a') fail("end of input without Ctrl-Z");
    }
    // The bytes are saved before the move overwrites them.
    taken.append(buffer, consumed);
    std::memmove(buffer, buffer + consumed, held - consumed);
    held -= consumed;
  }
  // Only a prefix is compared, since a line that is too long stops the loop with input left over.
  if (input.substr(0, taken.size()) != taken) fail("lines taken are not the input");
  return 0;
}
