#include "table/state_line_reader.h"

#include <sys/stat.h>

namespace stf {
namespace {

// Whether `fd` is a regular file, with its size and time of change.
bool regular_file(int fd, struct stat& info) {
  return fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

StateLineReader::StateLineReader(TextFile& input, ImageTable& image, Taking taking)
    : input_(input), image_(image), taking_(taking) {
  // Lines that can be read again need not be kept: the newest of a large table most
  // often decide every address, and reading those again costs less than keeping all.
  struct stat info {};
  if (taking == Taking::kSoundLines && regular_file(input.fd, info) && count_lines_only(image)) {
    start_ = end_ = read_offset(input);
    size_ = info.st_size;
    changed_seconds_ = info.st_mtim.tv_sec;
    changed_nanoseconds_ = info.st_mtim.tv_nsec;
  }
}

bool StateLineReader::unchanged() const {
  struct stat info {};
  return regular_file(input_.fd, info) && info.st_size == size_ &&
         info.st_mtim.tv_sec == changed_seconds_ && info.st_mtim.tv_nsec == changed_nanoseconds_;
}

// A line not taken lies between the counted lines and the next one taken: those counted
// are applied now, read again, and the lines from here on go through the batch.
void StateLineReader::stop_counting() {
  gap_ = false;
  if (image_.store != LineStore::kCounted) return;
  if (!unchanged() || !resolve_from_file(image_, input_.fd, start_, end_)) changed_ = true;
  image_.store = LineStore::kBatch;
}

bool StateLineReader::resolve() {
  if (image_.store == LineStore::kCounted && !unchanged()) return false;
  return resolve_from_file(image_, input_.fd, start_, end_) && !changed_;
}

StateLineRead StateLineReader::next() {
  // The line is a local, not a member, so that the reader's counts stay in registers
  // across the loop it is inlined into; and the verdict is one named value, built in
  // place: copied as a whole, it would be read back wider than it was written.
  StateLine line;
  ++ordinal_;
  Shortcut shortcut = Shortcut::kTry;
  if (taking_ == Taking::kSoundLines) {
    if (gap_) stop_counting();
    ordinal_ += static_cast<std::int64_t>(apply_exact_lines(image_, input_));
    shortcut = Shortcut::kSkip;  // where the run was cut, the next line is not of its kind
    end_ = read_offset(input_);
  }
  StateLineRead read = read_state_line(input_, image_.address_line_count, line, shortcut);
  if (taking_ == Taking::kSoundLines && read.check.problem == LineProblem::kNone) {
    apply_line(image_, line);
    end_ = read_offset(input_);
  } else if (image_.store == LineStore::kCounted && read.check.problem != LineProblem::kMissing) {
    gap_ = true;
  }
  return read;
}

}  // namespace stf
