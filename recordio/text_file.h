// Line-oriented text files: the state table file read line by line and the hex image
// file written line by line with CR LF endings, each through one TextFile. A file that
// is replaced is written beside the old one, which stays until the new one is complete.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "recordio/replacement.h"
#include "recordio/status.h"

namespace stf {

/// How a TextFile was opened.
enum class FileMode { kReading, kWriting };

/// What the operating system let us do with an open file.
enum class Access { kNone, kReadWrite, kReadOnly, kWriteOnly };

/// Bytes kept of one line read; columns past this are passed over, never stored.
inline constexpr std::size_t kRecordColumns = 1024;
/// Size of the read buffer of an input file.
inline constexpr std::size_t kReadBufferSize = 64 * 1024;
/// Slack after the read buffer, so that a scan may load whole 16-byte blocks.
inline constexpr std::size_t kReadSlack = 16;
/// Size of the output buffer of an output file.
inline constexpr std::size_t kWriteBufferSize = 1024;

struct OpenFiles;

/// One file of the run, opened once, used, and closed once.
struct TextFile {
  std::string name;                    ///< the name as messages show it (file_name's form)
  FileMode mode = FileMode::kReading;  ///< reading or writing
  Access access = Access::kNone;       ///< kNone while not open
  int fd = -1;                         ///< the descriptor while open
  OpenFiles* registry = nullptr;       ///< where this file is listed while open

  // Reading side.
  std::array<char, kReadBufferSize + kReadSlack> in{};  ///< bytes read ahead
  std::size_t in_pos = 0;                               ///< next unread byte of `in`
  std::size_t in_end = 0;                               ///< end of the valid bytes of `in`
  bool at_end = false;                                  ///< the file has no more bytes
  std::uint64_t end_offset = 0;                         ///< the file offset of in[in_end]
  std::array<char, kRecordColumns> long_line{};         ///< head of a line longer than `in`

  // Writing side.
  std::array<char, kWriteBufferSize> out{};  ///< pending output
  std::size_t out_len = 0;                   ///< bytes pending in `out`
  bool truncate_pending = false;             ///< an old file to empty on the first write
  bool write_failed = false;                 ///< a write failed: the new version is never used
  Replacement replacement;                   ///< the new version, when written beside the file
};

/// The files open in this process, closed with their buffers written when it ends.
struct OpenFiles {
  std::array<TextFile*, 4> slots{};  ///< null where unused
};

/// The base name (8 characters) and extension joined, leading and trailing blanks stripped.
[[nodiscard]] std::string file_name(std::string_view base_name, std::string_view extension);

/// Whether the file system has an entry of that name (a file or a directory).
[[nodiscard]] bool exists(std::string_view name);

/// Opens an existing file to read it; a directory or an absent file gives a positive status.
[[nodiscard]] Status open_for_reading(TextFile& file, std::string_view name, OpenFiles* registry);

/// Reads an already open descriptor (standard input, say) as the file `name`.
void adopt_for_reading(TextFile& file, int fd, std::string_view name);

/// Opens or creates a file to write it; an existing file is emptied by the first write.
[[nodiscard]] Status open_for_writing(TextFile& file, std::string_view name, OpenFiles* registry);

/// Opens a file to write a new version of it: written beside the old one (or beside where
/// the name's symbolic links lead) and put in its place by close() once every write
/// succeeded; otherwise the old file stays as it was. Where it cannot be replaced (a
/// directory we may not write, a sticky one holding someone else's file), or the name is
/// no regular file, this is open_for_writing; an old file we may not write is opened
/// with its writes refused.
[[nodiscard]] Status open_for_replacing(TextFile& file, std::string_view name, OpenFiles* registry);

/// Bytes of a regular file not yet read as lines (buffered ones included); for any other
/// file, or when the system cannot tell, the largest number there is.
[[nodiscard]] std::uint64_t unread_size(const TextFile& file);

/// Reads the next line: its bytes up to the first CR or LF (a view valid until the next read).
[[nodiscard]] Status read_record(TextFile& file, std::string_view& record);

/// The bytes read ahead and not yet taken; 16 bytes from any point of it may be loaded.
[[nodiscard]] inline std::string_view buffered(const TextFile& file) {
  return std::string_view(file.in.data() + file.in_pos, file.in_end - file.in_pos);
}

/// The file offset of the first byte of buffered().
[[nodiscard]] inline std::uint64_t read_offset(const TextFile& file) {
  return file.end_offset - (file.in_end - file.in_pos);
}

/// Takes the first `count` bytes of buffered(), a line the caller has cut out itself.
inline void consume(TextFile& file, std::size_t count) { file.in_pos += count; }

/// Appends the text and CR LF to the file, through the output buffer.
[[nodiscard]] Status write_record(TextFile& file, std::string_view text);

/// Writes out what is buffered and closes the file, putting a new version in its place if
/// every write succeeded (else it is removed); a file that is not open gives 0.
[[nodiscard]] Status close(TextFile& file);

/// Closes every file still listed, writing out buffered output; statuses are not reported.
void close_all(OpenFiles& files);

}  // namespace stf
