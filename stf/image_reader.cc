// The srecord library reads Intel HEX, S-records and binary. It reports a malformed file
// through a handler of ours, which stops the reading; the hex words of our own image and
// of `$readmemh` text are read here.
#include "stf/image_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <srecord/input/file/binary.h>
#include <srecord/input/file/intel.h>
#include <srecord/input/file/mif.h>
#include <srecord/quit.h>
#include <srecord/record.h>

#include "stf/srecord_gaps.h"
#include "table/bits.h"
#include "table/state_line.h"

namespace stf {
namespace {

// The largest image read: larger than any byte-wide memory chip.
constexpr std::size_t kLargestImage = std::size_t{16} << 20;

// Turns the library's fatal errors into a stop of the reading, with the message kept.
class StopReading : public srecord::quit {
 public:
  struct Stop {};
  std::string message;

  // Called for warnings as well as for the fatal error, so each message replaces the one before;
  // text past 511 characters is cut.
  void message_v(const char* format, va_list arguments) override {
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    message = text;  // the last one is the reason the reading stops
  }
  // The throw unwinds through the library's reading code to the catch in read_with_library, so the
  // process goes on and the caller gets an error.
  void exit(int) override { throw Stop{}; }
};

// One read of at most 4096 bytes, so an empty file gives an empty string and success. A directory
// can be opened but fails at the read, which gives the reason.
bool read_prefix(const std::string& path, std::string& bytes, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  bytes.resize(4096);
  ssize_t got;
  do {
    got = ::read(fd, bytes.data(), bytes.size());
  } while (got < 0 && errno == EINTR);
  // close may change errno, so the read's own reason is kept first.
  const int saved = errno;
  ::close(fd);
  if (got < 0) {
    error = path + ": " + std::strerror(saved);
    return false;
  }
  bytes.resize(static_cast<std::size_t>(got));
  return true;
}

bool is_hex_digit(char c) { return digit_value(c, 16) >= 0; }

// Whether every line looks like hex words: pairs of hex digits, @addresses, comments.
bool looks_like_hex_words(std::string_view text) {
  bool any = false;
  for (std::size_t at = 0; at < text.size();) {
    const char c = text[at];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++at;
    } else if (c == '/' && at + 1 < text.size() && text[at + 1] == '/') {
      // find gives npos for a comment on a last line without a newline; min turns that into the
      // end of the text, which ends the loop.
      at = std::min(text.find('\n', at), text.size());
    } else if (c == '@' || is_hex_digit(c)) {
      std::size_t end = at + 1;
      while (end < text.size() && is_hex_digit(text[end])) ++end;
      // One or two digits pass as a byte. In `1234` end - at is 4 and the text is refused, while
      // `@1234` passes, as an address may have more digits.
      if (c != '@' && end - at > 2) return false;
      if (end < text.size() && !std::strchr(" \t\r\n/", text[end])) return false;
      any = true;
      at = end;
    } else {
      return false;
    }
  }
  return any;
}

bool read_all(const std::string& path, std::string& bytes, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  char buffer[1 << 16];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    bytes.append(buffer, got);
    if (bytes.size() > 4 * kLargestImage) break;
  }
  const bool failed = std::ferror(file);
  std::fclose(file);
  if (failed) error = path + ": cannot be read";
  return !failed;
}

// Hex words: each one byte at the next address, @hex setting the address, // comments.
bool read_hex_words(const std::string& path, std::uint8_t fill, std::vector<std::uint8_t>& bytes,
                    std::string& error) {
  std::string text;
  if (!read_all(path, text, error)) return false;
  std::size_t address = 0;
  for (std::size_t at = 0; at < text.size();) {
    const char c = text[at];
    if (c == '/' && at + 1 < text.size() && text[at + 1] == '/') {
      at = std::min(text.find('\n', at), text.size());
      continue;
    }
    if (c == '@' || is_hex_digit(c)) {
      std::size_t value = 0, end = at + (c == '@' ? 1 : 0);
      // The bound on `value` ends the loop before a long run of digits can overflow it. A value
      // past the limit is enough for the checks below to refuse a byte, or the first byte placed
      // at such an address.
      while (end < text.size() && is_hex_digit(text[end]) && value <= kLargestImage)
        value = value * 16 + static_cast<std::size_t>(digit_value(text[end++], 16));
      if (c == '@') {
        address = value;
      } else {
        // Judged by value and not by length: `0FF` is 255 and passes, `100` is 256 and is refused.
        if (value > 0xFF) {
          error = path + ": '" + text.substr(at, end - at) + "' is not a byte";
          return false;
        }
        if (address >= kLargestImage) {
          error = path + ": the image is larger than 16M";
          return false;
        }
        // With nothing read yet, `@4 AA` grows the image to 5 bytes: 0 to 3 hold `fill`, 4 holds
        // AA, and the next word goes to 5. An `@` that goes back overwrites what is there.
        if (bytes.size() <= address) bytes.resize(address + 1, fill);
        bytes[address++] = static_cast<std::uint8_t>(value);
      }
      at = end;
      continue;
    }
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
      error = path + ": unexpected '" + std::string(1, c) + "' among the hex words";
      return false;
    }
    ++at;
  }
  return true;
}

