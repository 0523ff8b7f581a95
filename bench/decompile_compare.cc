// How short stf decompile's tables are, against what a logic minimizer's form would take:
// for each output bit on its own, a sum of products covering the addresses where the bit
// is 1 (prime products grown greedily, the needless ones dropped, the same growth as the
// decompiler's). The products are counted per bit and once each over all eight bits (one
// table line per distinct product would still need its value worked out, so the second
// figure flatters that form). Images: hex images, or raw binary when the name ends in .bin.
// Usage: decompile_compare IMAGE...
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "table/bits.h"
#include "table/minimizer.h"

namespace {

// The bytes of a hex image (pairs of hex digits, blanks, line ends), or of a raw one.
std::vector<std::uint8_t> read_image(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (path.size() > 4 && path.compare(path.size() - 4, 4, ".bin") == 0)
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  std::vector<std::uint8_t> bytes;
  std::string word;
  while (file >> word) bytes.push_back(static_cast<std::uint8_t>(std::stoul(word, nullptr, 16)));
  return bytes;
}

// The products (fixed bits, free bits) covering exactly the addresses where `on` holds.
std::vector<std::pair<std::uint32_t, std::uint32_t>> sum_of_products(const std::vector<bool>& on,
                                                                     int n) {
  const std::uint32_t size = std::uint32_t{1} << n;
  std::vector<int> times(size, 0);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> products;
  const auto each = [](std::uint32_t value, std::uint32_t free, auto visit) {
    for (std::uint32_t s = free;; s = (s - 1) & free) {
      visit(value | s);
      if (s == 0) break;
    }
  };
  for (std::uint32_t seed = 0; seed < size; ++seed) {
    if (!on[seed] || times[seed] != 0) continue;
    std::uint32_t value = seed, free = 0;
    for (;;) {
      int best = -1;
      int best_gain = -1;
      for (int bit = n - 1; bit >= 0; --bit) {
        const std::uint32_t flip = std::uint32_t{1} << bit;
        if (free & flip) continue;
        bool fits = true;
        int gain = 0;
        each((value ^ flip) & ~free, free, [&](std::uint32_t a) {
          fits = fits && on[a];
          gain += on[a] && times[a] == 0;
        });
        if (fits && gain > best_gain) {
          best = bit;
          best_gain = gain;
        }
      }
      if (best < 0) break;
      free |= std::uint32_t{1} << best;
      value &= ~free;
    }
    each(value, free, [&](std::uint32_t a) { ++times[a]; });
    products.emplace_back(value, free);
  }
  std::vector<std::pair<std::uint32_t, std::uint32_t>> kept;
  for (const auto& [value, free] : products) {
    bool needed = false;
    each(value, free, [&](std::uint32_t a) { needed |= times[a] < 2; });
    if (needed)
      kept.emplace_back(value, free);
    else
      each(value, free, [&](std::uint32_t a) { --times[a]; });
  }
  return kept;
}

}  // namespace

int main(int argc, char** argv) {
  std::printf("| image | N | decompiled lines | products per bit, summed | distinct products |\n");
  std::printf("|---|---:|---:|---:|---:|\n");
  for (int i = 1; i < argc; ++i) {
    const std::vector<std::uint8_t> bytes = read_image(argv[i]);
    int n = 0;
    while ((std::size_t{1} << n) < bytes.size()) ++n;
    if (bytes.empty() || (std::size_t{1} << n) != bytes.size() || n < 4 || n > 14) {
      std::fprintf(stderr, "%s: not a table's image\n", argv[i]);
      return 2;
    }
    const stf::MadeTable table = stf::make_table(bytes, n);
    std::size_t summed = 0;
    std::set<std::pair<std::uint32_t, std::uint32_t>> distinct;
    for (int bit = 0; bit < 8; ++bit) {
      std::vector<bool> on(bytes.size());
      for (std::size_t a = 0; a < bytes.size(); ++a) on[a] = (bytes[a] >> bit) & 1;
      const auto products = sum_of_products(on, n);
      summed += products.size();
      distinct.insert(products.begin(), products.end());
    }
    std::printf("| %s | %d | %zu | %zu | %zu |\n", argv[i], n, table.lines.size(), summed,
                distinct.size());
  }
  return 0;
}
