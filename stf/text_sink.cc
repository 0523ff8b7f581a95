/*
 * Passes buffered text to the drain and remembers the first failure.
 */
#include "stf/text_sink.h"

namespace stf {

Done TextSink::finish() {
  hand_on();
  return first_failure_;
}

void TextSink::hand_on() {
  if (!buffer_.empty() && !failed()) keep(drain_(buffer_));
  buffer_.clear();
}

void TextSink::keep(Done done) {
  // Callers check failed() first, or a later failure would replace the first.
  if (!done.ok()) first_failure_ = std::move(done);
}

TextSink::Drain appending_to(std::string& text) {
  return [&text](std::string_view piece) {
    text.append(piece);
    return Done{};
  };
}

}  // namespace stf
