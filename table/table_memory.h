// Memory for the large tables that are written all over (a bit per pattern, a line per
// pattern). A page fault apiece can cost more than filling the page, so their pages are
// made when the memory is taken: in huge pages from half a megabyte, all at once otherwise.
#pragma once

#include <cstddef>

namespace stf {

/// Zeroed memory owned until it goes; empty when the system has none to give.
class TableMemory {
 public:
  /// Takes `bytes` of zeroed memory, every page made.
  explicit TableMemory(std::size_t bytes);
  TableMemory(const TableMemory&) = delete;             ///< owns its pages
  TableMemory& operator=(const TableMemory&) = delete;  ///< owns its pages
  ~TableMemory();

  /// The memory, or null when there was none.
  [[nodiscard]] void* data() const { return data_; }

 private:
  enum class Source { kNone, kMapped, kAllocated };
  void* data_ = nullptr;
  std::size_t bytes_ = 0;
  void* mapping_ = nullptr;  // the mapping data_ lies in, when mapped
  std::size_t mapped_ = 0;   // and its length
  Source source_ = Source::kNone;
};

}  // namespace stf
