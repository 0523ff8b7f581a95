/*
 * Builds a value change dump as one string: the constructor writes the header, each call of at
 * appends the values that differ from the last ones written, and finish closes the dump and gives
 * the string away. Signals are known by their index throughout, which ties a value to its width,
 * its last value and its identifier.
 */
#include "stf/vcd_writer.h"

namespace stf {

std::string vcd_name(const std::string& name) {
  // An empty name would leave a field of the $var line missing. Different names may come out alike
  // ("a-b" and "a.b"), but the identifiers still tell the signals apart.
  std::string text = name.empty() ? std::string("_") : name;
  for (char& c : text)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
      c = '_';
  return text;
}

// last_ takes its size from signals_, since the parameter has been moved from by then; signals_
// must stay declared before last_.
VcdWriter::VcdWriter(const std::string& scope, std::vector<VcdSignal> signals,
                     const std::string& timescale)
    : signals_(std::move(signals)), last_(signals_.size(), 0) {
  text_ = "$version stf sim $end\n$timescale " + timescale + " $end\n$scope module " +
          vcd_name(scope) + " $end\n";
  for (std::size_t s = 0; s < signals_.size(); ++s) {
    const VcdSignal& signal = signals_[s];
    text_ +=
        "$var wire " + std::to_string(signal.width) + " " + code(s) + " " + vcd_name(signal.name);
    if (signal.width > 1) text_ += " [" + std::to_string(signal.width - 1) + ":0]";
    text_ += " $end\n";
  }
  text_ += "$upscope $end\n$enddefinitions $end\n";
}

// Identifiers are the printable characters '!' to '~', in as many as it takes.
std::string VcdWriter::code(std::size_t signal) const {
  std::string text;
  do {
    // The lowest base-94 digit comes first: signal 93 is "~", and signal 94 is '!' followed by
    // '"'.
    text += static_cast<char>('!' + signal % 94);
    signal /= 94;
  } while (signal > 0);
  return text;
}

void VcdWriter::at(std::uint64_t time, const std::vector<std::uint64_t>& values) {
  std::string changes;
  for (std::size_t s = 0; s < signals_.size(); ++s) {
    // `values` needs one entry per signal, in the constructor's order. The first call skips this
    // comparison, as the zeros in last_ were never written.
    if (started_ && values[s] == last_[s]) continue;
    last_[s] = values[s];
    const int width = signals_[s].width;
    if (width == 1) {
      changes += (values[s] & 1 ? "1" : "0") + code(s) + "\n";
      continue;
    }
    changes += 'b';
    for (int bit = width - 1; bit >= 0; --bit) changes += (values[s] >> bit) & 1 ? '1' : '0';
    changes += " " + code(s) + "\n";
  }
  if (!started_) {
    text_ += "#" + std::to_string(time) + "\n$dumpvars\n" + changes + "$end\n";
    started_ = true;
    return;
  }
  if (!changes.empty()) text_ += "#" + std::to_string(time) + "\n" + changes;
}

std::string VcdWriter::finish(std::uint64_t time) {
  text_ += "#" + std::to_string(time) + "\n";
  // The text is moved out, so the writer is spent after this.
  return std::move(text_);
}

}  // namespace stf
