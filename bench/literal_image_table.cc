// The image method exactly as first described: every line is tested against every
// address, column by column. Built into a second program to measure against.
#include <string>

#include "table/image_table.h"
#include "tests/literal_rule.h"

namespace stf {

void expect_lines(ImageTable&, std::uint64_t) {}  // no batch to size

void set_address_lines(ImageTable& image, int address_line_count, Deciders deciders) {
  image.address_line_count = address_line_count;
  if (deciders == Deciders::kTracked && !image.deciders)
    image.deciders = std::make_unique<std::int64_t[]>(kImageEntries);
  image.last_address = (std::int32_t{1} << address_line_count) - 1;
}

void fill_default(ImageTable& image, std::uint8_t default_value) {
  image.lines_applied = 0;
  for (std::int32_t a = 0; a <= image.last_address; ++a) {
    image.values[a] = default_value;
    if (image.deciders) image.deciders[a] = kDefaultDecider;
  }
}

void apply_line(ImageTable& image, const StateLine& line) {
  const int n = image.address_line_count;
  const std::string columns = line.text(n);
  for (std::int32_t a = 0; a <= image.last_address; ++a) {
    if (!literal_match(columns, n, static_cast<std::uint32_t>(a))) continue;
    image.values[a] = line.output;
    if (image.deciders) image.deciders[a] = image.lines_applied;
  }
  ++image.lines_applied;
}

std::size_t apply_exact_lines(ImageTable& image, TextFile& input) {
  std::uint64_t packed[64];
  std::size_t taken = 0;
  for (std::size_t cut; (cut = cut_exact_lines(input, image.address_line_count, packed, 64)) > 0;) {
    for (std::size_t i = 0; i < cut; ++i) {
      apply_line(image,
                 {packed_pattern(packed[i]), image.address_line_count, packed_output(packed[i])});
    }
    taken += cut;
  }
  return taken;
}

void resolve_image(ImageTable&) {}

bool count_lines_only(ImageTable&) { return false; }  // every line is applied as it comes

bool resolve_from_file(ImageTable&, int, std::uint64_t, std::uint64_t) { return true; }

}  // namespace stf
