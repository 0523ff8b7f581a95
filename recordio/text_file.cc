#include "recordio/text_file.h"

#include "recordio/descriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace stf {
namespace {

constexpr char kCtrlZ = 0x1A;

bool is_blank(char c) { return c == ' '; }

// On a host whose names may hold blanks, the blanks that pad the eight-character base
// name are not part of the name: "TEST    .STF" is the file TEST.STF.
std::string host_path(std::string_view name) {
  if (name.size() < 4 || name[name.size() - 4] != '.') return std::string(name);
  std::string_view base = name.substr(0, name.size() - 4);
  while (!base.empty() && is_blank(base.back())) base.remove_suffix(1);
  std::string path(base);
  path.append(name.substr(name.size() - 4));
  return path;
}

Status write_failure_status(int error) { return error == ENOSPC ? kDiskFull : kWriteRefused; }

void enlist(TextFile& file, OpenFiles* registry) {
  file.registry = nullptr;
  if (registry == nullptr) return;
  for (TextFile*& slot : registry->slots) {
    if (slot == nullptr) {
      slot = &file;
      file.registry = registry;
      return;
    }
  }
}

void delist(TextFile& file) {
  if (file.registry == nullptr) return;
  for (TextFile*& slot : file.registry->slots) {
    if (slot == &file) slot = nullptr;
  }
  file.registry = nullptr;
}

struct Attempt {
  int flags;
  Access access;
};

// An output file is opened for reading and writing where allowed, else read-only (its
// writes then fail and its contents stay), else write-only.
constexpr Attempt kWriteTries[] = {{O_RDWR | O_CREAT, Access::kReadWrite},
                                   {O_RDONLY, Access::kReadOnly},
                                   {O_WRONLY, Access::kWriteOnly}};
// A file about to be replaced is opened only to learn whether we may write it, so it is
// never created.
constexpr Attempt kReplaceTries[] = {
    {O_RDWR, Access::kReadWrite}, {O_RDONLY, Access::kReadOnly}, {O_WRONLY, Access::kWriteOnly}};
// The state table file is never written, so it is never opened for writing unless
// nothing else is allowed (its reads then fail as refused).
constexpr Attempt kReadTries[] = {{O_RDONLY, Access::kReadOnly}, {O_WRONLY, Access::kWriteOnly}};

// Opens `path` with the first access the file system grants. Directories are refused:
// they can be opened for reading but hold no lines.
template <std::size_t kCount>
Status open_with(TextFile& file, const std::string& path, const Attempt (&tries)[kCount]) {
  if (path.find('\0') != std::string::npos) return kOpenRefused;
  for (const Attempt& attempt : tries) {
    int fd;
    do {
      fd = ::open(path.c_str(), attempt.flags | O_CLOEXEC | O_NOCTTY, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      if (errno == EACCES || errno == EPERM || errno == EROFS || errno == EISDIR ||
          errno == ETXTBSY)
        continue;
      return kOpenRefused;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
      ::close(fd);
      return kOpenRefused;
    }
    file.fd = fd;
    file.access = attempt.access;
    file.truncate_pending = S_ISREG(info.st_mode) && info.st_size > 0;
    return kOk;
  }
  return kOpenRefused;
}

void reset(TextFile& file, std::string_view name, FileMode mode) {
  file.name = std::string(name);
  file.mode = mode;
  file.access = Access::kNone;
  file.fd = -1;
  file.in_pos = file.in_end = 0;
  file.at_end = false;
  file.end_offset = 0;
  file.out_len = 0;
  file.truncate_pending = false;
  file.write_failed = false;
  file.replacement = Replacement{};
}

// Writes `size` bytes to the file, emptying an old file first.
Status write_out(TextFile& file, const char* data, std::size_t size) {
  if (file.truncate_pending) {
    if (::ftruncate(file.fd, 0) != 0) return write_failure_status(errno);
    file.truncate_pending = false;
  }
  const int error = write_all(file.fd, std::string_view(data, size));
  return error == 0 ? kOk : write_failure_status(error);
}

Status flush(TextFile& file) {
  if (file.out_len == 0) return kOk;
  Status status = write_out(file, file.out.data(), file.out_len);
  file.out_len = 0;  // what could not be written is gone either way
  if (status != kOk) file.write_failed = true;
  return status;
}

// Refills `in` after moving the unread tail to its front. Returns the bytes added.
Status refill(TextFile& file, std::size_t& added) {
  added = 0;
  if (file.in_pos > 0) {
    std::size_t tail = file.in_end - file.in_pos;
    std::memmove(file.in.data(), file.in.data() + file.in_pos, tail);
    file.in_pos = 0;
    file.in_end = tail;
  }
  while (!file.at_end && file.in_end < kReadBufferSize) {
    const long n = read_some(file.fd, file.in.data() + file.in_end, kReadBufferSize - file.in_end);
    if (n < 0) return kReadRefused;
    if (n == 0) {
      file.at_end = true;
      break;
    }
    file.in_end += static_cast<std::size_t>(n);
    file.end_offset += static_cast<std::uint64_t>(n);
    added += static_cast<std::size_t>(n);
    break;  // one read at a time: a line end may already be here
  }
  return kOk;
}

#if defined(__SSE2__)
// Position of the first CR or LF in begin[0, available), or `available`. Loads whole
// 16-byte blocks, which the slack after the read buffer keeps inside it.
std::size_t first_line_break(const char* begin, std::size_t available) {
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  for (std::size_t i = 0; i < available; i += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin + i));
    const unsigned hits = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, lf), _mm_cmpeq_epi8(block, cr))));
    if (hits != 0) return std::min(available, i + static_cast<std::size_t>(std::countr_zero(hits)));
  }
  return available;
}
#endif

