#include "stf/srecord_glue.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <srecord/output/file.h>
#include <srecord/quit.h>
#include <srecord/record.h>

#include "recordio/descriptor.h"

namespace stf {
namespace {

// Set while the library writes: should it end the process all the same (memory short,
// a file size limit), the exit status must still say "trouble", not "table errors".
// The library's own switches are process-wide too, which is why this one may be.
bool library_writing = false;

void exit_as_trouble() {
  if (!library_writing) return;
  // The library ends the process on a failed write, the reason still in errno.
  const int error = errno;
  const std::string message = std::string("stf build: the image could not be made") +
                              (error != 0 ? std::string(": ") + std::strerror(error) : "") + "\n";
  (void)write_all(STDERR_FILENO, message);
  ::_exit(2);
}

// The data bytes the library is given at a time, at most; a piece's text is some three
// times as long.
constexpr std::size_t kPieceBytes = std::size_t{64} << 10;

// The text the library has written to the file in memory since `taken`, handed to `out`
// a block at a time; the memory it took is given back. The first block taken is edited as
// the writing says.
class TextTaker {
 public:
  TextTaker(int fd, const LibraryWriting& writing, TextSink& out)
      : fd_(fd), writing_(writing), out_(out) {}

  // Takes what has been written so far; a failure when the file in memory cannot be read.
  Done take() {
    // The library writes through a stdio stream of its own, which only a flush of every
    // stream reaches.
    if (std::fflush(nullptr) != 0)
      return trouble(std::string("the image could not be made: ") + std::strerror(errno));
    struct stat status {};
    if (::fstat(fd_, &status) != 0) return lost();
    const auto end = static_cast<std::size_t>(status.st_size);
    std::string block;
    while (taken_ < end && !out_.failed()) {
      block.resize(std::min(end - taken_, TextSink::kBuffered));
      const ssize_t got = ::pread(fd_, block.data(), block.size(), static_cast<off_t>(taken_));
      if (got <= 0) return lost();
      block.resize(static_cast<std::size_t>(got));
      if (taken_ == 0 && writing_.edit_head) writing_.edit_head(block);
      taken_ += static_cast<std::size_t>(got);
      out_.put(block);
    }
    // A hole where the text was: the file in memory keeps its length, not its pages.
    // (A kernel that cannot punch one keeps the text: more memory, the same file.)
    if (taken_ > 0 &&
        ::fallocate(fd_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, 0,
                    static_cast<off_t>(taken_)) != 0 &&
        errno != EOPNOTSUPP)
      return lost();
    return {};
  }

 private:
  static Failure lost() {
    return trouble(std::string("the image file in memory could not be read back: ") +
                   std::strerror(errno));
  }
  int fd_;
  const LibraryWriting& writing_;
  TextSink& out_;
  std::size_t taken_ = 0;
};

// Turns the library's fatal errors into a stop of the reading, with the reason kept. Its
// warnings come the same way but without the stop, and are passed over: what they tell of
// is checked around it, in our own words.
class StopReading : public srecord::quit {
 public:
  struct Stop {};
  std::string reason;  // of the stop; empty when none, or when our own checks stopped it

  void message_v(const char* format, va_list arguments) override {
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    last_ = text;
  }
  void exit(int) override {
    reason = last_;
    throw Stop{};
  }

