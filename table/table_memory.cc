#include "table/table_memory.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>

namespace stf {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

}  // namespace

TableMemory::TableMemory(std::size_t bytes) : bytes_(bytes == 0 ? 1 : bytes) {
  if (bytes_ >= 2 * kHugePage) {
    // Huge pages: far fewer faults and TLB misses; the first touch of each clears it.
    const std::size_t rounded = (bytes_ + kHugePage - 1) / kHugePage * kHugePage;
    data_ = std::aligned_alloc(kHugePage, rounded);
    if (data_) {
#if defined(MADV_HUGEPAGE)
      ::madvise(data_, rounded, MADV_HUGEPAGE);
#endif
      std::memset(data_, 0, bytes_);
      source_ = Source::kAllocated;
      return;
    }
  } else {
#if defined(MAP_POPULATE)
    void* mapped = ::mmap(nullptr, bytes_, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (mapped != MAP_FAILED) {
      data_ = mapped;
      source_ = Source::kMapped;
      return;
    }
#endif
  }
  data_ = std::calloc(bytes_, 1);
  if (data_) source_ = Source::kAllocated;
}

TableMemory::~TableMemory() {
  if (source_ == Source::kMapped) ::munmap(data_, bytes_);
  if (source_ == Source::kAllocated) std::free(data_);
}

}  // namespace stf