bool is_end_filler(char c) { return c == kCtrlZ || c == '\0'; }

// The data of a line: its bytes up to the first CR.
std::string_view line_data(const char* begin, std::size_t length) {
  const void* cr = std::memchr(begin, '\r', length);
  std::size_t data = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - begin) : length;
  return std::string_view(begin, data);
}

// Ctrl-Z and NUL bytes at the very end of the file are not data: the last line ends
// before them, and if nothing else is left there is no last line at all.
Status last_line(const char* begin, std::size_t length, std::string_view& record) {
  while (length > 0 && is_end_filler(begin[length - 1])) --length;
  if (length == 0) return kEndOfFile;
  record = line_data(begin, length);
  return kOk;
}

// A line longer than the read buffer: its head is kept, the rest is passed over.
Status read_long_line(TextFile& file, std::string_view& record) {
  std::size_t kept = std::min(kRecordColumns, file.in_end - file.in_pos);
  std::memcpy(file.long_line.data(), file.in.data() + file.in_pos, kept);
  // Where the data of the line ends (first CR) and where a trailing run of filler
  // bytes began, counted over the whole line.
  std::size_t length = 0;
  std::size_t data_end = SIZE_MAX;
  std::size_t filler_start = SIZE_MAX;
  for (;;) {
    const char* begin = file.in.data() + file.in_pos;
    std::size_t available = file.in_end - file.in_pos;
    const void* lf = std::memchr(begin, '\n', available);
    std::size_t chunk =
        lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - begin) : available;
    if (data_end == SIZE_MAX) {
      if (const void* cr = std::memchr(begin, '\r', chunk))
        data_end = length + static_cast<std::size_t>(static_cast<const char*>(cr) - begin);
    }
    std::size_t tail = chunk;
    while (tail > 0 && is_end_filler(begin[tail - 1])) --tail;
    if (tail > 0) filler_start = SIZE_MAX;
    if (tail < chunk && filler_start == SIZE_MAX) filler_start = length + tail;
    length += chunk;
    file.in_pos += chunk;
    if (lf) {
      ++file.in_pos;
      filler_start = SIZE_MAX;  // followed by a line end: ordinary data
      break;
    }
    std::size_t added = 0;
    if (Status status = refill(file, added); status != kOk) return status;
    if (added == 0 && file.at_end) break;
  }
  std::size_t effective = std::min(length, filler_start);
  if (effective == 0) return kEndOfFile;  // only filler bytes were left
  std::size_t data = std::min({effective, data_end, kRecordColumns});
  record = std::string_view(file.long_line.data(), data);
  return kOk;
}

}  // namespace

std::string file_name(std::string_view base_name, std::string_view extension) {
  std::string joined(base_name);
  joined.append(extension);
  std::size_t first = 0;
  while (first < joined.size() && is_blank(joined[first])) ++first;
  std::size_t last = joined.size();
  while (last > first && is_blank(joined[last - 1])) --last;
  return joined.substr(first, last - first);
}

