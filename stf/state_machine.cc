/*
 * Turns an address-to-byte table into a state machine. parse_state_bits splits the address and
 * data bits into state, inputs and outputs and gives the last two default names, which apply_names
 * can then replace. read_machine sorts each address into a cell by state and input combination,
 * groups a state's cells by next state into transitions, and marks what the reset state leads to.
 * The bit lists run high first, and gather relies on that order to pack scattered bits into one
 * code.
 */
#include "stf/state_machine.h"

#include <algorithm>
#include <deque>
#include <map>

#include "stf/address_set.h"
#include "stf/row_addresses.h"
#include "stf/text_form.h"
#include "table/bits.h"
#include "table/language_image.h"
#include "table/language_layout.h"

namespace stf {
namespace {

// A bit range "A5-A3" or "A4" of the letter's kind: its bits, high first.
Done parse_range(std::string_view text, char letter, int limit, std::vector<int>& bits) {
  // At most two digits are taken, so the value always fits an int. On failure `value` stays unset.
  auto number = [](std::string_view digits, int& value) {
    const std::optional<std::uint64_t> read =
        digits.size() <= 2 ? parse_digits(digits, 10) : std::nullopt;
    if (read) value = static_cast<int>(*read);
    return read.has_value();
  };
  const std::size_t dash = text.find('-');
  const std::string_view first = text.substr(0, dash);
  // Without a dash the one bit is both ends: "A4" gives high = low = 4 and adds a single bit.
  const std::string_view last = dash == std::string_view::npos ? first : text.substr(dash + 1);
  int high, low;
  // The size tests come first so that no character of an empty end is read. Only past this test
  // are both high and low set.
  if (first.size() < 2 || first[0] != letter || last.size() < 2 || last[0] != letter ||
      !number(first.substr(1), high) || !number(last.substr(1), low))
    return trouble("\'" + escaped(text) + "\' is not a bit range like " + letter + "5-" + letter +
                   "3");
  if (high < low) return trouble("\'" + escaped(text) + "\' runs low to high; write it high-low");
  if (high >= limit)
    return trouble(std::string(1, letter) + std::to_string(high) + " is beyond " + letter +
                   std::to_string(limit - 1));
  // "A5-A3" appends 5, 4, 3. The list is not cleared here, so callers pass an empty one.
  for (int bit = high; bit >= low; --bit) bits.push_back(bit);
  return {};
}

// Packs the listed bits of a word, the first listed becoming the highest: bits {5, 4, 3} of 101000
// give 101, which is 5. An empty list gives 0, so a machine without inputs has the single
// combination 0.
std::uint32_t gather(std::uint32_t word, const std::vector<int>& bits) {
  std::uint32_t value = 0;
  for (int bit : bits) value = value << 1 | ((word >> bit) & 1);
  return value;
}

}  // namespace

Done parse_state_bits(std::string_view text, int n, MachineBits& bits) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos)
    return trouble("\'" + escaped(text) + "\' is not ADDRESS-BITS:DATA-BITS, like A5-A3:D7-D5");
  // Drops earlier names too, so apply_names must come after this call. On failure `bits` may be
  // left partly filled.
  bits = {};
  Done parsed = parse_range(text.substr(0, colon), 'A', n, bits.state_address);
  if (parsed.ok()) parsed = parse_range(text.substr(colon + 1), 'D', 8, bits.state_data);
  if (!parsed.ok()) return parsed;
  // Equal widths keep every next state code below the number of states; read_machine uses that
  // code as an index.
  if (bits.state_address.size() != bits.state_data.size())
    return trouble("the state takes " + std::to_string(bits.state_address.size()) +
                   " address bits but " + std::to_string(bits.state_data.size()) + " data bits");
  if (bits.state_address.size() > 12)
    return trouble("a state of more than 12 bits is too wide to draw");
  // Bits and names are pushed together, so one index serves both lists. With six address lines and
  // A5-A3 as state, the inputs are 2, 1, 0, named A2, A1, A0.
  for (int bit = n - 1; bit >= 0; --bit) {
    if (std::find(bits.state_address.begin(), bits.state_address.end(), bit) ==
        bits.state_address.end()) {
      bits.inputs.push_back(bit);
      bits.input_names.push_back("A" + std::to_string(bit));
    }
  }
  for (int bit = 7; bit >= 0; --bit) {
    if (std::find(bits.state_data.begin(), bits.state_data.end(), bit) == bits.state_data.end()) {
      bits.outputs.push_back(bit);
      bits.output_names.push_back("D" + std::to_string(bit));
    }
  }
  return {};
}

