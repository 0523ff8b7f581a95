#include "table/state_line_reader.h"

namespace stf {

StateLineReader::StateLineReader(TextFile& input, ImageTable& image, Taking taking)
    : input_(input), image_(image), taking_(taking) {}

StateLineRead StateLineReader::next() {
  ++ordinal_;
  if (taking_ == Taking::kNoLines)
    return read_state_line(input_, image_.address_line_count, line_, Shortcut::kTry);
  ordinal_ += static_cast<std::int64_t>(apply_exact_lines(image_, input_));
  // Where the run was cut, the next line is not one of its kind: the general road at once.
  const StateLineRead read =
      read_state_line(input_, image_.address_line_count, line_, Shortcut::kSkip);
  if (read.check.problem == LineProblem::kNone) apply_line(image_, line_);
  return read;
}

}  // namespace stf
