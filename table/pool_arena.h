// One block of memory for the pools of a table in the language (rows, conditions, values,
// assignments, nodes), each pool's room taken from it one after another as the reader
// reserves them from the table's size. A large table's pools then fill a few huge pages
// side by side instead of a fault per 4 KiB page each (which cost more than the rest of
// reading a table of 100,000 rows), and what they leave unfilled at their ends shares the
// block's pages. A pool that outgrows its room (an include brought more rows) moves out of
// the block, whose pages of it go back to the system.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "table/large_array.h"

namespace stf {

/// A block that pools take their room from, front to back.
class PoolArena {
 public:
  /// A block of `bytes`, in huge pages where it is large; empty when there is no memory.
  explicit PoolArena(std::size_t bytes);
  PoolArena(const PoolArena&) = delete;             ///< owns its block
  PoolArena& operator=(const PoolArena&) = delete;  ///< owns its block
  ~PoolArena();

  /// The next `bytes` of the block aligned to `alignment`, or null when they do not fit.
  [[nodiscard]] void* take(std::size_t bytes, std::size_t alignment);
  /// Whether `memory` lies in the block.
  [[nodiscard]] bool holds(const void* memory) const;
  /// Gives back the pages that lie wholly inside `bytes` from `memory` (taken here); they
  /// read as zeros when touched again.
  void give_back(void* memory, std::size_t bytes) noexcept;

 private:
  std::byte* begin_ = nullptr;
  std::byte* next_ = nullptr;
  std::byte* end_ = nullptr;
};

/// The allocator of a pool: room from its arena while there is some, and past it (or
/// without an arena) as large arrays are allocated.
template <class T>
struct PoolAllocator {
  using value_type = T;  ///< what it allocates
  /// A pool moved or swapped takes its memory's allocator along.
  using propagate_on_container_move_assignment = std::true_type;
  using propagate_on_container_swap = std::true_type;  ///< as for a move

  std::shared_ptr<PoolArena> arena;  ///< where its room comes from first; may be null

  PoolAllocator() = default;  ///< without an arena
  /// One that takes its room from `from`.
  explicit PoolAllocator(std::shared_ptr<PoolArena> from) : arena(std::move(from)) {}
  /// The same arena for another type.
  template <class U>
  PoolAllocator(const PoolAllocator<U>& other) noexcept : arena(other.arena) {}

  /// A copy of a pool has memory of its own.
  [[nodiscard]] PoolAllocator select_on_container_copy_construction() const { return {}; }

  /// Room for `n` values; std::bad_alloc when there is none.
  [[nodiscard]] T* allocate(std::size_t n) {
    void* memory = arena ? arena->take(n * sizeof(T), alignof(T)) : nullptr;
    if (!memory) memory = take_large(n * sizeof(T));
    if (!memory) throw std::bad_alloc();
    return static_cast<T*>(memory);
  }
  /// Gives back room for `n` values.
  void deallocate(T* memory, std::size_t n) noexcept {
    if (arena && arena->holds(memory))
      arena->give_back(memory, n * sizeof(T));
    else
      give_back_large(memory, n * sizeof(T));
  }

  /// Equal when they take from the same arena (or neither from one).
  friend bool operator==(const PoolAllocator& a, const PoolAllocator& b) {
    return a.arena == b.arena;
  }
};

/// A pool of a table: a vector whose room may come from the table's arena.
template <class T>
using Pool = std::vector<T, PoolAllocator<T>>;

/// Gives back the pages of `pool`'s room in its arena that lie past its entries, once it is
/// filled: a room reserved larger than the table needed costs no memory after reading.
/// They are still the pool's, and read as zeros if it grows into them again.
template <class T>
void give_back_room(Pool<T>& pool) noexcept {
  const PoolAllocator<T> allocator = pool.get_allocator();
  if (allocator.arena && pool.capacity() > pool.size() && allocator.arena->holds(pool.data()))
    allocator.arena->give_back(pool.data() + pool.size(),
                               (pool.capacity() - pool.size()) * sizeof(T));
}

}  // namespace stf
