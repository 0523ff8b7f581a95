#include "table/large_array.h"

#include <sys/mman.h>

#include <cstdlib>

namespace stf {
namespace {

// From a megabyte on, a huge page is worth its rounding: an image of 18 lines' bytes takes
// one fault instead of 256.
constexpr std::size_t kHugeFrom = std::size_t{1} << 20;

}  // namespace

void* take_huge_pages(std::size_t bytes) {
  const std::size_t rounded = (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
  void* memory = std::aligned_alloc(kHugePageBytes, rounded);
#if defined(MADV_HUGEPAGE)
  // Before the first touch: a page touched already stays small.
  if (memory) ::madvise(memory, rounded, MADV_HUGEPAGE);
#endif
  return memory;
}

void* take_large(std::size_t bytes) {
  if (bytes < kHugeFrom) return std::malloc(bytes == 0 ? 1 : bytes);
  return take_huge_pages(bytes);
}

void* take_text(std::size_t bytes) {
  // A page in 128 is rounding at worst: a text of 512 KiB fills a quarter of its huge page,
  // and takes one fault where it took 128.
  if (bytes < kHugeFrom / 2) return std::malloc(bytes == 0 ? 1 : bytes);
  return take_huge_pages(bytes);
}

void give_back_large(void* memory, std::size_t) noexcept { std::free(memory); }

}  // namespace stf
