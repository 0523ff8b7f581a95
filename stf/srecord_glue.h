// The one place that talks to the srecord library. Its writers write a file by name and
// its readers read one, reporting trouble by ending the process: a writer is given a file
// in memory, which it can always open and write, and is fed the image a piece at a time,
// each piece's text taken from that file into our own as it comes and its memory given
// back; a reader is given a handler that stops the reading with the message kept. Also the
// library's classes that its Debian package compiles in but leaves out of its headers.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <srecord/input.h>
#include <srecord/output.h>

#include "stf/failure.h"
#include "stf/image_file.h"
#include "stf/image_format.h"
#include "stf/text_sink.h"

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

/// Changes the first part of a file's text in place (a few KiB, the header among them).
using HeadEdit = void (*)(std::string& head);

/// How one format is written through the library.
struct LibraryWriting {
  LibraryWriter create;          ///< the library's writer
  TitleRecord title;             ///< only formats with room for a title take one
  StartRecord start;             ///< an S-record file ends in it
  std::uint64_t boundary = 0;    ///< no record crosses a multiple of it; 0: any may
  HeadEdit edit_head = nullptr;  ///< what changes the file's first part, if anything
};

/// How the records of one file are laid out, as the library takes it.
struct RecordLayout {
  std::uint32_t offset = 0;    ///< the address of the image's first byte
  std::size_t data_bytes = 0;  ///< data bytes a record; 0: the library's usual
  int address_bytes = 0;       ///< the least address width of a record; 0: the library's
};

/// Puts the file's text for an image of `bytes` into `out` as the library makes it, laid
/// out as `layout` says, with `title` (up to 64 characters of it) where the format takes
/// one; the library holds a piece of the image's text at a time (some 200 KiB). A failure
/// when no file in memory can be had or the library will not take the record length.
/// Should the library end the process all the same, it exits with status 2.
[[nodiscard]] Done write_through_library(const LibraryWriting& writing,
                                         std::span<const std::uint8_t> bytes,
                                         std::string_view title, const RecordLayout& layout,
                                         TextSink& out);

/// Whether a line is a record of some kind.
using RecordTest = bool (*)(std::string_view line);

/// How one format is read through the library, and what is checked around it: the
/// library takes the records apart and checks each; the lines between them, the end
/// record and addresses given twice are looked at here.
struct LibraryReading {
  LibraryReader create;      ///< the library's reader
  char mark;                 ///< the character every record starts with
  RecordTest is_end;         ///< the end record
  RecordTest sets_base;      ///< a record that sets the base address of the ones after it
  RecordTest is_count;       ///< a record that counts the data records before it, or none
  std::string_view records;  ///< what the records are called: "an Intel HEX record"
  std::string_view end;      ///< the end record as messages show it
};

/// The image the file holds as the library's reader reads it. Refused, "NAME:LINE:
/// reason": a line that is not a record, a record the library cannot read (its checksum,
/// digits, length, type), an address given two values, an address past kLargestImage, a
/// record after the end record, no end record (a count record may end the file instead, as
/// it shows the file whole). Read leniently, each is a warning; past a
/// record the library cannot read, each line is read on its own.
[[nodiscard]] Result<ReadImage> read_through_library(const LibraryReading& reading,
                                                     const ImageFile& file, Strictness strictness);

}  // namespace stf