bool exists(std::string_view name) {
  std::string path = host_path(name);
  if (path.find('\0') != std::string::npos) return false;
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

Status open_for_reading(TextFile& file, std::string_view name, OpenFiles* registry) {
  reset(file, name, FileMode::kReading);
  Status status = open_with(file, host_path(name), kReadTries);
  if (status != kOk) return status;
  file.truncate_pending = false;
  enlist(file, registry);
  return kOk;
}

std::uint64_t unread_size(const TextFile& file) {
  struct stat info {};
  if (file.fd < 0 || ::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) return UINT64_MAX;
  const off_t at = ::lseek(file.fd, 0, SEEK_CUR);
  if (at < 0 || at > info.st_size) return UINT64_MAX;
  return static_cast<std::uint64_t>(info.st_size - at) + (file.in_end - file.in_pos);
}

void adopt_for_reading(TextFile& file, int fd, std::string_view name) {
  reset(file, name, FileMode::kReading);
  file.fd = fd;
  file.access = Access::kReadOnly;
  const off_t at = ::lseek(fd, 0, SEEK_CUR);  // a file may be handed over part read
  if (at > 0) file.end_offset = static_cast<std::uint64_t>(at);
}

Status open_for_writing(TextFile& file, std::string_view name, OpenFiles* registry) {
  reset(file, name, FileMode::kWriting);
  Status status = open_with(file, host_path(name), kWriteTries);
  if (status != kOk) return status;
  enlist(file, registry);
  return kOk;
}

Status open_for_replacing(TextFile& file, std::string_view name, OpenFiles* registry) {
  reset(file, name, FileMode::kWriting);
  const std::string path = host_path(name);
  if (path.find('\0') != std::string::npos) return kOpenRefused;
  file.replacement.target = link_target(path);
  struct stat old {};
  if (::lstat(file.replacement.target.c_str(), &old) != 0) {
    // No old file: if none can be made beside it, opening the name says why.
    if (errno != ENOENT) return open_for_writing(file, name, registry);
    file.fd = create_beside(file.replacement, nullptr);
    if (file.fd < 0) return open_for_writing(file, name, registry);
    file.access = Access::kReadWrite;
  } else if (!S_ISREG(old.st_mode)) {
    // A device or a pipe cannot be renamed over, and a directory is refused by the open.
    return open_for_writing(file, name, registry);
  } else {
    // The old file decides as before: one we may not write is opened with its writes
    // refused, and stays. One that cannot be replaced (a directory that lets no file be
    // made beside it, a sticky one that keeps us from renaming over it) is written in
    // place, the only way it can be.
    if (Status status = open_with(file, file.replacement.target, kReplaceTries); status != kOk)
      return status;
    if (file.access != Access::kReadOnly && ::fstat(file.fd, &old) == 0 &&
        may_rename_over(file.replacement.target, old)) {
      const int fd = create_beside(file.replacement, &old);
      if (fd >= 0) {
        ::close(file.fd);
        file.fd = fd;
        file.access = Access::kReadWrite;
        file.truncate_pending = false;
      } else if (errno != EACCES && errno != EPERM) {
        // No room for a new version (no free inode, a quota, no descriptor): writing
        // in place would lose the old file, so nothing is written.
        file.access = Access::kReadOnly;
        file.truncate_pending = false;
      }
    }
  }
  enlist(file, registry);
  return kOk;
}

namespace {

// Everything but a whole line waiting in the buffer: refills, the last line, long lines.
[[gnu::noinline]] Status read_record_slowly(TextFile& file, std::string_view& record) {
  if (file.access == Access::kNone) return kReadRefused;
  for (;;) {
    const char* begin = file.in.data() + file.in_pos;
    std::size_t available = file.in_end - file.in_pos;
    if (const void* lf = std::memchr(begin, '\n', available)) {
      std::size_t length = static_cast<std::size_t>(static_cast<const char*>(lf) - begin);
      file.in_pos += length + 1;
      record = line_data(begin, length);
      return kOk;
    }
    if (file.at_end) {
      file.in_pos = file.in_end;
      return last_line(begin, available, record);
    }
    if (file.in_pos == 0 && file.in_end == kReadBufferSize) return read_long_line(file, record);
    std::size_t added = 0;
    if (Status status = refill(file, added); status != kOk) return status;
  }
}

}  // namespace

Status read_record(TextFile& file, std::string_view& record) {
  record = {};
#if defined(__SSE2__)
  // The common case, a whole line in the buffer, in one scan for its first CR or LF.
  const char* begin = file.in.data() + file.in_pos;
  const std::size_t available = file.in_end - file.in_pos;
  const std::size_t stop = first_line_break(begin, available);
  if (stop < available) {
    std::size_t next = 0;
    if (begin[stop] == '\n') {
      next = stop + 1;
    } else if (stop + 1 < available && begin[stop + 1] == '\n') {
      next = stop + 2;
    }
    if (next != 0) {
      file.in_pos += next;
      record = std::string_view(begin, stop);
      return kOk;
    }
  }
#endif
  return read_record_slowly(file, record);
}

Status write_record(TextFile& file, std::string_view text) {
  if (file.access == Access::kNone || file.access == Access::kReadOnly) return kWriteRefused;
  Status status = kOk;
  auto append = [&](const char* data, std::size_t size) {
    while (size > 0) {
      std::size_t room = file.out.size() - file.out_len;
      std::size_t part = std::min(room, size);
      std::memcpy(file.out.data() + file.out_len, data, part);
      file.out_len += part;
      data += part;
      size -= part;
      if (file.out_len == file.out.size()) {
        Status flushed = flush(file);
        if (status == kOk) status = flushed;
      }
    }
  };
  append(text.data(), text.size());
  append("\r\n", 2);
  return status;
}

Status close(TextFile& file) {
  if (file.access == Access::kNone) return kOk;
  Status status = kOk;
  if (file.mode == FileMode::kWriting) status = flush(file);
  if (::close(file.fd) != 0 && status == kOk && errno != EINTR)
    status = file.mode == FileMode::kWriting ? write_failure_status(errno) : kReadRefused;
  if (status != kOk || file.write_failed) {
    discard(file.replacement);
  } else if (const int error = put_in_place(file.replacement); error != 0) {
    status = write_failure_status(error);
  }
  file.fd = -1;
  file.access = Access::kNone;
  delist(file);
  return status;
}

void close_all(OpenFiles& files) {
  for (TextFile* file : files.slots) {
    if (file != nullptr) (void)close(*file);
  }
}

}  // namespace stf