bool read_with_library(const std::string& path, SideFormat format, std::uint8_t fill,
                       std::vector<std::uint8_t>& bytes, std::string& error) {
  // The library would end the process on a file it cannot open: open it first.
  std::string probe;
  if (!read_prefix(path, probe, error)) return false;
  // Declared before `input`, so that it outlives the reader that refers to it, also when Stop
  // unwinds the try block.
  StopReading stop;
  try {
    srecord::input::pointer input =
        format == SideFormat::kIhex   ? srecord::input_file_intel::create(path)
        : format == SideFormat::kSrec ? srecord::input_file_motorola::create(path)
        : format == SideFormat::kMif  ? srecord::input_file_mif::create(path)
                                      : srecord::input_file_binary::create(path);
    input->set_quit(stop);
    srecord::record record;
    while (input->read(record)) {
      if (record.get_type() != srecord::record::type_data) continue;
      // One past the record's last byte: 16 bytes at 0xFFFFF0 end at 0x1000000, exactly the limit,
      // and still fit.
      const std::size_t end = record.get_address() + record.get_length();
      if (end > kLargestImage) {
        error = path + ": the image is larger than 16M";
        return false;
      }
      // Records may come in any order: a lower one leaves the size alone, a gap before a higher
      // one is filled, and where two overlap the later one stays.
      if (bytes.size() < end) bytes.resize(end, fill);
      std::memcpy(bytes.data() + record.get_address(), record.get_data(), record.get_length());
    }
    input->reset_quit();
  } catch (const StopReading::Stop&) {
    error = stop.message.empty() ? path + ": not a valid file of that format" : stop.message;
    return false;
  }
  return true;
}

}  // namespace

std::optional<SideFormat> side_format_named(std::string_view name) {
  for (const auto& [format_name, format] : kSideFormatNames)
    if (format_name == name) return format;
  return std::nullopt;
}

// The first test that holds decides, and raw binary is what remains, so an empty file counts as
// binary. Only the head is looked at, so read_image may still fail later in the format found here.
bool detect_format(const std::string& path, SideFormat& format, std::string& error) {
  std::string head;
  if (!read_prefix(path, head, error)) return false;
  // A table: its third line is a sound parameter line, and the head is text.
  std::size_t first = head.find('\n'), second = std::string::npos;
  if (first != std::string::npos) second = head.find('\n', first + 1);
  if (second != std::string::npos && head.find('\0') == std::string::npos) {
    std::string_view third = std::string_view(head).substr(second + 1);
    third = third.substr(0, std::min(third.find_first_of("\r\n"), third.size()));
    ParameterLine parameters;
    if (cut_parameter_line(third, parameters).problem == LineProblem::kNone) {
      format = SideFormat::kTable;
      return true;
    }
  }
  std::string_view text = head;
  while (!text.empty() && (text.front() == ' ' || text.front() == '\r' || text.front() == '\n'))
    text.remove_prefix(1);
  if (!text.empty() && text.front() == ':') {
    format = SideFormat::kIhex;
  } else if (text.size() > 1 && text[0] == 'S' && text[1] >= '0' && text[1] <= '9') {
    format = SideFormat::kSrec;
  } else if (head.find("CONTENT BEGIN") != std::string::npos) {
    format = SideFormat::kMif;
  } else if (looks_like_hex_words(head.size() == 4096 ? text.substr(0, text.rfind('\n') + 1)
                                                      : text)) {
    // A head of 4096 bytes may end within a line, leaving perhaps a single `/` of a comment that
    // would spoil the test, so the unfinished last line is left out. A shorter head is judged
    // whole.
    format = SideFormat::kHex;
  } else {
    format = SideFormat::kBin;
  }
  return true;
}

bool read_image(const std::string& path, SideFormat format, std::uint8_t fill,
                std::vector<std::uint8_t>& bytes, std::string& error) {
  // Both readers only grow the vector, so old contents must go first. After a failure it may hold
  // the bytes read before the error.
  bytes.clear();
  if (format == SideFormat::kHex) return read_hex_words(path, fill, bytes, error);
  return read_with_library(path, format, fill, bytes, error);
}

}  // namespace stf
