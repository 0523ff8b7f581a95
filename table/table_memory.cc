#include "table/table_memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "table/large_array.h"

namespace stf {

TableMemory::TableMemory(std::size_t bytes) : bytes_(bytes == 0 ? 1 : bytes) {
#if defined(MAP_POPULATE)
  if (bytes_ >= kHugePageBytes / 4) {
    // Huge pages from a quarter of one: the kernel clears a huge page faster than it makes
    // the hundreds of small pages it replaces. A fresh mapping is zeroed already, so the
    // memory is only touched to make its pages, all at once where the system can.
    const std::size_t rounded = (bytes_ + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
    const std::size_t mapped = rounded + kHugePageBytes;  // room to start on a huge page
    void* mapping = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                           -1, 0);
    if (mapping != MAP_FAILED) {
      const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(mapping);
      data_ = reinterpret_cast<void*>((at + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes);
#if defined(MADV_HUGEPAGE)
      ::madvise(data_, rounded, MADV_HUGEPAGE);
#endif
#if defined(MADV_POPULATE_WRITE)
      if (::madvise(data_, bytes_, MADV_POPULATE_WRITE) != 0)
#endif
        for (std::size_t page = 0; page < bytes_; page += 4096) static_cast<char*>(data_)[page] = 0;
      mapping_ = mapping;
      mapped_ = mapped;
      source_ = Source::kMapped;
      return;
    }
  } else {
    void* mapped = ::mmap(nullptr, bytes_, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (mapped != MAP_FAILED) {
      data_ = mapping_ = mapped;
      mapped_ = bytes_;
      source_ = Source::kMapped;
      return;
    }
  }
#endif
  data_ = std::calloc(bytes_, 1);
  if (data_) source_ = Source::kAllocated;
}

TableMemory::~TableMemory() {
  if (source_ == Source::kMapped) ::munmap(mapping_, mapped_);
  if (source_ == Source::kAllocated) std::free(data_);
}

}  // namespace stf
