// Reading a whole table for `stf`: every problem reported with its line and column, a
// bad line passed over so that the rest are still read, and the image built while the
// table is sound.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "stf/diagnostic.h"
#include "table/image_table.h"

namespace stf {

/// How reading a table ended.
enum class LoadStatus {
  kSound,        ///< no errors: the image is complete
  kTableErrors,  ///< the table has errors (in the report); the image is not to be used
  kUnreadable,   ///< the file could not be opened or read (the reason in `failure`)
};

/// A table as `stf` reads it.
struct LoadedTable {
  std::string titles[2];                                               ///< lines 1 and 2, whole
  ParameterLine parameters;                                            ///< N and the default value
  std::int64_t state_lines = 0;                                        ///< state table lines read
  std::unique_ptr<ImageTable> image = std::make_unique<ImageTable>();  ///< when sound
  std::string failure;  ///< why the file could not be read
};

/// Reads the table at `path` ("-" for standard input), adding its errors to `report`.
[[nodiscard]] LoadStatus load_table(const std::string& path, LoadedTable& table, Report& report);

}  // namespace stf