 private:
  std::string last_;
};

// The library names a file by the path it opened; the user knows it by its name.
std::string named_as_typed(std::string message, const ImageFile& file) {
  if (file.path == file.name) return message;
  for (std::size_t at = message.find(file.path); at != std::string::npos;
       at = message.find(file.path, at + file.name.size()))
    message.replace(at, file.path.size(), file.name);
  return message;
}

// The library's reasons, in our words; the others as it gives them.
std::string in_our_words(std::string reason) {
  static const struct {
    std::string_view library;
    std::string_view ours;
  } kReasons[] = {
      {"checksum mismatch", "the checksum does not match the record"},
      {"hexadecimal digit expected",
       "a hex digit is missing: the record is cut short or holds another character"},
      {"end-of-line expected", "the record goes on past the length it gives, or blanks follow it"},
      {"record type not recognised", "the record is of no type the format has"},
      {"data record count mismatch", "the count record does not match the number of data records"},
      {"line length invalid", "the record's length is 0"},
  };
  for (const auto& [library, ours] : kReasons)
    if (reason.rfind(library, 0) == 0) return std::string(ours);
  return reason;
}

// The line in the library's "PATH: LINE: reason", and the reason; line 0 when it has none.
std::size_t line_of(std::string& message, const std::string& path) {
  if (message.rfind(path + ": ", 0) != 0) return 0;
  message.erase(0, path.size() + 2);
  std::size_t line = 0, at = 0;
  while (at < message.size() && message[at] >= '0' && message[at] <= '9' && line < (1u << 30))
    line = line * 10 + static_cast<std::size_t>(message[at++] - '0');
  if (at == 0 || message.compare(at, 2, ": ") != 0) return 0;
  message.erase(0, at + 2);
  return line;
}

std::string shown(std::string_view line) {
  return "'" + std::string(line.substr(0, 24)) + (line.size() > 24 ? "...'" : "'");
}

// What the lines around the records show: where the end record is, and the last line.
struct LinesSeen {
  std::size_t end_line = 0;  // 0: none
  std::size_t last_line = 0;
  bool ends_in_count = false;  // the last record counts the data records before it
};

// The lines around the records: each one a record, none after the end record. A strict
// reading stops at the first problem, which the library may find an earlier one than.
Result<LinesSeen> check_lines(const LibraryReading& reading, const ImageFile& file,
                              Problems& problems) {
  Result<LineReader> lines = LineReader::open(file);
  if (!lines.ok()) return lines.failure();
  const Result<std::string> head = read_head(file);
  if (!head.ok()) return head.failure();
  LinesSeen seen;
  if (head->rfind("\xEF\xBB\xBF", 0) == 0 &&
      !problems.note(1, "the file starts with a byte-order mark, which a record may not"))
    return seen;
  std::size_t& end_line = seen.end_line;
  std::string_view line;
  for (;;) {
    const Result<bool> more = lines->next(line);
    if (!more.ok()) return more.failure();
    if (!*more) break;
    if (line.empty()) continue;
    const std::size_t number = lines->line_number();
    std::string problem;
    if (end_line > 0) {
      problem = "a record after the end record (line " + std::to_string(end_line) + ")";
    } else if (line[0] != reading.mark) {
      problem = shown(line) + " is not " + std::string(reading.records);
    } else if (reading.is_end(line)) {
      end_line = number;
    }
    seen.ends_in_count = problem.empty() && reading.is_count(line);
    if (!problem.empty() && !problems.note(number, problem)) return seen;
  }
  seen.last_line = lines->line_number();
  return seen;
}

// Has the library write the image into the file in memory a piece at a time, `taker`
// handing each piece's text on; the writer is gone, its last records written, on return.
Done feed_library(const LibraryWriting& writing, std::span<const std::uint8_t> bytes,
                  std::string_view title, const RecordLayout& layout, TextSink& out,
                  TextTaker& taker, int fd) {
  // Intel HEX needs only data and end records below 64 KiB.
  (void)srecord::output_file::enable_by_name("optional-address", false);
  srecord::output_file::enable_goto_addr(writing.start == StartRecord::kWritten);
  srecord::output::pointer output = writing.create("/proc/self/fd/" + std::to_string(fd));
  output->notify_upper_bound(static_cast<unsigned long>(layout.offset) + bytes.size());
  if (layout.address_bytes > 0) output->address_length_set(layout.address_bytes);
  if (layout.data_bytes > 0 &&
      !output->preferred_block_size_set(static_cast<int>(layout.data_bytes))) {
    return trouble("records of " + std::to_string(layout.data_bytes) +
                   " data bytes cannot be written in this format");
  }
  const std::string header(title.substr(0, 64));
  const srecord::record header_record(
      srecord::record::type_header, 0,
      reinterpret_cast<const srecord::record::data_t*>(header.data()), header.size());
  // Given a header, the Intel writer would open with an address record.
  if (writing.title == TitleRecord::kWritten) output->write_header(&header_record);
  // The library cuts what it is given into records from its first byte on: pieces of
  // whole records cut alike, each piece ending at a boundary it reaches.
  const auto record = static_cast<std::size_t>(std::max(1, output->preferred_block_size_get()));
  const std::size_t piece = std::max<std::size_t>(1, kPieceBytes / record) * record;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::uint64_t address = std::uint64_t{layout.offset} + at;
    std::size_t length = std::min(piece, bytes.size() - at);
    if (writing.boundary > 0)
      length = static_cast<std::size_t>(
          std::min<std::uint64_t>(length, writing.boundary - address % writing.boundary));
    output->write_data(static_cast<unsigned long>(address), bytes.data() + at, length);
    at += length;
    if (const Done taken = taker.take(); !taken.ok() || out.failed()) return taken;
  }
  output->write_execution_start_address(nullptr);
  return {};
}

}  // namespace

Done write_through_library(const LibraryWriting& writing, std::span<const std::uint8_t> bytes,
                           std::string_view title, const RecordLayout& layout, TextSink& out) {
  static char program_name[] = "stf";
  srecord::progname_set(program_name);
  static const bool registered = std::atexit(exit_as_trouble) == 0;
  (void)registered;
  const Descriptor fd(::memfd_create("stf-image", MFD_CLOEXEC));
  if (!fd.valid())
    return trouble(std::string("no memory for the image file: ") + std::strerror(errno));
  TextTaker taker(fd.get(), writing, out);
  // Set until the writer is gone, which writes its last records as it goes.
  library_writing = true;
  const Done written = feed_library(writing, bytes, title, layout, out, taker, fd.get());
  library_writing = false;
  if (!written.ok()) return written;
  return taker.take();
}

