// A file's text on its way out, a piece at a time: what a writer puts gathers in a bounded
// buffer that is handed on whenever it fills, so that no writer holds a whole file, however
// large the image. The first failure of the hand-on is kept and every later piece dropped.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "stf/failure.h"

namespace stf {

/// Where a writer puts its text.
class TextSink {
 public:
  /// What takes each full buffer (and the rest at the end): a file, standard output.
  using Drain = std::function<Done(std::string_view)>;

  /// The most bytes held before they are handed on.
  static constexpr std::size_t kBuffered = std::size_t{64} << 10;

  /// A sink that hands its text to `drain`.
  explicit TextSink(Drain drain) : drain_(std::move(drain)) { buffer_.reserve(kBuffered); }

  /// Puts text after what was put before.
  void put(std::string_view text) {
    if (buffer_.size() + text.size() > kBuffered) hand_on();
    if (text.size() > kBuffered) {
      if (!failed()) keep(drain_(text));
      return;
    }
    buffer_.append(text);
  }

  /// Puts one character.
  void put(char c) {
    if (buffer_.size() == kBuffered) hand_on();
    buffer_.push_back(c);
  }

  /// Whether a hand-on has failed: nothing more reaches the file, and a writer may stop.
  [[nodiscard]] bool failed() const { return !first_failure_.ok(); }

  /// Hands on what is still held; the first failure, if any.
  [[nodiscard]] Done finish();

 private:
  void hand_on();
  void keep(Done done);

  Drain drain_;
  std::string buffer_;
  Done first_failure_;
};

/// A drain that appends to `text`: a whole file in memory, for small files and tests.
[[nodiscard]] TextSink::Drain appending_to(std::string& text);

}  // namespace stf
