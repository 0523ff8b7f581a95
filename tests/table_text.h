// A table given as text, read as stf reads it: the text goes into a file of its own,
// which is removed once read (the table keeps a descriptor to read its lines again).
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "stf/table_loader.h"

namespace stf::testing {

/// A file holding the text, removed when it goes.
class TextFile {
 public:
  /// Writes the text into a new file in the temporary folder.
  explicit TextFile(const std::string& text) {
    path_ = (std::filesystem::temp_directory_path() / "stf-unit-XXXXXX").string();
    const int fd = ::mkstemp(path_.data());
    EXPECT_GE(fd, 0) << path_;
    if (fd < 0) return;
    EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fd);
  }
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  ~TextFile() { ::unlink(path_.c_str()); }

  /// Where it is.
  [[nodiscard]] const std::string& path() const { return path_; }

 private:
  std::string path_;
};

/// Reads the table text into `table`, with its errors in `report`.
[[nodiscard]] inline LoadStatus load_text(const std::string& text, LoadedTable& table,
                                          Report& report, Keep keep) {
  const TextFile file(text);
  return load_table(file.path(), table, report, keep);
}

/// The file line (1-based) of the text, without its line end.
[[nodiscard]] inline std::string line_of_text(const std::string& text, std::int64_t line) {
  std::size_t start = 0;
  for (std::int64_t l = 1; l < line; ++l) start = text.find('\n', start) + 1;
  const std::size_t end = text.find_first_of("\r\n", start);
  return text.substr(start, end - start);
}

}  // namespace stf::testing
