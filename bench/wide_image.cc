// The image method past 14 address lines on more rows than a table may hold: 100,000 rows
// of ranges over A19-A0 (a value of A19-A12, a range of A11-A0), decided by the block
// painter row by row, twice: each row as its range's patterns (about a million in all),
// and each row as the one run of addresses the language gives for such a row; then as
// many rows of two ranges (of A19-A14 and of A9-A0, A13-A10 free), each as its patterns
// and as the box the language gives for such a row, painted whole. Prints the
// milliseconds of each, the deciders' memory included, and checks that each pair agrees.
// Usage: wide_image [ROWS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <span>
#include <vector>

#include "table/address_deciders.h"
#include "table/language_cover.h"

namespace {

struct Run {
  std::uint32_t from, to;
};

}  // namespace

int main(int argc, char** argv) {
  const long rows = argc > 1 ? std::atol(argv[1]) : 100000;
  std::mt19937_64 random(20261223);
  std::vector<stf::Cube> cubes;
  std::vector<std::size_t> starts;  // where each row's patterns begin
  std::vector<Run> runs;
  for (long r = 0; r < rows; ++r) {
    starts.push_back(cubes.size());
    unsigned a = random() % 4096, b = random() % 4096;
    if (a > b) std::swap(a, b);
    const std::uint32_t high = static_cast<std::uint32_t>(random() % 256) << 12;
    for (const stf::Cube& cube : stf::range_cover(a, b, 12))
      cubes.push_back({cube.care | 0xFF000u, cube.ones | high});
    runs.push_back({high | a, (high | b) + 1});
  }
  starts.push_back(cubes.size());
  const auto timed = [](const auto& give) {
    const auto start = std::chrono::steady_clock::now();
    stf::AddressDeciders deciders(20);
    give(deciders);
    stf::AddressArray<std::int32_t> decided = deciders.finish();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return std::make_pair(std::move(decided), ms);
  };
  const auto [by_patterns, patterns_ms] = timed([&](stf::AddressDeciders& deciders) {
    for (long r = 0; r < rows; ++r)
      deciders.add(std::span<const stf::Cube>(cubes).subspan(starts[r], starts[r + 1] - starts[r]),
                   static_cast<std::int32_t>(r));
  });
  const auto [by_runs, runs_ms] = timed([&](stf::AddressDeciders& deciders) {
    for (long r = 0; r < rows; ++r)
      deciders.add_run(runs[r].from, runs[r].to, static_cast<std::int32_t>(r));
  });
  // Rows of two ranges: their patterns, and their boxes.
  std::vector<stf::Box> boxes;
  std::vector<stf::Cube> box_cubes;
  std::vector<std::size_t> box_starts;
  for (long r = 0; r < rows; ++r) {
    unsigned a = random() % 64, b = random() % 64, c = random() % 1024, d = random() % 1024;
    if (a > b) std::swap(a, b);
    if (c > d) std::swap(c, d);
    boxes.push_back({{0, 0}, {{a, b, 14, 6}, {c, d, 0, 10}}});
    box_starts.push_back(box_cubes.size());
    stf::box_cover(boxes.back().fixed, boxes.back().ranges, box_cubes);
  }
  box_starts.push_back(box_cubes.size());
  const auto [boxes_as_patterns, box_patterns_ms] = timed([&](stf::AddressDeciders& deciders) {
    for (long r = 0; r < rows; ++r)
      deciders.add(std::span<const stf::Cube>(box_cubes)
                       .subspan(box_starts[r], box_starts[r + 1] - box_starts[r]),
                   static_cast<std::int32_t>(r));
  });
  const auto [by_boxes, boxes_ms] = timed([&](stf::AddressDeciders& deciders) {
    for (long r = 0; r < rows; ++r) deciders.add_box(boxes[r], static_cast<std::int32_t>(r));
  });
  long open = 0;
  for (std::int32_t d : by_patterns) open += d < 0;
  std::printf("%ld rows, %zu patterns, %ld addresses left to the default: %.1f ms as patterns, "
              "%.1f ms as runs\n",
              rows, cubes.size(), open, patterns_ms, runs_ms);
  std::printf("%ld rows of two ranges, %zu patterns: %.1f ms as patterns, %.1f ms as boxes\n",
              rows, box_cubes.size(), box_patterns_ms, boxes_ms);
  if (by_patterns != by_runs || boxes_as_patterns != by_boxes) {
    std::fprintf(stderr, "wide_image: the patterns and the runs or boxes decide differently\n");
    return 1;
  }
  return 0;
}
