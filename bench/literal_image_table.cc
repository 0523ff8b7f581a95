// The image method exactly as first described: every line is tested against every
// address, position by position. Built into a second program to measure against.
#include "compiler/image_table.h"

namespace stf {

void set_address_lines(ImageTable& image, int address_line_count) {
  image.address_line_count = address_line_count;
  image.last_address = (std::int32_t{1} << address_line_count) - 1;
}

char address_bit_char(std::int32_t address, int position) {
  return (address >> (position - 1)) & 1 ? '1' : '0';
}

void fill_default(ImageTable& image, HexPair default_pair) {
  for (std::int32_t a = 0; a <= image.last_address; ++a) image.entries[a] = default_pair;
}

void apply_state_line(ImageTable& image, RunState& state, const StateLine& line) {
  HexPair pair{nibble_to_hex_digit(high_group(line)), nibble_to_hex_digit(low_group(line))};
  if (pair[0] == 'G' || pair[1] == 'G') {
    record_failure(state, FailureCode::kInvalidOutput);
    return;
  }
  for (std::int32_t a = 0; a <= image.last_address; ++a) {
    bool matches = true;
    for (int i = 1; i <= image.address_line_count && matches; ++i) {
      char c = condition(line, i);
      matches = c == 'X' || c == address_bit_char(a, i);
    }
    if (matches) image.entries[a] = pair;
  }
}

void resolve_image(ImageTable&) {}

HexPair entry(const ImageTable& image, std::int32_t address) { return image.entries[address]; }

}  // namespace stf
