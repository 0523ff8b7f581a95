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
    if (decided_[address] != 0) return false;
    decided_[address] = 1;
    --open_;
    return true;
  }
  std::uint32_t to_address(std::uint32_t columns) const {  // a mask in column order turned round
    return (std::uint32_t{kReversed[columns & 0xFF]} << 8 | kReversed[(columns >> 8) & 0xFF]) >>
           (16 - n_);
  }
  static constexpr std::array<std::uint8_t, 256> kReversed = [] {
    std::array<std::uint8_t, 256> reversed{};
    for (int v = 0; v < 256; ++v)
      for (int b = 0; b < 8; ++b)
        if ((v >> b) & 1) reversed[v] |= static_cast<std::uint8_t>(0x80 >> b);
    return reversed;
  }();
  bool seen_before(std::uint32_t care, std::uint32_t ones);
  bool start_table();
  void into_table(const std::uint64_t* lines, std::size_t count, std::int64_t first);

  ImageTable& image_;
  int n_;
  std::uint32_t all_;
  std::uint32_t open_;
  std::array<std::uint16_t, kImageEntries> entry_index_;  // per column address, with the table
  std::array<std::uint8_t, kImageEntries> decided_{};     // a byte apiece: no word to wait on
  std::unique_ptr<std::uint64_t, void (*)(void*)> seen_{nullptr, nullptr};
  bool marks_possible_ = true;
  std::uint64_t work_ = 0;
  std::uint64_t table_cost_;
  std::unique_ptr<TableMemory> table_;  // past the walk's share: the latest line per pattern
  std::uint32_t table_rank_ = 0;        // lines the table has taken since it was emptied
  std::int64_t table_newest_ = 0;       // the number of the first of them
};

}  // namespace stf
