// Reading and writing text files: line ends, trailing filler bytes, buffering, names.
#include "recordio/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace stf {
namespace {

// Checks reading and writing of records against real files in a directory that each test gets
// fresh and loses at its end. Files are prepared and inspected with standard binary streams, not
// with the functions under test, so the expected bytes are independent of them. A TextFile is
// opened for reading, writing or replacing, passes records one at a time and is then closed.
// Written records may wait in its buffer until the close, so several tests look at the disk both
// before and after it.
class TextFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp puts the final name in place of the X's.
    char dir_template[] = "/tmp/stf2hex-files-XXXXXX";
    dir_ = ::mkdtemp(dir_template);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  void put(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  std::string get(const std::string& name) const {
    std::ifstream file(path(name), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }
  // Every record of a file, then the status that ended the reading.
  std::vector<std::string> records(const std::string& bytes) {
    // Each call overwrites the same file, so one test can read many inputs in turn.
    put("IN.STF", bytes);
    TextFile file;
    EXPECT_EQ(open_for_reading(file, path("IN.STF"), nullptr), kOk);
    std::vector<std::string> lines;
    std::string_view record;
    Status status;
    while ((status = read_record(file, record)) == kOk) lines.emplace_back(record);
    EXPECT_EQ(status, kEndOfFile);
    // Reading again after the end must give the end again, not an error or an old record.
    EXPECT_EQ(read_record(file, record), kEndOfFile);
    EXPECT_EQ(close(file), kOk);
    return lines;
  }
  std::string dir_;
};

using Lines = std::vector<std::string>;

// Bytes 1A and NUL are dropped only where they run to the end of the file; with a b after them
// they stay in the record. A CR makes a record even if no data precedes it, so "a\n\r\x1a" gives
// an empty second record while "a\n\x1a" gives none.
TEST_F(TextFiles, LineEndsAndFillerBytes) {
  const struct {
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rjunk\nb", {"a", "b"}},  // a lone CR ends the data, not the line
      {"\n\r\n\n", {"", "", ""}},
      {"last", {"last"}},
      {"a\n\x1a", {"a"}},
      {"a\n\x1a\x00\x1a", {"a"}},
      {std::string("a\x1a\0", 3), {"a"}},  // filler at the very end is not data
      {std::string("a\x1a\0b\n", 5), {std::string("a\x1a\0b", 4)}},
      {"a\x1a\n\x1a", {"a\x1a"}},
      {"a\n\r\x1a", {"a", ""}},
      {"", {}},
      {std::string(3, '\0'), {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(records(c.bytes), c.lines) << ::testing::PrintToString(c.bytes);
}

TEST_F(TextFiles, LinesLongerThanTheBufferKeepTheirHead) {
  // Exactly as many characters as a record keeps, so the t's that follow must all be dropped.
  std::string head(kRecordColumns, 'h');
  std::string longest = head + std::string(3 * kReadBufferSize, 't');
  // The x's after the CR span more than one buffer and must be skipped up to the LF, or they would
  // show up as records.
  std::string with_cr = "data\r" + std::string(2 * kReadBufferSize, 'x');
  // The filler runs on past a whole buffer, so whether it is data is not known until the end of
  // the file is reached.
  std::string filler_tail = "z" + std::string(2 * kReadBufferSize, '\x1a');
  Lines lines = records("short\n" + longest + "\n" + with_cr + "\nnext\n" + filler_tail);
  EXPECT_EQ(lines, (Lines{"short", head, "data", "next", "z"}));
}

TEST_F(TextFiles, RecordsAcrossBufferBoundaries) {
  std::string bytes;
  Lines expected;
  for (int i = 0; i < 20000; ++i) {
    // Lengths run from 0 to 36 and line ends alternate, about 390,000 bytes in all, so buffer ends
    // fall at shifting places within the records.
    expected.push_back(std::string(i % 37, static_cast<char>('a' + i % 26)));
    bytes += expected.back() + (i % 2 ? "\r\n" : "\n");
  }
  EXPECT_EQ(records(bytes), expected);
}

TEST_F(TextFiles, WritingTruncatesAndBuffers) {
  // Longer than the 1032 bytes written below, so old bytes left behind would show in the
  // comparison.
  put("OUT.HEX", std::string(5000, 'o'));
  TextFile file;
  ASSERT_EQ(open_for_writing(file, path("OUT.HEX"), nullptr), kOk);
  EXPECT_EQ(get("OUT.HEX").size(), 5000u);  // opening changes nothing
  std::string line(1022, 'x');              // with CR LF exactly one buffer
  ASSERT_EQ(write_record(file, line), kOk);
  EXPECT_EQ(get("OUT.HEX"), line + "\r\n");  // a full buffer is written at once
  ASSERT_EQ(write_record(file, "tail"), kOk);
  ASSERT_EQ(write_record(file, ""), kOk);
  // The 8 bytes of "tail" and the empty record, with their line ends, still wait in the buffer.
  EXPECT_EQ(get("OUT.HEX"), line + "\r\n");
  ASSERT_EQ(close(file), kOk);
  EXPECT_EQ(get("OUT.HEX"), line + "\r\ntail\r\n\r\n");
  EXPECT_EQ(close(file), kOk);
}

TEST_F(TextFiles, NothingWrittenLeavesAnOldFileAlone) {
  put("OUT.HEX", "old\r\n");
  TextFile file;
  ASSERT_EQ(open_for_writing(file, path("OUT.HEX"), nullptr), kOk);
  // The old content is cut off by the first write, not by opening or closing.
  ASSERT_EQ(close(file), kOk);
  EXPECT_EQ(get("OUT.HEX"), "old\r\n");
}

TEST_F(TextFiles, ReplacingKeepsTheOldFileUntilTheNewOneIsClosed) {
  put("OUT.HEX", std::string(5000, 'o'));
  TextFile file;
  ASSERT_EQ(open_for_replacing(file, path("OUT.HEX"), nullptr), kOk);
  std::string line(1022, 'x');  // with CR LF exactly one buffer, written at once
  ASSERT_EQ(write_record(file, line), kOk);
  ASSERT_EQ(write_record(file, "tail"), kOk);
  EXPECT_EQ(get("OUT.HEX"), std::string(5000, 'o'));
  // The old file and the new version beside it; after the close only one remains.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 2);
  ASSERT_EQ(close(file), kOk);
  EXPECT_EQ(get("OUT.HEX"), line + "\r\ntail\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
}

// A write that fails in the middle spoils the new version even when the later ones and
// the close succeed (a full disk may free up): the old file stays.
TEST_F(TextFiles, ReplacementWithOneFailedWriteIsDropped) {
  put("OUT.HEX", "old\r\n");
  TextFile file;
  ASSERT_EQ(open_for_replacing(file, path("OUT.HEX"), nullptr), kOk);
  // Keeps the real descriptor while its number is pointed at one that refuses writes, so the
  // TextFile itself is not touched.
  const int kept = ::dup(file.fd);
  const int refusing = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(::dup2(refusing, file.fd), 0);
  // With CR LF this fills the 1024-byte buffer and forces a write; a shorter record would only be
  // buffered and succeed.
  EXPECT_NE(write_record(file, std::string(1022, 'x')), kOk);
  ASSERT_GE(::dup2(kept, file.fd), 0);
  ::close(refusing);
  ::close(kept);
  EXPECT_EQ(write_record(file, "tail"), kOk);
  // The close reports success although the new version is dropped; the failure was told by the
  // write.
  EXPECT_EQ(close(file), kOk);
  EXPECT_EQ(get("OUT.HEX"), "old\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
}

TEST_F(TextFiles, UnreadSizeCountsWhatIsBufferedAndNothingOfAPipe) {
  put("IN.STF", "abc\r\ndefg\n");
  TextFile file;
  ASSERT_EQ(open_for_reading(file, path("IN.STF"), nullptr), kOk);
  EXPECT_EQ(unread_size(file), 10u);
  std::string_view record;
  ASSERT_EQ(read_record(file, record), kOk);  // the whole file is in the buffer now
  // Of 10 bytes, "abc" and its CR LF took 5; the rest counts as unread though it has already left
  // the file.
  EXPECT_EQ(unread_size(file), 5u);
  ASSERT_EQ(read_record(file, record), kOk);
  EXPECT_EQ(unread_size(file), 0u);
  EXPECT_EQ(close(file), kOk);
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  TextFile piped;
  adopt_for_reading(piped, ends[0], "PIPE");
  // A pipe has no size to ask for, and the largest value stands for that.
  EXPECT_EQ(unread_size(piped), UINT64_MAX);
  ::close(ends[0]);
  ::close(ends[1]);
}

TEST_F(TextFiles, OpeningFailures) {
  TextFile file;
  EXPECT_GT(open_for_reading(file, path("ABSENT.STF"), nullptr), 0);
  EXPECT_EQ(close(file), kOk);  // never opened: nothing to do
  std::filesystem::create_directory(path("DIR.STF"));
  EXPECT_TRUE(exists(path("DIR.STF")));
  EXPECT_GT(open_for_reading(file, path("DIR.STF"), nullptr), 0);
  EXPECT_GT(open_for_writing(file, path("DIR.STF"), nullptr), 0);
  // A C path ends at a NUL but a std::string does not, so such a name must be refused rather than
  // cut short to "A".
  EXPECT_GT(open_for_reading(file, path("A") + std::string(1, '\0') + ".STF", nullptr), 0);
  EXPECT_FALSE(exists(path("A") + std::string(1, '\0') + ".STF"));
}

TEST_F(TextFiles, HostNameDropsTheBlanksThatPadTheBaseName) {
  EXPECT_EQ(file_name("AB      ", ".STF"), "AB      .STF");
  // Leading blanks go here, but the trailing ones stay in the name and are dropped only when the
  // file is looked up.
  EXPECT_EQ(file_name("  AB    ", ".HEX"), "AB    .HEX");
  EXPECT_EQ(file_name("A B     ", ".STF"), "A B     .STF");
  put("A B.STF", "x\n");
  EXPECT_TRUE(exists(path("A B     .STF")));
  TextFile file;
  EXPECT_EQ(open_for_reading(file, path("A B     .STF"), nullptr), kOk);
  // The file found is "A B.STF", yet the name kept is the padded one that was asked for.
  EXPECT_EQ(file.name, path("A B     .STF"));
  EXPECT_EQ(close(file), kOk);
}

}  // namespace
}  // namespace stf
