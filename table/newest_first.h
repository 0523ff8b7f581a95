// The walk that writes lines into an image newest first: the last matching line decides
// an address, so each address takes the value of the first line that reaches it and is
// then decided, and the walk ends as soon as every address is. The lines come in groups,
// each older than the ones before, from the image's batch or read again from the file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "table/image_table.h"
#include "table/table_memory.h"

namespace stf {

/// One walk over an image's lines, newest first, on top of the entries it has.
class NewestFirst {
 public:
  /// A walk into `image`, whose N is set; no address is decided yet.
  explicit NewestFirst(ImageTable& image);
  NewestFirst(const NewestFirst&) = delete;             ///< holds its marks
  NewestFirst& operator=(const NewestFirst&) = delete;  ///< holds its marks

  /// Takes lines[0, count), packed, in file order and numbered from `first`, each older
  /// than every line taken before; true once every address is decided.
  bool take(const std::uint64_t* lines, std::size_t count, std::int64_t first);

  /// Whether every address is decided: no older line can change the image.
  [[nodiscard]] bool done() const { return open_ == 0; }

  /// Writes the lines the pattern table holds, if it was needed; call after the last take.
  void finish();

 private:
  bool take_address(std::uint32_t address) {  // true the first time an address is reached
    const std::uint64_t bit = std::uint64_t{1} << (address & 63);
    std::uint64_t& word = decided_[address >> 6];
    if (word & bit) return false;
    word |= bit;
    --open_;
    return true;
  }
  bool start_table();
  void into_table(const std::uint64_t* lines, std::size_t count, std::int64_t first);

  ImageTable& image_;
  int n_;
  std::uint32_t all_;
  std::uint32_t open_;
  std::array<std::uint16_t, kImageEntries> entry_index_;  // per column address
  std::array<std::uint64_t, kImageEntries / 64> decided_{};
  std::unique_ptr<std::uint64_t, void (*)(void*)> seen_{nullptr, nullptr};
  bool marks_possible_ = true;
  std::uint64_t work_ = 0;
  std::uint64_t table_cost_;
  std::unique_ptr<TableMemory> table_;  // past the walk's share: the latest line per pattern
  std::uint32_t table_rank_ = 0;        // lines the table has taken since it was emptied
  std::int64_t table_newest_ = 0;       // the number of the first of them
};

}  // namespace stf
