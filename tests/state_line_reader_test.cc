// The one reader of state table lines: runs of whole lines go to the image unseen, every
// other line comes back with its number among the state table lines, and once the image
// takes no more lines every line comes back and none is taken.
#include <sys/mman.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <random>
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
    ASSERT_EQ(::lseek(fd, 0, SEEK_SET), 0);  // the descriptor's copy shared its offset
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

// A table past a huge page's worth of lines, from a regular file, is only counted as it
// is read and read again when resolved: the image is the one the batch gives, a bad line
// between sound ones included, and a file that grew in between is refused.
TEST(StateLineReader, ReadsTheLinesOfALargeFileAgain) {
  enum class After { kNothing, kBadLineTakingOn, kBadLineTakingStops, kFileGrows };
  for (const After after :
       {After::kNothing, After::kBadLineTakingOn, After::kBadLineTakingStops, After::kFileGrows}) {
    SCOPED_TRACE(static_cast<int>(after));
    std::mt19937 random(99);
    std::string text;
    const int lines = 70000;
    for (int i = 0; i < lines; ++i) {
      // Past the middle half the addresses are left to the lines before it.
      for (int c = 0; c < 8; ++c)
        text += c == 0 && i > lines / 2 ? '0' : random() % 3 == 0 ? 'X' : random() & 1 ? '1' : '0';
      text += ' ';
      for (int b = 0; b < 8; ++b) text += random() & 1 ? '1' : '0';
      if (i == lines / 2 && after != After::kNothing && after != After::kFileGrows)
        text.back() = 'Z';
      text += '\n';
    }
    const int fd = ::memfd_create("lines", 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ASSERT_EQ(::lseek(fd, 0, SEEK_SET), 0);

    // The lines one by one into the batch, bad ones passed over, as the image would take them.
    auto want = std::make_unique<ImageTable>();
    set_address_lines(*want, 8, Deciders::kTracked);
    fill_default(*want, 0);
    {
      auto input = std::make_unique<TextFile>();
      adopt_for_reading(*input, ::dup(fd), "lines");
      StateLine line;
      for (StateLineRead read;
           (read = read_state_line(*input, 8, line)).check.problem != LineProblem::kMissing;)
        if (read.check.problem == LineProblem::kNone) apply_line(*want, line);
      resolve_image(*want);
      (void)close(*input);
    }

    ASSERT_EQ(::lseek(fd, 0, SEEK_SET), 0);  // the descriptor's copy shared its offset
    auto input = std::make_unique<TextFile>();
    adopt_for_reading(*input, fd, "lines");
    auto image = std::make_unique<ImageTable>();
    set_address_lines(*image, 8, Deciders::kTracked);
    fill_default(*image, 0);
    StateLineReader reader(*input, *image, Taking::kSoundLines);
    EXPECT_EQ(image->store, LineStore::kCounted);
    for (LineProblem problem = LineProblem::kNone; problem != LineProblem::kMissing;) {
      problem = reader.next().check.problem;
      if (problem == LineProblem::kInvalidOutput && after == After::kBadLineTakingStops)
        reader.set_taking(Taking::kNoLines);
    }
    if (after == After::kFileGrows) {
      ASSERT_EQ(::write(fd, "\n", 1), 1);
    }
    const bool resolved = reader.resolve();
    (void)close(*input);
    EXPECT_EQ(resolved, after != After::kFileGrows);
    EXPECT_EQ(reader.ordinal(), lines);
    if (after == After::kBadLineTakingOn) {
      EXPECT_EQ(image->store, LineStore::kBatch);
    }
    if (!resolved || after == After::kBadLineTakingStops) continue;
    for (int a = 0; a < 256; ++a) {
      ASSERT_EQ(image->values[a], want->values[a]) << a;
      ASSERT_EQ(image->deciders[a], want->deciders[a]) << a;
    }
  }
}

}  // namespace
}  // namespace stf
