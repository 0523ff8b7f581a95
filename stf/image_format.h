// The one table of image formats: for each, its name on the command line, the extension
// a derived file name takes and the ones that name it when read, a line of help, how a
// file of it is recognised from its first bytes, and its writer and reader. A new format
// is a unit of its own and a row here.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "stf/failure.h"
#include "stf/image_file.h"
#include "stf/text_sink.h"

namespace stf {

/// An image file format.
enum class ImageFormat { kHex, kBin, kIhex, kSrec, kVmem, kVmemb, kMif, kCoe, kLogisim };

/// Whether a derived file name's extension is upper or lower case.
enum class LetterCase { kUpper, kLower };

/// Whether a format's extension takes the letter case of the table's.
enum class ExtensionCase { kFollowsTable, kAsWritten };

/// How sure a format's look at a file's first bytes is; the formats are tried in this
/// order, and in the table's order within each kind.
enum class Recognition {
  kMarked,        ///< the file carries a mark of the format (":", "S1", "CONTENT BEGIN")
  kByCloserLook,  ///< it merely looks like it, and a kByLook format would take it too
  kByLook,        ///< the text merely looks like it, so a marked format goes first
  kOtherwise,     ///< the format of a file that is not text
  kNever,         ///< not recognised: named, or found as another format that reads it alike
};

/// S-records by the width of their addresses: S1 (16 bits), S2 (24), S3 (32) data; or
/// the smallest that holds the last address.
enum class SrecType { kSmallest, kS19, kS28, kS37 };

/// Where and how an image's records are written, for the formats that have records.
struct Placement {
  std::uint32_t offset = 0;                  ///< the address of the image's first byte
  std::size_t record_length = 0;             ///< data bytes a record; 0: the format's usual
  SrecType srec_type = SrecType::kSmallest;  ///< S-records' type, for srec
};

/// The options of `stf build` that a format may take beside -f.
enum WriteOption : unsigned {
  kNoOptions = 0,           ///< none of them
  kOffsetOption = 1,        ///< --offset
  kRecordLengthOption = 2,  ///< --record-length
  kSrecTypeOption = 4,      ///< --srec-type
};

/// Puts the file's text for an image of `bytes` (of any size up to kLargestImage) into `out`
/// as it is made, its first byte at `placement.offset`, with `title` where the format has
/// room for a comment; a failure, before any text, when it cannot be made.
using ImageWriter = Done (*)(std::span<const std::uint8_t> bytes, std::string_view title,
                             const Placement& placement, TextSink& out);

/// What a reader makes of an image file.
struct ReadImage {
  std::vector<std::uint8_t> bytes;    ///< address 0 first; 0 where the file gives none
  std::vector<bool> present;          ///< as long: whether the file gives each address
  std::vector<std::string> warnings;  ///< read leniently: each problem passed over
};

/// The image an image file holds; a failure, naming the file as typed and the line
/// ("NAME:LINE: reason"), when it cannot be read or, read strictly, is not a sound file of
/// the format. A lenient reading reads what it can and keeps each problem as a warning.
using ImageReader = Result<ReadImage> (*)(const ImageFile& file, Strictness strictness);

/// Whether a file's first bytes show the format.
using HeadTest = bool (*)(const FileHead& head);

/// One image format.
struct FormatEntry {
  ImageFormat format;            ///< which it is
  std::string_view name;         ///< as `-f` and `--a-format` take it
  std::string_view extension;    ///< of a derived file name, with its dot, in lower case
  std::string_view read_from;    ///< the extensions that name it when read (".a .b"), or ""
  ExtensionCase extension_case;  ///< whether the table's letter case carries over
  std::string_view help;         ///< one line: what the format is for
  Recognition recognition;       ///< how its files are told from the others
  HeadTest looks_like;           ///< the test of kMarked, kByCloserLook and kByLook; null
                                 ///< otherwise
  unsigned write_options;        ///< the WriteOptions its writer takes
  ImageWriter write;             ///< never null
  ImageReader read;              ///< null: not read yet
};

/// Every format, in the order help lists them.
[[nodiscard]] std::span<const FormatEntry> image_formats();

/// The entry of the format.
[[nodiscard]] const FormatEntry& format_entry(ImageFormat format);

/// The format of that name, if there is one.
[[nodiscard]] std::optional<ImageFormat> format_named(std::string_view name);

/// The names of the formats that have a reader, or of every format.
enum class Formats { kAll, kReadable };

/// The formats' names, in the table's order.
[[nodiscard]] std::vector<std::string> format_names(Formats which);

/// The readable formats' names as a list in prose: "hex, bin, ...".
[[nodiscard]] std::string readable_format_list();

/// The usual extension of the format, with its dot, in `letter_case` where the format's
/// extension follows the table's.
[[nodiscard]] std::string format_extension(ImageFormat format, LetterCase letter_case);

/// The format a file's first bytes show among the ones read: the first that carries its
/// mark, else one whose look it has, else the one of any file that is not text; none for
/// text of no format.
[[nodiscard]] std::optional<ImageFormat> recognised_format(const FileHead& head);

/// The readable format whose extensions include the file name's (in any case), if any.
[[nodiscard]] std::optional<ImageFormat> format_by_extension(std::string_view file_name);

/// The file's text for an image of `bytes` in `format`, at address 0, whole in memory
/// (see ImageWriter): for small images and tests.
[[nodiscard]] Result<std::string> render_image(ImageFormat format,
                                               std::span<const std::uint8_t> bytes,
                                               std::string_view title);

/// The same, placed as `placement` says (only where the format takes its options).
[[nodiscard]] Result<std::string> render_image(ImageFormat format,
                                               std::span<const std::uint8_t> bytes,
                                               std::string_view title, const Placement& placement);

/// Writes the image file at `path` ("-": standard output) in `format`, placed as
/// `placement` says, as it is made: a temporary file beside it renamed into place when
/// whole (see replace_file_with), in memory bounded whatever the image's size.
[[nodiscard]] Done write_image_file(const std::string& path, ImageFormat format,
                                    std::span<const std::uint8_t> bytes, std::string_view title,
                                    const Placement& placement);

/// The names of the formats that take every option of `options`: "ihex, srec".
[[nodiscard]] std::string formats_taking(unsigned options);

}  // namespace stf
