// What the tests of image files share: a directory of each test's own for the files it
// writes, and the data records of Intel HEX and S-records taken apart.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace stf {

/// A directory of its own for each test's files, removed with them.
class ImageFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "stf-formats-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
  }
  void TearDown() override {
    for (const std::string& path : files_) ::unlink(path.c_str());
    ::rmdir(directory_.c_str());
  }
  // The path of a new file in the directory holding `text`.
  std::string written(const std::string& name, const std::string& text) {
    const std::string path = directory_ + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    files_.push_back(path);
    return path;
  }
  std::string directory_;

 private:
  std::vector<std::string> files_;
};

/// The data bytes of each data record of Intel HEX or S-records, and the record types.
struct Records {
  std::vector<std::size_t> lengths;
  std::set<std::string> types;  // ":00", "S1", ...
};

/// The data records of a text of Intel HEX or S-records.
inline Records data_records(const std::string& text) {
  Records records;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    // The count is the first two digits after ':', and after "Sn".
    const std::size_t count =
        line.size() > 4 ? std::stoul(line.substr(line[0] == ':' ? 1 : 2, 2), nullptr, 16) : 0;
    if (line.rfind(":", 0) == 0 && line.size() > 9 && line.substr(7, 2) == "00") {
      records.lengths.push_back(count);
      records.types.insert(":00");
    } else if (line.size() > 3 && line[0] == 'S' && line[1] >= '1' && line[1] <= '3') {
      records.lengths.push_back(count - static_cast<std::size_t>(line[1] - '0') - 2);
      records.types.insert(line.substr(0, 2));
    }
  }
  return records;
}

}  // namespace stf
