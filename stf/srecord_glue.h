// The one place that talks to the srecord library. Its writers write a file by name and
// its readers read one, reporting trouble by ending the process: a writer is given a file
// in memory, which it can always open and write, and the text is taken back from there;
// a reader is given a handler that stops the reading with the message kept. Also the
// library's classes that its Debian package compiles in but leaves out of its headers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <srecord/input.h>
#include <srecord/output.h>

#include "stf/failure.h"
#include "stf/image_file.h"

namespace srecord {

/// The S-record writer (S0 header, S1/S2/S3 data, S5 count, S9/S8/S7 end).
class output_file_motorola {
 public:
  /// A writer of the named file.
  static output::pointer create(const std::string& file_name);
};

/// The S-record reader.
class input_file_motorola {
 public:
  /// A reader of the named file.
  static input::pointer create(const std::string& file_name);
};

/// Sets the program name the writers put in their comments.
void progname_set(char* name);

}  // namespace srecord

namespace stf {

/// How the library makes a writer of one format, for the file of that name.
using LibraryWriter = srecord::output::pointer (*)(const std::string& file_name);

/// How the library makes a reader of one format, for the file of that name.
using LibraryReader = srecord::input::pointer (*)(const std::string& file_name);

/// Whether the image's title goes into the file as its header record.
enum class TitleRecord { kWritten, kLeftOut };

/// Whether the file ends in the record that carries the start address.
enum class StartRecord { kWritten, kLeftOut };

/// How one format is written through the library.
struct LibraryWriting {
  LibraryWriter create;  ///< the library's writer
  TitleRecord title;     ///< only formats with room for a title take one
  StartRecord start;     ///< an S-record file ends in it
};

/// The file's text for an image of `bytes` (address 0 first), with `title` (up to 64
/// characters of it) where the format takes one; a failure when no file in memory can be
/// had. Should the library end the process all the same, it exits with status 2.
[[nodiscard]] Result<std::string> write_through_library(const LibraryWriting& writing,
                                                        const std::vector<std::uint8_t>& bytes,
                                                        std::string_view title);

/// The bytes of the file as the library's reader reads them; addresses it leaves out hold
/// `fill`. A failure, naming the file by its name, when it cannot be opened, is malformed,
/// or holds addresses past kLargestImage.
[[nodiscard]] Result<std::vector<std::uint8_t>> read_through_library(LibraryReader create,
                                                                     const ImageFile& file,
                                                                     std::uint8_t fill);

}  // namespace stf
