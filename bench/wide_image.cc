// The image method past 14 address lines on more rows than a table may hold: 100,000 rows
// of ranges over A19-A0 (a value of A19-A12, a range of A11-A0), each row's patterns as
// the language makes them, given row by row and decided by the block painter; prints the
// milliseconds.
// Usage: wide_image [ROWS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <span>
#include <vector>

#include "table/address_deciders.h"
#include "table/language_cover.h"

int main(int argc, char** argv) {
  const long rows = argc > 1 ? std::atol(argv[1]) : 100000;
  std::mt19937_64 random(20261223);
  std::vector<stf::Cube> cubes;
  std::vector<std::size_t> starts;  // where each row's patterns begin
  for (long r = 0; r < rows; ++r) {
    starts.push_back(cubes.size());
    unsigned a = random() % 4096, b = random() % 4096;
    if (a > b) std::swap(a, b);
    const std::uint32_t high = static_cast<std::uint32_t>(random() % 256) << 12;
    for (const stf::Cube& cube : stf::range_cover(a, b, 12))
      cubes.push_back({cube.care | 0xFF000u, cube.ones | high});
  }
  const auto start = std::chrono::steady_clock::now();
  starts.push_back(cubes.size());
  stf::AddressDeciders deciders(20);
  for (long r = 0; r < rows; ++r)
    deciders.add(std::span<const stf::Cube>(cubes).subspan(starts[r], starts[r + 1] - starts[r]),
                 static_cast<std::int32_t>(r));
  const stf::AddressArray<std::int32_t> decided = deciders.finish();
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  long open = 0;
  for (std::int32_t d : decided) open += d < 0;
  std::printf("%ld rows, %zu patterns, %ld addresses left to the default: %.1f ms\n", rows,
              cubes.size(), open, ms);
  return 0;
}
