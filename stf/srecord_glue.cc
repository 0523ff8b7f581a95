#include "stf/srecord_glue.h"

#include <sys/mman.h>
#include <unistd.h>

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
  static const char kMessage[] = "stf build: the image could not be made\n";
  (void)write_all(STDERR_FILENO, kMessage);
  ::_exit(2);
}

// Everything written to the descriptor, from its start.
Result<std::string> read_back(int fd) {
  std::string file;
  if (::lseek(fd, 0, SEEK_SET) < 0 || read_all(fd, file, 4 * kLargestImage) != 0)
    return trouble("the image file in memory could not be read back");
  return file;
}

// Turns the library's fatal errors into a stop of the reading, with the message kept.
class StopReading : public srecord::quit {
 public:
  struct Stop {};
  std::string message;

  void message_v(const char* format, va_list arguments) override {
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    message = text;  // the last one is the reason the reading stops
  }
  void exit(int) override { throw Stop{}; }
};

// The library names a file by the path it opened; the user knows it by its name.
std::string named_as_typed(std::string message, const ImageFile& file) {
  if (file.path == file.name) return message;
  for (std::size_t at = message.find(file.path); at != std::string::npos;
       at = message.find(file.path, at + file.name.size()))
    message.replace(at, file.path.size(), file.name);
  return message;
}

}  // namespace

Result<std::string> write_through_library(const LibraryWriting& writing,
                                          const std::vector<std::uint8_t>& bytes,
                                          std::string_view title) {
  static char program_name[] = "stf";
  srecord::progname_set(program_name);
  static const bool registered = std::atexit(exit_as_trouble) == 0;
  (void)registered;
  const Descriptor fd(::memfd_create("stf-image", MFD_CLOEXEC));
  if (!fd.valid())
    return trouble(std::string("no memory for the image file: ") + std::strerror(errno));
  library_writing = true;
  {
    // Intel HEX needs only data and end records below 64 KiB.
    (void)srecord::output_file::enable_by_name("optional-address", false);
    srecord::output_file::enable_goto_addr(writing.start == StartRecord::kWritten);
    srecord::output::pointer output = writing.create("/proc/self/fd/" + std::to_string(fd.get()));
    output->notify_upper_bound(static_cast<unsigned long>(bytes.size()));
    const std::string header(title.substr(0, 64));
    const srecord::record header_record(
        srecord::record::type_header, 0,
        reinterpret_cast<const srecord::record::data_t*>(header.data()), header.size());
    // Given a header, the Intel writer would open with an address record.
    if (writing.title == TitleRecord::kWritten) output->write_header(&header_record);
    output->write_data(0, bytes.data(), bytes.size());
    output->write_execution_start_address(nullptr);
  }  // the writer adds its last records and closes the file here
  library_writing = false;
  return read_back(fd.get());
}

Result<std::vector<std::uint8_t>> read_through_library(LibraryReader create, const ImageFile& file,
                                                       std::uint8_t fill) {
  // The library would end the process on a file it cannot open: open it first.
  if (const Result<std::string> head = read_head(file); !head.ok()) return head.failure();
  StopReading stop;
  std::vector<std::uint8_t> bytes;
  try {
    srecord::input::pointer input = create(file.path);
    input->set_quit(stop);
    srecord::record record;
    while (input->read(record)) {
      if (record.get_type() != srecord::record::type_data) continue;
      const std::size_t end = record.get_address() + record.get_length();
      if (end > kLargestImage) return too_large(file);
      if (bytes.size() < end) bytes.resize(end, fill);
      std::memcpy(bytes.data() + record.get_address(), record.get_data(), record.get_length());
    }
    input->reset_quit();
  } catch (const StopReading::Stop&) {
    if (stop.message.empty()) return trouble(file.name + ": not a valid file of that format");
    return trouble(named_as_typed(stop.message, file));
  }
  return bytes;
}

}  // namespace stf
