// Reading a whole table for `stf`: every problem reported with its line and column, a
// bad line passed over so that the rest are still read, and the image built while the
// table is sound.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "recordio/descriptor.h"
#include "stf/diagnostic.h"
#include "table/image_table.h"
#include "table/language_image.h"
#include "table/language_table.h"

namespace stf {

/// How reading a table ended.
enum class LoadStatus {
  kSound,        ///< no errors: the image is complete
  kTableErrors,  ///< the table has errors (in the report); the image is not to be used
  kUnreadable,   ///< the file could not be opened or read (the reason in `failure`)
};

/// What the checks need of the state table lines, kept when asked for. Line k of them is
/// file line file_line_of(k) (they are kept while the table is sound).
struct LineFacts {
  std::size_t keep_first = 50;                ///< lines of each kind listed; the rest counted
  std::vector<std::int64_t> duplicates;       ///< lines whose conditions repeat an earlier one
  std::vector<Pattern> duplicate_patterns;    ///< their patterns
  std::int64_t duplicate_count = 0;           ///< all of them
  std::vector<std::int64_t> trailing_digits;  ///< lines whose value runs on in more digits
  std::int64_t trailing_digit_count = 0;      ///< all of them
  /// With Keep::kEveryLine, per address: the line its decider overrides (line number + 1;
  /// 0: the default).
  std::vector<std::uint32_t> beneath;
};

/// What reading a table keeps besides the image.
enum class Keep {
  kImage,      ///< the image alone
  kDeciders,   ///< the image and the line that decides each address
  kChecks,     ///< the deciding lines, the lines that repeat or run on, the bytes again
  kEveryLine,  ///< all of that, and the line beneath each address's decider
};

/// A table as `stf` reads it.
struct LoadedTable {
  std::string parameter_line;                                          ///< line 3, whole
  std::string titles[2];                                               ///< lines 1 and 2, whole
  ParameterLine parameters;                                            ///< N and the default value
  std::int64_t state_lines = 0;                                        ///< state table lines read
  std::unique_ptr<ImageTable> image = std::make_unique<ImageTable>();  ///< when sound
  std::string failure;       ///< why the file could not be read
  Keep keep = Keep::kImage;  ///< what was kept
  LineFacts facts;           ///< beyond Keep::kImage
  Descriptor reread;         ///< the table's bytes, to read lines again (beyond Keep::kImage)
  /// Set before reading, beyond Keep::kDeciders: shown each sound line once, in batches,
  /// with the table being read.
  std::function<void(const LoadedTable&, const LineBatch&)> watch;
  /// A table in the language (`stf 2`): its files and rows; the image's deciders are then
  /// row numbers, and `state_lines` counts rows. Null for a plain table.
  std::shared_ptr<const LanguageTable> language;
  /// For a table in the language: its word and deciding row per address, at any N. The
  /// `image` holds its first byte image and deciders only up to 14 address lines and
  /// beyond Keep::kImage (build and lower read the words alone).
  std::shared_ptr<const WordImage> words;
};

/// Reads the table at `path` ("-" for standard input), adding its errors to `report`.
[[nodiscard]] LoadStatus load_table(const std::string& path, LoadedTable& table, Report& report,
                                    Keep keep = Keep::kImage);

/// One state table line read again.
struct LineAgain {
  std::int64_t ordinal;   ///< 0 for the first state table line (kFirstStateLine)
  Pattern pattern;        ///< the line's conditions
  std::uint8_t value;     ///< the line's value
  std::string_view text;  ///< up to its first CR or LF; valid during the visit
};

/// Reads the state table lines of a sound table again, in order, up to line `last`
/// (0-based), handing each to `visit`.
void read_lines_again(const LoadedTable& table, std::int64_t last,
                      const std::function<void(const LineAgain&)>& visit);

}  // namespace stf
