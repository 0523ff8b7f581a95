#include "table/pool_arena.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace stf {
namespace {

// From a megabyte on, a block is worth the rounding of huge pages (as for large arrays):
// a table that fills a few hundred kilobytes of pools takes one fault for them.
constexpr std::size_t kHugeFrom = std::size_t{1} << 20;

std::uintptr_t address(const void* memory) { return reinterpret_cast<std::uintptr_t>(memory); }

}  // namespace

PoolArena::PoolArena(std::size_t bytes) {
  void* memory = nullptr;
  if (bytes >= kHugeFrom)
    memory = take_huge_pages(bytes);
  else if (bytes > 0)
    memory = std::malloc(bytes);
  if (!memory) return;
  begin_ = next_ = static_cast<std::byte*>(memory);
  end_ = begin_ + bytes;
}

PoolArena::~PoolArena() { std::free(begin_); }

void* PoolArena::take(std::size_t bytes, std::size_t alignment) {
  if (!begin_) return nullptr;
  const std::size_t at = (address(next_) + alignment - 1) / alignment * alignment - address(begin_);
  if (at > static_cast<std::size_t>(end_ - begin_) ||
      bytes > static_cast<std::size_t>(end_ - begin_) - at)
    return nullptr;
  next_ = begin_ + at + bytes;
  return begin_ + at;
}

bool PoolArena::holds(const void* memory) const {
  return begin_ && address(memory) >= address(begin_) && address(memory) < address(end_);
}

void PoolArena::give_back(void* memory, std::size_t bytes) noexcept {
  // The room is not taken again (the block is only ever taken front to back), so its
  // pages may go: a pool that moved out leaves none of its memory behind.
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::uintptr_t from = (address(memory) + page - 1) / page * page;
  const std::uintptr_t to = (address(memory) + bytes) / page * page;
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
}

}  // namespace stf