// Items are applied one at a time, so a failure leaves the names from earlier items in place.
Done apply_names(std::string_view text, char kind, MachineBits& bits) {
  const std::vector<int>& which = kind == 'A' ? bits.inputs : bits.outputs;
  std::vector<std::string>& names = kind == 'A' ? bits.input_names : bits.output_names;
  std::vector<bool> named(which.size(), false);
  while (!text.empty()) {
    // With no comma left, the item is the whole rest. The second min keeps remove_prefix within
    // the text, and a trailing comma simply ends the loop.
    const std::size_t comma = std::min(text.find(','), text.size());
    const std::string_view item = text.substr(0, comma);
    text.remove_prefix(std::min(comma + 1, text.size()));
    const std::size_t equals = item.find('=');
    std::vector<int> bit;
    // parse_range also accepts "A3-A2", hence the test for exactly one bit. The limit of 32 is
    // only a coarse bound; the search below decides whether the machine has the bit.
    if (equals == std::string_view::npos || equals + 1 == item.size() ||
        !parse_range(item.substr(0, equals), kind, kind == 'A' ? 32 : 8, bit).ok() ||
        bit.size() != 1)
      return trouble("\'" + escaped(item) + "\' is not " + kind + "<bit>=name");
    const auto at = std::find(which.begin(), which.end(), bit[0]);
    if (at == which.end())
      return trouble(std::string(1, kind) + std::to_string(bit[0]) + " is not " +
                     (kind == 'A' ? "an input" : "an output") + " of this machine");
    const std::string_view name = item.substr(equals + 1);
    if (name.find_first_of("\"\\") != std::string_view::npos ||
        std::any_of(name.begin(), name.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
      return trouble("the name '" + escaped(name) +
                     "' holds a quote, a backslash or a control character");
    // A picture with one name on two bits, or two names for one bit, tells nothing sure.
    const std::size_t index = static_cast<std::size_t>(at - which.begin());
    const std::string own = std::string(1, kind) + std::to_string(bit[0]);
    if (named[index]) return trouble(own + " is named twice");
    // Default names count as taken: "A2=A1" fails while A1 still has its own name, but
    // "A1=car,A2=A1" passes.
    const auto holder = std::find(names.begin(), names.end(), name);
    if (holder != names.end() && holder - names.begin() != static_cast<std::ptrdiff_t>(index) &&
        name != own)
      return trouble("the name '" + escaped(name) + "' is given to two bits");
    named[index] = true;
    names[index] = std::string(name);
  }
  return {};
}

// The bits must have been parsed for this table's number of address lines, and reset must be a
// valid state code, as it indexes the states.
Machine read_machine(const LoadedTable& table, const MachineBits& bits, std::uint32_t reset) {
  const std::size_t width = bits.state_address.size(), inputs = bits.inputs.size();
  const std::uint32_t states = std::uint32_t{1} << width, combinations = std::uint32_t{1} << inputs;
  Machine machine;
  machine.reset = reset;
  machine.states.resize(states);
  struct Cell {
    std::int32_t decider = kDefaultDecider;
    std::uint8_t next = 0, outputs = 0;  // both of the eight data lines a machine has
    bool unused = false;
  };
  std::vector<std::vector<Cell>> cells(states, std::vector<Cell>(combinations));
  // With A5-A3:D7-D5 and six address lines, address 101010 goes to state 5, input 2; its value
  // 11000001 gives next state 6 and outputs 00001.
  const auto set_cell = [&](std::uint32_t a, std::uint8_t value, std::int32_t decider) {
    cells[gather(a, bits.state_address)][gather(a, bits.inputs)] = {
        decider, static_cast<std::uint8_t>(gather(value, bits.state_data)),
        static_cast<std::uint8_t>(gather(value, bits.outputs)), false};
  };
  if (table.language) {
    // The first chip's bytes at any N, as the loader gives them up to 14 lines.
    const LanguageTable& language = *table.language;
    const AddressArray<std::uint8_t> first =
        std::move(layout_images(language, table.words->words)[0].bytes);
    // An address may take several bytes in the image; the first of them is used. At two bytes per
    // address, address 3 is read at byte 6.
    const std::size_t step = static_cast<std::size_t>(bytes_per_address(language));
    for (std::uint32_t a = 0; a < table.words->deciders.size(); ++a)
      set_cell(a, first[a * step], table.words->deciders[a]);
    // What `unused` names holds the default by design.
    RowAddresses addresses(language);
    std::vector<std::int64_t> starts;
    const AddressArray<std::int32_t> named =
        last_patterns(addresses, language.unused, language.address_lines, starts);
    // Must follow set_cell, which overwrites the whole cell and resets `unused`.
    for (std::uint32_t a = 0; a < named.size(); ++a)
      if (named[a] >= 0) cells[gather(a, bits.state_address)][gather(a, bits.inputs)].unused = true;
  } else {
    for (std::uint32_t a = 0; a <= static_cast<std::uint32_t>(table.image->last_address); ++a)
      set_cell(a, table.image->values[a], table.image->deciders[a]);
  }
  for (std::uint32_t s = 0; s < states; ++s) {
    State& state = machine.states[s];
    state.code = s;
    // Input combination 0 is the yardstick: one differing cell makes the state Mealy, and
    // `outputs` then speaks for combination 0 only.
    state.outputs = cells[s][0].outputs;
    // Ordered maps, walked state by state, give the transitions their (from, to) order.
    std::map<std::uint32_t, std::map<std::uint32_t, std::vector<bool>>> by_next;  // next, outputs
    for (std::uint32_t in = 0; in < combinations; ++in) {
      const Cell& cell = cells[s][in];
      if (cell.outputs != state.outputs) state.moore = false;
      // `unused` counts only where the default was kept; an address that a line decides is counted
      // as described even if it is also named unused.
      if (cell.decider == kDefaultDecider) {
        ++state.default_inputs;
        if (cell.unused) ++state.unused_inputs;
      } else {
        ++state.described_inputs;
        if (state.first_line < 0 || cell.decider < state.first_line)
          state.first_line = cell.decider;
      }
      std::vector<bool>& marks = by_next[cell.next][cell.outputs];
      if (marks.empty()) marks.assign(combinations, false);
      marks[in] = true;
    }
    for (const auto& [next, by_outputs] : by_next) {
      Transition transition{s, next, {}, -1};
      for (const auto& [outputs, marks] : by_outputs) {
        for (std::string pattern : cover(marks, static_cast<int>(inputs))) {
          std::replace(pattern.begin(), pattern.end(), 'X', '-');
          // Moore or Mealy is settled only once the loop above has seen all combinations, so
          // labels cannot be made there.
          if (!state.moore) pattern += "/" + bits_text(outputs, static_cast<int>(bits.outputs.size()));
          transition.labels.push_back(pattern);
        }
      }
      // Finds the lowest line deciding any cell of this transition; it stays -1 when all of them
      // hold the default.
      for (std::uint32_t in = 0; in < combinations; ++in) {
        const Cell& cell = cells[s][in];
        if (cell.next != next || cell.decider == kDefaultDecider) continue;
        if (transition.first_line < 0 || cell.decider < transition.first_line)
          transition.first_line = cell.decider;
      }
      machine.transitions.push_back(transition);
    }
  }
  // Reachable from the reset state.
  std::deque<std::uint32_t> queue{reset};
  // States are marked when queued, not when taken out, so none is queued twice and cycles end.
  machine.states[reset].reachable = true;
  while (!queue.empty()) {
    const std::uint32_t s = queue.front();
    queue.pop_front();
    for (const Transition& t : machine.transitions) {
      if (t.from != s || machine.states[t.to].reachable) continue;
      machine.states[t.to].reachable = true;
      queue.push_back(t.to);
    }
  }
  return machine;
}

}  // namespace stf
