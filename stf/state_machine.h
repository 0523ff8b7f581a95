// A table read as the state machine it describes: some address bits are the present
// state, some data bits the next state; the rest are inputs and outputs. Each state's
// transitions and outputs, exactly as the image holds them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stf/failure.h"
#include "stf/table_loader.h"

namespace stf {

/// Which bits are what: state bits high to low, inputs and outputs high to low.
struct MachineBits {
  std::vector<int> state_address;         ///< address bits of the present state
  std::vector<int> state_data;            ///< data bits of the next state, the same count
  std::vector<int> inputs;                ///< the other address bits
  std::vector<int> outputs;               ///< the other data bits
  std::vector<std::string> input_names;   ///< per input, its name (or A<bit>)
  std::vector<std::string> output_names;  ///< per output, its name (or D<bit>)
};

/// Parses "A5-A3:D7-D5" (or "A4:D6") for a table of N address lines; the remaining bits
/// become inputs and outputs. Fails saying what is wrong.
[[nodiscard]] Done parse_state_bits(std::string_view text, int n, MachineBits& bits);

/// Applies "A2=timer,A1=car" (kind 'A') or "D4=green,..." (kind 'D') names to the inputs
/// or outputs. Fails saying what is wrong.
[[nodiscard]] Done apply_names(std::string_view text, char kind, MachineBits& bits);

/// The inputs that take a state to a next state (with the outputs, when they vary).
struct Transition {
  std::uint32_t from = 0;           ///< present state code
  std::uint32_t to = 0;             ///< next state code
  std::vector<std::string> labels;  ///< input patterns, each "/outputs" when Mealy
  std::int64_t first_line = -1;     ///< a deciding line of it (0-based), -1: default
};

/// One state.
struct State {
  std::uint32_t code = 0;
  bool moore = true;                  ///< its outputs do not depend on the inputs
  std::uint32_t outputs = 0;          ///< when Moore: the output bits, first output high
  std::int64_t default_inputs = 0;    ///< input combinations that take the default
  std::int64_t described_inputs = 0;  ///< input combinations a line decides
  /// Of default_inputs, those a table in the language declares `unused`: meant to hold it.
  std::int64_t unused_inputs = 0;
  std::int64_t first_line = -1;       ///< the first line that decides one of its addresses
  bool reachable = false;             ///< from the reset state
};

/// The whole machine.
struct Machine {
  std::vector<State> states;            ///< by code
  std::vector<Transition> transitions;  ///< by (from, to)
  std::uint32_t reset = 0;              ///< the reset state
};

/// Reads the machine out of a sound table's image and deciding lines.
[[nodiscard]] Machine read_machine(const LoadedTable& table, const MachineBits& bits,
                                   std::uint32_t reset);

}  // namespace stf
