// A Value Change Dump, the waveform file logic simulators write and waveform viewers read:
// the header ($timescale, one $scope of $var wires, $enddefinitions), then at each time
// that something changes, `#TIME` and the new values (a scalar as 0 or 1 before its
// identifier, a vector as b and its bits, a blank, its identifier).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace stf {

/// One signal of the dump.
struct VcdSignal {
  std::string name;  ///< as viewers list it (letters, digits and '_')
  int width = 1;     ///< bits, 1 to 64
};

/// Writes a dump into memory, one time after another.
class VcdWriter {
 public:
  /// A dump of `signals` in one scope named `scope`, in units of `timescale` ("1ns").
  VcdWriter(const std::string& scope, std::vector<VcdSignal> signals,
            const std::string& timescale = "1ns");

  /// The values at `time` (no earlier than the last): only those that changed are
  /// written, and every one at the first time.
  void at(std::uint64_t time, const std::vector<std::uint64_t>& values);

  /// Ends the dump at `time` (the end of the last values) and hands over its text.
  [[nodiscard]] std::string finish(std::uint64_t time);

 private:
  std::vector<VcdSignal> signals_;
  std::vector<std::uint64_t> last_;
  bool started_ = false;
  std::string text_;

  std::string code(std::size_t signal) const;
};

/// A name as a VCD identifier may show it: each byte other than a letter, digit or '_'
/// as '_'.
[[nodiscard]] std::string vcd_name(const std::string& name);

}  // namespace stf
