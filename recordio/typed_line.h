// Finding one typed line in the bytes read from standard input so far, and turning it
// into the fixed-width answer the dialogue asks for. No I/O here: the console does it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace stf {

/// Longest typed line, line end included.
inline constexpr std::size_t kTypedLineMax = 132;

/// What the bytes read so far hold.
enum class TypedScan {
  kLine,        ///< a whole line (or the last one, at the end of input)
  kNeedMore,    ///< no line end yet: read more
  kEndOfInput,  ///< nothing left, and nothing more will come
  kTooLong,     ///< kTypedLineMax bytes without a line end
};

/// Whether standard input has reported its end.
enum class InputState { kOpen, kEnded };

/// Looks for the next line in `bytes`; on kLine, `line` is its bytes before the LF and
/// `consumed` how many bytes it takes up, its line end included.
[[nodiscard]] TypedScan scan_typed_line(std::string_view bytes, InputState input,
                                        std::string_view& line, std::size_t& consumed);

/// The answer a line gives: its characters before the first CR or LF, cut or padded with
/// blanks to `width`. False when the line's last character (before CR) is Ctrl-Z, which
/// ends the input.
[[nodiscard]] bool typed_answer(std::string_view line, std::size_t width, std::string& answer);

}  // namespace stf
