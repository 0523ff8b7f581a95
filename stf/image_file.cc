/*
 * Supplies the steps a text format's reader goes through: a look at the file's head, a walk over
 * its lines, the gathering of bytes by address and the reporting of problems. Lines are cut from
 * one buffer that is refilled in blocks and drops what was already handed out, so memory follows
 * the longest line, not the file's size. Byte values and presence bits sit in two vectors that
 * grow together, which is how a repeated address is told from a new one.
 */
#include "stf/image_file.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace stf {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kBlock = std::size_t{64} << 10;

Result<Descriptor> opened(const ImageFile& file) {
  // O_NOCTTY keeps a terminal given as the path from becoming the process's controlling terminal.
  Descriptor fd(::open(file.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (!fd.valid()) return trouble(file.name + ": " + std::strerror(errno));
  return fd;
}

}  // namespace

// Both views in the result point into `bytes`, so its storage must outlive the FileHead.
FileHead head_of(std::string_view bytes) {
  std::string_view text = bytes;
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
    text.remove_prefix(kByteOrderMark.size());
  while (!text.empty() && (text.front() == ' ' || text.front() == '\r' || text.front() == '\n'))
    text.remove_prefix(1);
  // A head of exactly 4096 bytes counts as cut, since nothing shows whether more follows; 4095
  // bytes count as the whole file.
  return {bytes, text, bytes.size() < kHeadSize ? HeadEnd::kWholeFile : HeadEnd::kCut};
}

bool first_line_is_records(const FileHead& head, std::string_view mark, std::size_t shortest) {
  std::size_t end = head.text.find('\n');
  // Without an LF, a cut head may hold just part of the line, so it is turned down; a whole file
  // may simply end without one.
  if (end == std::string_view::npos) {
    if (head.end == HeadEnd::kCut) return false;
    end = head.text.size();
  }
  std::string_view line = head.text.substr(0, end);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  // With mark ":" and shortest 11, ":00000001FF" passes with its 11 characters, while ":0000" is
  // too short.
  if (line.size() < shortest || line.substr(0, mark.size()) != mark) return false;
  for (const char c : line.substr(mark.size()))
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

Result<std::string> read_head(const ImageFile& file) {
  Result<Descriptor> fd = opened(file);
  if (!fd.ok()) return fd.failure();
  // One read, as a pipe or a terminal may give less than there is: a head is a guess.
  std::string head(kHeadSize, '\0');
  const long got = read_some(fd->get(), head.data(), head.size());
  if (got < 0) return trouble(file.name + ": " + std::strerror(errno));
  head.resize(static_cast<std::size_t>(got));
  return head;
}

Result<LineReader> LineReader::open(const ImageFile& file) {
  Result<Descriptor> fd = opened(file);
  if (!fd.ok()) return fd.failure();
  return LineReader(std::move(*fd), file.name);
}

// The line given is a view into buffer_, good only until the next call, which may erase or
// reallocate it. Between calls start_ and scanned_ both stand at the first character not yet
// handed out.
Result<bool> LineReader::next(std::string_view& line) {
  std::size_t end;
  for (;;) {
    end = buffer_.find('\n', scanned_);
    if (end != std::string::npos) break;
    // What is in the buffer has no LF, so the next search begins with the new bytes instead of
    // going over a long line again.
    scanned_ = buffer_.size();
    // Checked before more is read, so a file without any LF cannot fill the memory.
    if (buffer_.size() - start_ > kLongestLine)
      return refused(name_, line_number_ + 1, "the line is longer than 1M characters");
    if (at_end_) break;
    // Drops the lines already given and shifts the offsets to match: with start_ 100 and scanned_
    // 130, they become 0 and 30.
    buffer_.erase(0, start_);
    scanned_ -= start_;
    start_ = 0;
    const std::size_t had = buffer_.size();
    buffer_.resize(had + kBlock);
    const long got = read_some(fd_.get(), buffer_.data() + had, kBlock);
    if (got < 0) return trouble(name_ + ": " + std::strerror(errno));
    // Cuts off the zero bytes that the read did not fill; they would otherwise pass for file
    // contents.
    buffer_.resize(had + static_cast<std::size_t>(got));
    at_end_ = got == 0;
  }
  // A file that ends in an LF leaves nothing here, so it yields no extra empty line.
  if (end == std::string::npos && start_ == buffer_.size()) return false;
  const bool last = end == std::string::npos;
  if (last) end = buffer_.size();
  line = std::string_view(buffer_).substr(start_, end - start_);
  start_ = scanned_ = last ? end : end + 1;
  ++line_number_;
  if (line_number_ == 1 && line.substr(0, kByteOrderMark.size()) == kByteOrderMark)
    line.remove_prefix(kByteOrderMark.size());
  // Ctrl-Z goes before the CR does, so a last line of "AB", CR, Ctrl-Z comes out as "AB".
  if (last)
    while (!line.empty() && line.back() == '\x1a') line.remove_suffix(1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return true;
}

Failure refused(std::string_view name, std::size_t line, std::string_view reason) {
  return Failure{ExitStatus::kTrouble,
                 std::string(name) + (line > 0 ? ":" + std::to_string(line) : std::string()) +
                     ": " + std::string(reason) + "\n",
                 Voice::kAsIs};
}

bool Problems::note(std::size_t line, std::string_view reason) {
  if (strictness_ == Strictness::kStrict) {
    // A strict reader may report lines out of order; the lowest line wins, and on a tie the first
    // one told.
    if (!refused_ || line < refusal_line_) {
      // The qualifier is needed because the member refused() hides the free function of that name.
      refusal_ = stf::refused(name_, line, reason);
      refusal_line_ = line;
      refused_ = true;
    }
    return false;
  }
  const std::string where = name_ + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": ";
  if (warnings_.size() < kWarningsKept) {
    warnings_.emplace_back(line, where + "warning: " + std::string(reason));
  } else {
    ++warnings_not_kept_;
  }
  return true;
}

std::vector<std::string> Problems::warnings() const {
  std::vector<std::pair<std::size_t, std::string>> sorted = warnings_;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const auto& x, const auto& y) { return x.first < y.first; });
  std::vector<std::string> all;
  for (auto& [line, text] : sorted) all.push_back(std::move(text));
  if (warnings_not_kept_ > 0)
    all.push_back(name_ + ": warning: " + std::to_string(warnings_not_kept_) +
                  " more problems not shown");
  return all;
}

// On an empty image, put(5, 0xAA) makes it 6 long with addresses 0 to 4 zero and not present. A
// second 0xAA there gives kSame, and 0xBB gives kConflict with 0xAA kept.
ImageBuilder::Put ImageBuilder::put(std::size_t address, std::uint8_t value) {
  if (address >= kLargestImage) return Put::kTooFar;
  if (address >= bytes_.size()) {
    bytes_.resize(address + 1, 0);
    present_.resize(address + 1, false);
  } else if (present_[address]) {
    return bytes_[address] == value ? Put::kSame : Put::kConflict;
  }
  bytes_[address] = value;
  present_[address] = true;
  return Put::kNew;
}

// Only ever grows the image; a smaller size leaves it alone, and one past the limit is cut to the
// limit.
void ImageBuilder::extend(std::size_t size) {
  if (size > kLargestImage) size = kLargestImage;
  if (size <= bytes_.size()) return;
  bytes_.resize(size, 0);
  present_.resize(size, false);
}

std::string hex_number(std::size_t value) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string digits;
  // Runs at least once so that 0 yields a digit, then is padded: 0 gives "0x00", 0x1F "0x1F" and
  // 4096 "0x1000".
  do {
    digits.insert(digits.begin(), kDigits[value & 15]);
    value >>= 4;
  } while (value != 0);
  if (digits.size() < 2) digits.insert(digits.begin(), '0');
  return "0x" + digits;
}

// The earlier value comes first here but last in the text; both are bytes, so swapped arguments
// would compile unnoticed.
std::string conflict_reason(std::size_t address, std::uint8_t earlier, std::uint8_t value) {
  return "address " + hex_number(address) + " is given " + hex_number(value) + " here but " +
         hex_number(earlier) + " before";
}

std::string too_far_reason(std::size_t address) {
  return "address " + hex_number(address) + " is past the largest image (16M)";
}

}  // namespace stf
