// The lines read again from the end of their file against the same lines read forward
// into the batch: every value and every deciding line, whatever the line ends, the text
// after a value, a line longer than a block, the filler at the end and whether the
// newest lines decide every address; and bytes that no longer hold the lines counted
// are refused.
#include <sys/mman.h>
#include <unistd.h>

#include <memory>
#include <random>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "table/image_table.h"
#include "table/lines_from_end.h"
#include "table/state_line_reader.h"

namespace stf {
namespace {

using namespace std::literals;

struct Shape {
  const char* name;
  int n;
  int lines;
  double x_chance;          // chance of X in each column
  bool open_column;         // column 1 always "0": half the addresses are never decided
  bool mixed;               // CR LF and LF ends, text after values, a line past a block
  std::string_view ending;  // after the last line's value: its end, filler, or nothing
};

constexpr Shape kShapes[] = {
    {"OneLine", 4, 1, 0.5, false, false, "\n"sv},
    {"RandomLF", 9, 30000, 0.4, false, false, "\n"sv},
    {"RandomNoLastEnd", 14, 30000, 0.5, false, false, ""sv},
    {"NeverDecidedWhole", 14, 20000, 0.3, true, false, "\r\n"sv},
    {"PatternTable", 4, 5000, 0.6, true, false, "\n"sv},
    {"MixedFillerAfterEnd", 9, 20000, 0.5, true, true, "\r\n\0\0\x1A"sv},
    {"MixedFillerNoEnd", 6, 9000, 0.5, false, true, "\0\x1A"sv},
    {"FillerOnly", 14, 3, 0.5, true, true, "\n\0"sv},
};

std::string table_text(const Shape& shape, std::mt19937& random) {
  std::string text;
  std::uniform_real_distribution<double> chance(0, 1);
  for (int i = 0; i < shape.lines; ++i) {
    for (int c = 0; c < shape.n; ++c) {
      const char bit = random() & 1 ? '1' : '0';
      text += c == 0 && shape.open_column ? '0' : chance(random) < shape.x_chance ? 'X' : bit;
    }
    text += ' ';
    for (int b = 0; b < 8; ++b) text += random() & 1 ? '1' : '0';
    if (i + 1 == shape.lines) break;
    if (shape.mixed && random() % 7 == 0) text += random() & 1 ? " next" : "1";
    if (shape.mixed && i == shape.lines / 2) text += std::string(70000, 'x') + "\r";
    text += shape.mixed && random() & 1 ? "\r\n" : "\n";
  }
  return text.append(shape.ending);
}

int file_of(const std::string& text) {
  const int fd = ::memfd_create("lines", 0);
  if (fd < 0) return fd;
  if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return -1;
  return ::lseek(fd, 0, SEEK_SET) == 0 ? fd : -1;
}

std::unique_ptr<ImageTable> empty_image(int n) {
  auto image = std::make_unique<ImageTable>();
  expect_lines(*image, 64);
  set_address_lines(*image, n, Deciders::kTracked);
  fill_default(*image, 0x5A);
  return image;
}

// The lines read forward, each into the batch; how many in `count`.
std::unique_ptr<ImageTable> read_forward(int fd, int n, std::int64_t& count) {
  auto image = empty_image(n);
  auto input = std::make_unique<TextFile>();
  adopt_for_reading(*input, ::dup(fd), "lines");
  StateLine line;
  count = 0;
  for (;;) {
    const StateLineRead read = read_state_line(*input, n, line);
    if (read.check.problem != LineProblem::kNone) {
      EXPECT_EQ(read.check.problem, LineProblem::kMissing) << "at line " << count;
      break;
    }
    apply_line(*image, line);
    ++count;
  }
  resolve_image(*image);
  (void)close(*input);
  return image;
}

void expect_same(const ImageTable& got, const ImageTable& want) {
  for (std::int32_t a = 0; a <= want.last_address; ++a) {
    ASSERT_EQ(got.values[a], want.values[a]) << "address " << a;
    ASSERT_EQ(got.deciders[a], want.deciders[a]) << "address " << a;
  }
}

TEST(LinesFromEnd, GiveTheImageOfTheLinesReadForward) {
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(shape.name);
    std::mt19937 random(2412);
    const std::string text = table_text(shape, random);
    const int fd = file_of(text);
    ASSERT_GE(fd, 0);
    std::int64_t count = 0;
    const auto forward = read_forward(fd, shape.n, count);
    EXPECT_EQ(count, shape.name == std::string("FillerOnly") ? 3 : shape.lines);
    auto again = empty_image(shape.n);
    ASSERT_TRUE(apply_lines_from_end(*again, fd, 0, text.size(), count));
    expect_same(*again, *forward);
    if (shape.open_column) {  // every line is read: a count that is not theirs is seen
      EXPECT_FALSE(apply_lines_from_end(*empty_image(shape.n), fd, 0, text.size(), count + 1));
      EXPECT_FALSE(apply_lines_from_end(*empty_image(shape.n), fd, 0, text.size(), count - 1));
    }
    ::close(fd);
  }
}

// Bytes that no longer hold sound lines where the lines were counted.
TEST(LinesFromEnd, RefuseBytesThatHoldOtherLines) {
  const Shape shape = kShapes[3];
  std::mt19937 random(7);
  const std::string text = table_text(shape, random);
  for (const std::size_t at : {std::size_t{0}, text.size() / 2, text.size() - 3}) {
    std::string changed = text;
    changed[at] = '2';
    const int fd = file_of(changed);
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(apply_lines_from_end(*empty_image(shape.n), fd, 0, changed.size(), shape.lines))
        << at;
    ::close(fd);
  }
}

}  // namespace
}  // namespace stf
