// Arrays of a value per address, for images of up to a million addresses: their memory
// comes in huge pages once it is large, so that the few megabytes of an image past 14
// address lines cost a handful of page faults rather than a fault per 4 KiB page (which
// took more time than everything else in building an all-default image of 20 lines).
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <vector>

namespace stf {

/// The size of a huge page, in bytes.
inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

/// Memory for `bytes` rounded up to whole huge pages, asked to be made of them before its
/// first touch; null when there is none. Given back with std::free.
[[nodiscard]] void* take_huge_pages(std::size_t bytes);

/// Memory for `bytes`, in huge pages where it is large (the kernel zeroes each page on its
/// first touch); null when there is none.
[[nodiscard]] void* take_large(std::size_t bytes);

/// Memory for `bytes` of text, in huge pages from half a megabyte on; null when there is
/// none. Given back with give_back_large.
[[nodiscard]] void* take_text(std::size_t bytes);

/// Gives back what take_large or take_text gave for `bytes`.
void give_back_large(void* memory, std::size_t bytes) noexcept;

/// An allocator whose room comes from `Take` (small as usual, large in huge pages) and
/// goes back through give_back_large.
template <class T, void* (*Take)(std::size_t)>
struct HugePageAllocator {
  using value_type = T;                    ///< what it allocates
  using is_always_equal = std::true_type;  ///< what one gave, any gives back
  /// The same allocator for another type.
  template <class U>
  struct rebind {
    using other = HugePageAllocator<U, Take>;  ///< that allocator
  };

  HugePageAllocator() = default;  ///< one like any other
  /// The same allocator for another type.
  template <class U>
  HugePageAllocator(const HugePageAllocator<U, Take>&) noexcept {}

  /// Room for `n` values; std::bad_alloc when there is none.
  [[nodiscard]] T* allocate(std::size_t n) {
    void* memory = Take(n * sizeof(T));
    if (!memory) throw std::bad_alloc();
    return static_cast<T*>(memory);
  }
  /// Gives back room for `n` values.
  void deallocate(T* memory, std::size_t n) noexcept { give_back_large(memory, n * sizeof(T)); }

  /// Any two give back each other's memory.
  friend bool operator==(const HugePageAllocator&, const HugePageAllocator&) { return true; }
};

/// The allocator of AddressArray: huge pages from a megabyte on.
template <class T>
using LargeAllocator = HugePageAllocator<T, take_large>;

/// The allocator of a table's text: huge pages from half a megabyte on, where one page
/// costs less than the faults of the small pages it stands for.
template <class T>
using TextAllocator = HugePageAllocator<T, take_text>;

/// A value per address.
template <class T>
using AddressArray = std::vector<T, LargeAllocator<T>>;

}  // namespace stf
