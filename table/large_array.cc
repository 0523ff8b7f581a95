#include "table/large_array.h"

#include <sys/mman.h>

#include <cstdlib>

namespace stf {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

// From a megabyte on, a huge page is worth its rounding: an image of 18 lines' bytes takes
// one fault instead of 256.
constexpr std::size_t kHugeFrom = std::size_t{1} << 20;

}  // namespace

void* take_large(std::size_t bytes) {
  if (bytes < kHugeFrom) return std::malloc(bytes == 0 ? 1 : bytes);
  const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  void* memory = std::aligned_alloc(kHugePage, rounded);
#if defined(MADV_HUGEPAGE)
  // Before the first touch: a page touched already stays small.
  if (memory) ::madvise(memory, rounded, MADV_HUGEPAGE);
#endif
  return memory;
}

void give_back_large(void* memory, std::size_t) noexcept { std::free(memory); }

}  // namespace stf
