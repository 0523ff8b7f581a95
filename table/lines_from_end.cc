// The bytes are read a block at a time from the end, each block with a few bytes past
// it, so that every line starting in it can be cut whole. A line starts at the region's
// start and after each LF; the bytes after the last LF are a line only where they are not
// all filler (Ctrl-Z, NUL), as at the end of any reading. A sound line's conditions and
// value are its first N+9 bytes; whatever follows them up to its LF is not read.
#include "table/lines_from_end.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "table/exact_run_avx2.h"
#include "table/newest_first.h"
#include "table/state_line.h"

namespace stf {
namespace {

constexpr std::size_t kBlock = 64 * 1024;
// Read past a block: a line's columns, and the loads that classify them, stay inside.
constexpr std::size_t kPast = 32;

bool read_at(int fd, char* into, std::size_t size, std::uint64_t offset) {
  while (size > 0) {
    const ssize_t got = ::pread(fd, into, size, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    into += got;
    size -= static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
  }
  return true;
}

}  // namespace

bool apply_lines_from_end(ImageTable& image, int fd, std::uint64_t start, std::uint64_t end,
                          std::int64_t count) {
  if (end < start) return false;
  const int n = image.address_line_count;
  const std::size_t width = static_cast<std::size_t>(n) + 9;
  // A block holds at most one line per N+10 bytes, and one more that starts in it.
  std::vector<char> buffer(kBlock + kPast + 16, ' ');
  std::vector<std::uint64_t> lines(kBlock / (width + 1) + 2);
  char last = 0;
  if (end > start && !read_at(fd, &last, 1, end - 1)) return false;
  bool last_line_open = end > start && last != '\n';  // no LF after the last line
  // Filler after the last LF is no line: the bytes end before it.
  for (std::uint64_t p = end; last_line_open;) {
    if (p == start) {
      end = start;
      last_line_open = false;
      break;
    }
    const std::uint64_t lo = p - start > kBlock ? p - kBlock : start;
    const std::size_t size = static_cast<std::size_t>(p - lo);
    if (!read_at(fd, buffer.data(), size, lo)) return false;
    std::size_t i = size;
    while (i > 0 && (buffer[i - 1] == '\0' || buffer[i - 1] == 0x1A)) --i;
    if (i == 0) {
      p = lo;
    } else {
      if (buffer[i - 1] == '\n') {
        end = lo + i;
        last_line_open = false;
      }
      break;
    }
  }
  auto walk = std::make_unique<NewestFirst>(image);
  const bool wide = state_line_detail::has_wide_road();
  std::uint64_t next = end;                          // the start of the line after those left
  std::uint64_t look = end - (end > start ? 1 : 0);  // LFs below here are not yet looked at
  std::int64_t left = count;                         // lines not yet taken
  while (next > start && !walk->done()) {
    const std::uint64_t lo = look - start > kBlock ? look - kBlock : start;
    const std::size_t size = static_cast<std::size_t>(std::min(end, look + kPast) - lo);
    if (!read_at(fd, buffer.data(), size, lo)) return false;
    std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(size), buffer.end(), ' ');
    const char* const base = buffer.data();
    // The lines from the first that starts in this block up to `next`, in file order.
    std::uint64_t first = start;
    if (lo > start) {
      const void* lf = std::memchr(base, '\n', static_cast<std::size_t>(look - lo));
      look = lo;
      if (!lf) continue;  // the middle of a line longer than a block
      first = lo + static_cast<std::uint64_t>(static_cast<const char*>(lf) - base) + 1;
    }
    look = lo;
    const char* const seen = base + size;
    const char* at = base + (first - lo);
    const char* const stop = base + (next - lo);  // may lie past what was read
    std::size_t cut = 0;
    while (at < stop) {
      const std::size_t room = lines.size() - cut;
      if (wide && seen - at >= 32 && (at[width] == '\n' || at[width] == '\r')) {
        // A run of whole lines, each what the forward reading's run took.
        const bool crlf = at[width] == '\r';
        const std::size_t step = width + (crlf ? 2 : 1);
        const std::size_t taken =
            state_line_detail::cut_wide(at, seen, n, crlf, lines.data() + cut,
                                        std::min(room, static_cast<std::size_t>(stop - at) / step));
        cut += taken;
        at += taken * step;
        if (taken > 0) continue;
      }
      // Any other line: up to its LF, or to `next` where that lies past what was read.
      const void* lf = std::memchr(at, '\n', static_cast<std::size_t>(std::min(stop, seen) - at));
      const char* const line_end = lf                              ? static_cast<const char*>(lf)
                                   : next == end && last_line_open ? stop
                                                                   : stop - 1;
      StateLine line;
      if (room == 0 || static_cast<std::size_t>(line_end - at) < width || at[n] == '\r' ||
          cut_state_line(std::string_view(at, width), n, line).problem != LineProblem::kNone)
        return false;
      lines[cut++] = packed_line(line.care, line.ones, line.output);
      at = line_end + 1;
    }
    left -= static_cast<std::int64_t>(cut);
    if (left < 0) return false;
    walk->take(lines.data(), cut, left);
    next = first;
  }
  walk->finish();
  return walk->done() || left == 0;
}

}  // namespace stf