namespace {

// Where the library stopped reading, and why; line 0 and no reason when it read to the
// end, or when our own checks stopped it.
struct Stopped {
  std::size_t line = 0;
  std::string reason;
};

// Reads the records of the file at `path` through the library into the image. A record's
// line is the library's, or `at_line` when that is not 0 (a line read on its own).
Stopped read_records(LibraryReader create, const std::string& path, const ImageFile& file,
                     std::size_t at_line, ImageBuilder& image, Problems& problems) {
  StopReading stop;
  try {
    srecord::input::pointer input = create(path);
    input->set_quit(stop);
    srecord::record record;
    while (input->read(record)) {
      if (record.get_type() != srecord::record::type_data) continue;
      std::string where = input->filename_and_line();
      const std::size_t line = at_line > 0 ? at_line : line_of(where.append(": "), path);
      for (std::size_t i = 0; i < record.get_length(); ++i) {
        const std::size_t address = record.get_address() + i;
        const std::uint8_t value = record.get_data()[i];
        // Addresses below the base are outside the window read, and are passed over.
        if (address < file.base) continue;
        const std::size_t at = address - file.base;
        switch (image.put(at, value)) {
          case ImageBuilder::Put::kTooFar:
            if (!problems.note(line, too_far_reason(address))) throw StopReading::Stop{};
            i = record.get_length();  // the rest of the record is further still
            break;
          case ImageBuilder::Put::kConflict:
            if (!problems.note(line, conflict_reason(address, image.at(at), value)))
              throw StopReading::Stop{};
            break;
          case ImageBuilder::Put::kNew:
          case ImageBuilder::Put::kSame:
            break;
        }
      }
    }
    input->reset_quit();
  } catch (const StopReading::Stop&) {
    Stopped stopped;
    stopped.reason = stop.reason;
    stopped.line = line_of(stopped.reason, path);
    if (at_line > 0) stopped.line = at_line;
    // Records with no data at all leave every address out: the holes tell of that.
    if (stopped.reason == "file contains no data") return {};
    stopped.reason = in_our_words(named_as_typed(stopped.reason, file));
    return stopped;
  }
  return {};
}

// Past a record the library cannot read, its reading cannot go on: each further line is
// read on its own, from a file in memory, after the last record that sets the base
// address (which carries over in Intel HEX). Count records are passed over, as what they
// count is no longer known; the end record and what follows it were checked already.
Done read_line_by_line(const LibraryReading& reading, const ImageFile& file, std::size_t after,
                       std::size_t end_line, ImageBuilder& image, Problems& problems) {
  const Descriptor memory(::memfd_create("stf-line", MFD_CLOEXEC));
  if (!memory.valid())
    return trouble(std::string("no memory for reading on: ") + std::strerror(errno));
  const std::string path = "/proc/self/fd/" + std::to_string(memory.get());
  Result<LineReader> lines = LineReader::open(file);
  if (!lines.ok()) return lines.failure();
  std::string base, text;
  std::string_view line;
  for (;;) {
    const Result<bool> more = lines->next(line);
    if (!more.ok()) return more.failure();
    const std::size_t number = lines->line_number();
    if (!*more || (end_line > 0 && number >= end_line)) break;
    if (number == after || line.empty() || line[0] != reading.mark || reading.is_count(line))
      continue;
    const bool sets_base = reading.sets_base(line);
    if (number < after) {
      if (sets_base) base = line;  // read soundly before
      continue;
    }
    text = std::string(sets_base ? "" : base) + "\n" + std::string(line) + "\n";
    if (::ftruncate(memory.get(), 0) != 0 ||
        ::pwrite(memory.get(), text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()))
      return trouble(std::string("no memory for reading on: ") + std::strerror(errno));
    const Stopped stopped = read_records(reading.create, path, file, number, image, problems);
    if (!stopped.reason.empty()) {
      (void)problems.note(number, stopped.reason);
    } else if (sets_base) {
      base = line;
    }
  }
  return {};
}

}  // namespace

Result<ReadImage> read_through_library(const LibraryReading& reading, const ImageFile& file,
                                       Strictness strictness) {
  // The library would end the process on a file it cannot open: the lines are read first.
  Problems problems(file, strictness);
  const Result<LinesSeen> seen = check_lines(reading, file, problems);
  if (!seen.ok()) return seen.failure();
  ImageBuilder image;
  const Stopped stopped = read_records(reading.create, file.path, file, 0, image, problems);
  if (!stopped.reason.empty() && problems.note(stopped.line, stopped.reason))
    if (const Done on =
            read_line_by_line(reading, file, stopped.line, seen->end_line, image, problems);
        !on.ok())
      return on.failure();
  // A count record as the last one shows the file whole, as an end record does.
  if (seen->end_line == 0 && !seen->ends_in_count && !problems.refused())
    (void)problems.note(seen->last_line, "the file ends without " + std::string(reading.end));
  if (problems.refused()) return problems.refusal();
  return ReadImage{image.take_bytes(), image.take_present(), problems.warnings()};
}

}  // namespace stf
