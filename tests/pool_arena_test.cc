// The pools of a table side by side in one arena: each keeps its entries when another
// outgrows its room and moves out, when the room past them is given back, and when a
// table is copied or moved; a table read again from its text gives the same pools.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "table/language_parser.h"
#include "table/language_table.h"
#include "table/pool_arena.h"
#include "tests/language_pools.h"

namespace stf {
namespace {

// Entries no pool's neighbour could leave by chance.
std::uint32_t mark(std::size_t pool, std::size_t k) {
  return static_cast<std::uint32_t>(pool * 0x9E3779B9u + k * 2654435761u + 1);
}

template <class P>
void expect_marks(const P& pool, std::size_t which, std::size_t count) {
  ASSERT_EQ(pool.size(), count) << which;
  for (std::size_t k = 0; k < count; ++k) ASSERT_EQ(pool[k], mark(which, k)) << which << " " << k;
}

TEST(PoolArena, PoolsSideBySideKeepTheirEntries) {
  // A small block (no huge pages) and one of several huge pages; rooms not on page bounds.
  for (const std::size_t room : {std::size_t{1000}, std::size_t{700'001}}) {
    const auto arena = std::make_shared<PoolArena>(3 * room * sizeof(std::uint32_t) + 64);
    std::vector<Pool<std::uint32_t>> pools;
    for (int p = 0; p < 3; ++p) {
      pools.emplace_back(PoolAllocator<std::uint32_t>(arena));
      pools.back().reserve(room);
      ASSERT_TRUE(arena->holds(pools.back().data())) << room;
    }
    for (std::size_t p = 0; p < 3; ++p)
      for (std::size_t k = 0; k < room; ++k) pools[p].push_back(mark(p, k));
    // The middle one outgrows its room: its pages there go back, its neighbours' stay.
    for (std::size_t k = room; k < 2 * room; ++k) pools[1].push_back(mark(1, k));
    EXPECT_FALSE(arena->holds(pools[1].data()));
    expect_marks(pools[0], 0, room);
    expect_marks(pools[1], 1, 2 * room);
    expect_marks(pools[2], 2, room);
    // The first emptied to half and its room past that given back; filled again, it reads
    // what was written, and the next pool is untouched.
    pools[0].resize(room / 2);
    give_back_room(pools[0]);
    expect_marks(pools[0], 0, room / 2);
    for (std::size_t k = room / 2; k < room; ++k) pools[0].push_back(mark(0, k));
    EXPECT_TRUE(arena->holds(pools[0].data()));
    expect_marks(pools[0], 0, room);
    expect_marks(pools[2], 2, room);
  }
}

TEST(PoolArena, ATableCopiedOrMovedKeepsItsPools) {
  std::string text = "stf 2\nin a A3-A0\nout x D7-D0\n";
  for (int k = 0; k < 40'000; ++k)
    text += "a=" + std::to_string(k % 16) + ".." + std::to_string(15) + " : x=" +
            std::to_string(k % 7) + "+a\n";
  text += "include \"none.stf\"\n";
  const std::string expected = testing::pools_text(parse_language("", "T", text));
  ASSERT_FALSE(expected.empty());
  auto read = std::make_unique<LanguageTable>(parse_language("", "T", text));
  const LanguageTable copied = *read;  // a copy owns memory of its own
  LanguageTable moved;
  moved = std::move(*read);
  read.reset();
  EXPECT_EQ(testing::pools_text(copied), expected);
  EXPECT_EQ(testing::pools_text(moved), expected);
  moved = copied;
  EXPECT_EQ(testing::pools_text(moved), expected);
}

}  // namespace
}  // namespace stf
