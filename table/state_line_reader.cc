#include "table/state_line_reader.h"

namespace stf {

StateLineReader::StateLineReader(TextFile& input, ImageTable& image, Taking taking)
    : input_(input), image_(image), taking_(taking) {}

StateLineRead StateLineReader::next() {
  // The line is a local, not a member, so that the reader's counts stay in registers
  // across the loop it is inlined into; and the verdict is one named value, built in
  // place: copied as a whole, it would be read back wider than it was written.
  StateLine line;
  ++ordinal_;
  Shortcut shortcut = Shortcut::kTry;
  if (taking_ == Taking::kSoundLines) {
    ordinal_ += static_cast<std::int64_t>(apply_exact_lines(image_, input_));
    shortcut = Shortcut::kSkip;  // where the run was cut, the next line is not of its kind
  }
  StateLineRead read = read_state_line(input_, image_.address_line_count, line, shortcut);
  if (taking_ == Taking::kSoundLines && read.check.problem == LineProblem::kNone)
    apply_line(image_, line);
  return read;
}

}  // namespace stf
