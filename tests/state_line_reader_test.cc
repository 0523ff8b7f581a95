// The one reader of state table lines: runs of whole lines go to the image unseen, every
// other line comes back with its number among the state table lines, and once the image
// takes no more lines every line comes back and none is taken.
#include <sys/mman.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "table/state_line_reader.h"

namespace stf {
namespace {

// The state table lines of an N = 4 table: a run of two, a line with a comment, a bad
// line, and one more whole line.
constexpr char kLines[] =
    "1XXX 00000001\n"
    "11XX 00000010\n"
    "0XXX 00000011 a comment\n"
    "0X2X 00000100\n"
    "0000 11111111\n";

// Which of the whole lines come back depends on what the buffer holds; the line with a
// comment, the bad line and the end always do, with their numbers, and once the image
// takes no lines every line does.
TEST(StateLineReader, HandsBackTheLinesOutsideRunsWithTheirNumbers) {
  using enum LineProblem;
  const struct {
    Taking after_bad;      // what the reader is told after the bad line
    std::uint8_t at_zero;  // address 0: decided by the last line only if it was taken
  } cases[] = {{Taking::kSoundLines, 0xFF}, {Taking::kNoLines, 0x03}};
  for (const auto& c : cases) {
    const int fd = ::memfd_create("lines", 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, kLines, sizeof kLines - 1), static_cast<ssize_t>(sizeof kLines - 1));
    ASSERT_EQ(::lseek(fd, 0, SEEK_SET), 0);
    auto input = std::make_unique<TextFile>();
    adopt_for_reading(*input, fd, "lines");
    auto image = std::make_unique<ImageTable>();
    set_address_lines(*image, 4);
    fill_default(*image, 0);

    StateLineReader reader(*input, *image, Taking::kSoundLines);
    std::map<std::int64_t, LineProblem> handed;
    std::int64_t last = -1;
    for (LineProblem problem = kNone; problem != kMissing;) {
      problem = reader.next().check.problem;
      ASSERT_GT(reader.ordinal(), last);
      last = reader.ordinal();
      handed[last] = problem;
      if (problem == kInvalidCondition) reader.set_taking(c.after_bad);
    }
    EXPECT_TRUE(reader.resolve());
    (void)close(*input);
    EXPECT_EQ(last, 5);
    EXPECT_EQ(handed[5], kMissing);
    EXPECT_EQ(handed.count(2), 1u);
    EXPECT_EQ(handed[2], kNone);
    EXPECT_EQ(handed.count(3), 1u);
    EXPECT_EQ(handed[3], kInvalidCondition);
    if (c.after_bad == Taking::kNoLines) {
      EXPECT_EQ(handed.count(4), 1u);
      EXPECT_EQ(handed[4], kNone);
    }
    EXPECT_LT(handed.size(), 6u) << "no line went in a run";
    EXPECT_EQ(image->values[0], c.at_zero);
    for (int a = 1; a < 8; ++a) EXPECT_EQ(image->values[a], 0x03) << a;
    for (int a = 8; a < 16; ++a) EXPECT_EQ(image->values[a], a < 12 ? 0x01 : 0x02) << a;
  }
}

}  // namespace
}  // namespace stf
