#include "stf/address_set.h"

#include "table/bits.h"
#include "table/pattern.h"

namespace stf {

std::vector<std::string> cover(const std::vector<bool>& marked, int n) {
  std::vector<std::uint32_t> addresses;
  for (std::uint32_t a = 0; a < marked.size(); ++a)
    if (marked[a]) addresses.push_back(a);
  return cover(marked, addresses, n);
}

std::vector<std::string> cover(const std::vector<bool>& marked,
                               const std::vector<std::uint32_t>& addresses, int n) {
  const std::uint32_t size = std::uint32_t{1} << n;
  std::vector<bool> covered(size, false);
  std::vector<std::string> patterns;
  for (std::uint32_t seed : addresses) {
    if (covered[seed]) continue;
    // Grow the cube (fixed bits `value`, free bits `free`) one address bit at a time,
    // the most significant first, while every address of it stays marked.
    std::uint32_t value = seed, free = 0;
    for (int bit = n - 1; bit >= 0; --bit) {
      const std::uint32_t flip = std::uint32_t{1} << bit;
      const std::uint32_t other = value ^ flip;
      bool all = true;
      for (std::uint32_t s = free;; s = (s - 1) & free) {
        if (!marked[other | s]) {
          all = false;
          break;
        }
        if (s == 0) break;
      }
      if (!all) continue;
      free |= flip;
      value &= ~flip;
    }
    // The cube's bits are address bits: turned round into columns to be written.
    patterns.push_back(Pattern{reverse_bits(~free & (size - 1), n), reverse_bits(value, n)}.text(n));
    for (std::uint32_t s = free;; s = (s - 1) & free) {
      covered[value | s] = true;
      if (s == 0) break;
    }
  }
  return patterns;
}

std::string joined(const std::vector<std::string>& patterns, std::size_t shown) {
  std::string text;
  const std::size_t listed = std::min(shown, patterns.size());
  for (std::size_t i = 0; i < listed; ++i) {
    if (i > 0) text += i + 1 == patterns.size() ? " and " : ", ";
    text += patterns[i];
  }
  if (listed < patterns.size())
    text += " and " + std::to_string(patterns.size() - listed) + " more";
  return text;
}

}  // namespace stf
