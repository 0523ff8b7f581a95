// The srecord library writes every format it has: to a file by name, reporting trouble by
// ending the process. It is therefore given a file in memory, which it can always open
// and write, and the bytes are taken back from there; the real output file is ours to
// write and to check.
#include "stf/image_format.h"

#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <srecord/output/file.h>
#include <srecord/output/file/binary.h>
#include <srecord/output/file/intel.h>
#include <srecord/output/file/logisim.h>
#include <srecord/output/file/mif.h>
#include <srecord/record.h>

#include "stf/srecord_gaps.h"
#include "table/hex_image.h"

namespace stf {
namespace {

// Set while the library writes: should it end the process all the same (memory short,
// a file size limit), the exit status must still say "trouble", not "table errors".
bool library_writing = false;

void exit_as_trouble() {
  if (!library_writing) return;
  static const char kMessage[] = "stf build: the image could not be made\n";
  (void)!::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  ::_exit(2);
}

// The hex image text: sixteen values a line, CR LF, then an empty line.
std::string hex_text(const std::vector<std::uint8_t>& bytes) {
  std::string text;
  text.reserve(bytes.size() * 3 + bytes.size() / 8 + 2);
  std::array<char, kHexLineColumns> line;
  for (std::size_t at = 0; at < bytes.size(); at += kValuesPerHexLine) {
    const std::size_t count = std::min<std::size_t>(kValuesPerHexLine, bytes.size() - at);
    text += hex_image_line(bytes.data() + at, count, line);
    text += "\r\n";
  }
  text += "\r\n";
  return text;
}

// `$readmemh` text for a memory of bytes: the start address, then sixteen words a line.
// (The library's writer makes 32-bit words unless told otherwise on its own command line,
// which a program linking it cannot reach.)
std::string vmem_text(const std::vector<std::uint8_t>& bytes, std::string_view title) {
  std::string text = "// " + std::string(title) + "\n@0\n";
  std::array<char, kHexLineColumns> line;
  for (std::size_t at = 0; at < bytes.size(); at += kValuesPerHexLine) {
    const std::size_t count = std::min<std::size_t>(kValuesPerHexLine, bytes.size() - at);
    text += hex_image_line(bytes.data() + at, count, line);
    text += '\n';
  }
  return text;
}

using Writer = srecord::output::pointer (*)(const std::string&);

Writer writer_of(ImageFormat format) {
  switch (format) {
    case ImageFormat::kBin:
      return srecord::output_file_binary::create;
    case ImageFormat::kIhex:
      return srecord::output_file_intel::create;
    case ImageFormat::kSrec:
      return srecord::output_file_motorola::create;
    case ImageFormat::kMif:
      return srecord::output_file_mif::create;
    case ImageFormat::kLogisim:
      return srecord::output_file_logisim::create;
    default:
      return nullptr;
  }
}

// Reads back everything written to the descriptor.
bool read_back(int fd, std::string& file) {
  const off_t size = ::lseek(fd, 0, SEEK_END);
  if (size < 0 || ::lseek(fd, 0, SEEK_SET) < 0) return false;
  file.resize(static_cast<std::size_t>(size));
  std::size_t done = 0;
  while (done < file.size()) {
    const ssize_t got = ::read(fd, file.data() + done, file.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}

bool render_with_library(ImageFormat format, const std::vector<std::uint8_t>& bytes,
                         std::string_view title, std::string& file, std::string& error) {
  static char program_name[] = "stf";
  srecord::progname_set(program_name);
  static const bool registered = std::atexit(exit_as_trouble) == 0;
  (void)registered;
  const int fd = ::memfd_create("stf-image", MFD_CLOEXEC);
  if (fd < 0) {
    error = std::string("no memory for the image file: ") + std::strerror(errno);
    return false;
  }
  library_writing = true;
  {
    // Intel HEX needs only data and end records below 64 KiB; an S-record file ends in
    // the record that carries the start address.
    (void)srecord::output_file::enable_by_name("optional-address", false);
    srecord::output_file::enable_goto_addr(format == ImageFormat::kSrec);
    srecord::output::pointer output = writer_of(format)("/proc/self/fd/" + std::to_string(fd));
    output->notify_upper_bound(static_cast<unsigned long>(bytes.size()));
    const std::string header(title.substr(0, 64));
    const srecord::record header_record(
        srecord::record::type_header, 0,
        reinterpret_cast<const srecord::record::data_t*>(header.data()), header.size());
    // Only these formats have room for a title; given one, the Intel writer would open
    // with an address record.
    if (format == ImageFormat::kSrec || format == ImageFormat::kMif)
      output->write_header(&header_record);
    output->write_data(0, bytes.data(), bytes.size());
    output->write_execution_start_address(nullptr);
  }  // the writer adds its last records and closes the file here
  library_writing = false;
  const bool read = read_back(fd, file);
  ::close(fd);
  if (!read) error = "the image file in memory could not be read back";
  return read;
}

}  // namespace

std::optional<ImageFormat> format_named(std::string_view name) {
  for (const auto& [format_name, format] : kFormatNames)
    if (format_name == name) return format;
  return std::nullopt;
}

std::string_view format_extension(ImageFormat format, LetterCase letter_case) {
  switch (format) {
    case ImageFormat::kHex:
      return letter_case == LetterCase::kUpper ? ".HEX" : ".hex";
    case ImageFormat::kBin:
      return ".bin";
    case ImageFormat::kIhex:
      return ".ihx";
    case ImageFormat::kSrec:
      return ".s19";
    case ImageFormat::kVmem:
      return ".mem";
    case ImageFormat::kMif:
      return ".mif";
    case ImageFormat::kLogisim:
      return ".logisim";
  }
  return ".hex";
}

bool render_image(ImageFormat format, const std::vector<std::uint8_t>& bytes,
                  std::string_view title, std::string& file, std::string& error) {
  switch (format) {
    case ImageFormat::kHex:
      file = hex_text(bytes);
      return true;
    case ImageFormat::kVmem:
      file = vmem_text(bytes, title);
      return true;
    default:
      return render_with_library(format, bytes, title, file, error);
  }
}

}  // namespace stf
