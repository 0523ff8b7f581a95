// Replacing the hex image file as users meet it: a failed write keeps the old image and
// leaves no other file, symbolic links are written through, and the permissions stay.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <optional>

#include <gtest/gtest.h>

#include "tests/fixtures.h"
#include "tests/golden_cases.h"
#include "tests/program_runner.h"

namespace stf::testing {
namespace {

const std::string kSmall = "First\r\nSecond\r\n" + kSmallLines;
const std::string kTableOf14 = "First\r\nSecond\r\n14 00000000\r\nXXXXXXXXXXXXXX 00000001\r\n";
const std::string kOld = "precious image\r\n";

// What a run on a pipe shows up to the image: the name prompt, the table's report and,
// when there is a file of the image's name, the question.
std::string dialogue(const std::string& table, bool asked) {
  const bool large = table == kTableOf14;
  return "\r\nEnter the eight character file name (without .STF extension):  \r\nProcessing: " +
         title65("First") + "\r\n            " + title65("Second") +
         "\r\n\r\nDefault output = 00 hex.\r\n\r\n" +
         (large ? "  14 address bits used.\r\n   1" : "   4 address bits used.\r\n   2") +
         " state table lines processed." +
         (asked ? "\r\n\r\nOutput file already exists.  Replace it? (y or n)  " : "");
}

const std::string kWritten =
    "\r\n  16 hex values written.\r\n\r\nProgram completed without error." CLOSING;
const std::string kWriteFailed =
    "\r\n\r\nCan't write to hex output (.HEX) file - aborting." CLOSING;
const std::string kCloseFailed = "\r\nError closing output file  - continuing." + kWriteFailed;
const std::string kOpenFailed = "\r\n\r\nCan't open output (.HEX) file - aborting." CLOSING;

void put(const std::string& dir, const std::string& name, const std::string& bytes,
         mode_t mode = 0644) {
  write_file(dir, name, bytes);
  ::chmod((dir + "/" + name).c_str(), mode);
}

void make_link(const std::string& dir, const std::string& to, const std::string& name) {
  ASSERT_EQ(::symlink(to.c_str(), (dir + "/" + name).c_str()), 0) << name;
}

void subdirectory(const std::string& dir) {
  ::mkdir((dir + "/sub").c_str(), 0777);
  ::chmod((dir + "/sub").c_str(), 0777);
}

// Every entry under the directory, as paths relative to it, links not followed.
std::vector<std::string> entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& item : std::filesystem::recursive_directory_iterator(dir))
    names.push_back(item.path().lexically_relative(dir).string());
  std::sort(names.begin(), names.end());
  return names;
}

mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Whose the old image is, for an unprivileged run.
enum class Owner { kRunningUser, kRunner };

struct ReplacementCase {
  const char* name;
  std::function<void(const std::string& dir)> before;  // what is there besides T.STF
  std::string ending;                                  // the output after the dialogue
  std::vector<FileAfter> after;                        // files afterwards, through links
  std::vector<std::string> entries;                    // all that is left in the directory
  User user = User::kCurrent;                          // who runs it
  long file_size_limit = 0;                            // bytes a file may grow to
  std::string table = kSmall;                          // T.STF
  std::optional<mode_t> mode{};                        // permission bits of T.HEX's file
  std::optional<std::string> link{};                   // T.HEX stays a link to this
  Owner owner = Owner::kRunningUser;                   // who owns T.HEX
};

void PrintTo(const ReplacementCase& c, std::ostream* os) { *os << c.name; }

std::vector<ReplacementCase> replacement_cases() {
  const std::vector<std::string> both = {"T.HEX", "T.STF"};
  return {
      // A failed write keeps the old image, whatever stops it, and leaves nothing else.
      {.name = "FileSizeLimitFoundAtClose",
       .before = [](const std::string& d) { put(d, "T.HEX", kOld); },
       .ending = kCloseFailed,
       .after = {{"T.HEX", kOld}},
       .entries = both,
       .file_size_limit = 8},
      {.name = "FileSizeLimitOnEveryWrite",
       .before = [](const std::string& d) { put(d, "T.HEX", kOld); },
       .ending = kCloseFailed,
       .after = {{"T.HEX", kOld}},
       .entries = both,
       .file_size_limit = 4096,
       .table = kTableOf14},
      {.name = "FileSizeLimitKeepsTheLinkTarget",
       .before =
           [](const std::string& d) {
             subdirectory(d);
             put(d, "sub/IMAGE.HEX", kOld);
             make_link(d, "sub/IMAGE.HEX", "T.HEX");
           },
       .ending = kCloseFailed,
       .after = {{"sub/IMAGE.HEX", kOld}},
       .entries = {"T.HEX", "T.STF", "sub", "sub/IMAGE.HEX"},
       .file_size_limit = 8,
       .link = "sub/IMAGE.HEX"},
      {.name = "NewImagePastTheLimitIsNotLeft",
       .before = [](const std::string&) {},
       .ending = kCloseFailed,
       .after = {{"T.HEX", std::nullopt}},
       .entries = {"T.STF"},
       .file_size_limit = 8},
      // What the user may not write decides as before.
      {.name = "ReadOnlyImage",
       .before = [](const std::string& d) { put(d, "T.HEX", kOld, 0444); },
       .ending = kWriteFailed,
       .after = {{"T.HEX", kOld}},
       .entries = both,
       .user = User::kUnprivileged,
       .mode = 0444},
      {.name = "ReadOnlyImageInReadOnlyDirectory",
       .before =
           [](const std::string& d) {
             put(d, "T.HEX", kOld, 0444);
             ::chmod(d.c_str(), 0555);
           },
       .ending = kWriteFailed,
       .after = {{"T.HEX", kOld}},
       .entries = both,
       .user = User::kUnprivileged},
      {.name = "NewImageInReadOnlyDirectory",
       .before = [](const std::string& d) { ::chmod(d.c_str(), 0555); },
       .ending = kOpenFailed,
       .after = {{"T.HEX", std::nullopt}},
       .entries = {"T.STF"},
       .user = User::kUnprivileged},
      // No file can be made beside it: the one way left is writing it in place.
      {.name = "WritableImageInReadOnlyDirectory",
       .before =
           [](const std::string& d) {
             put(d, "T.HEX", kOld, 0666);
             ::chmod(d.c_str(), 0555);
           },
       .ending = kWritten,
       .after = {{"T.HEX", kSmallImage}},
       .entries = both,
       .user = User::kUnprivileged},
      {.name = "OthersImageInStickyDirectory",
       .before =
           [](const std::string& d) {
             put(d, "T.HEX", kOld, 0666);
             ::chmod(d.c_str(), 01777);
           },
       .ending = kWritten,
       .after = {{"T.HEX", kSmallImage}},
       .entries = both,
       .user = User::kUnprivileged,
       .owner = Owner::kRunner},
      // A symbolic link is written through: its target is replaced, the link stays.
      {.name = "LinkToAnotherDirectory",
       .before =
           [](const std::string& d) {
             subdirectory(d);
             put(d, "sub/IMAGE.HEX", kOld, 0640);
             make_link(d, "sub/IMAGE.HEX", "T.HEX");
           },
       .ending = kWritten,
       .after = {{"sub/IMAGE.HEX", kSmallImage}},
       .entries = {"T.HEX", "T.STF", "sub", "sub/IMAGE.HEX"},
       .mode = 0640,
       .link = "sub/IMAGE.HEX"},
      {.name = "ChainOfLinksEndingInAbsolutePath",
       .before =
           [](const std::string& d) {
             subdirectory(d);
             put(d, "sub/IMAGE.HEX", kOld);
             make_link(d, d + "/sub/IMAGE.HEX", "sub/L2");
             make_link(d, "sub/L2", "T.HEX");
           },
       .ending = kWritten,
       .after = {{"sub/IMAGE.HEX", kSmallImage}},
       .entries = {"T.HEX", "T.STF", "sub", "sub/IMAGE.HEX", "sub/L2"},
       .link = "sub/L2"},
      {.name = "DanglingLinkMakesItsTarget",
       .before =
           [](const std::string& d) {
             subdirectory(d);
             make_link(d, "sub/NEW.HEX", "T.HEX");
           },
       .ending = kWritten,
       .after = {{"sub/NEW.HEX", kSmallImage}},
       .entries = {"T.HEX", "T.STF", "sub", "sub/NEW.HEX"},
       .mode = new_file_mode(),
       .link = "sub/NEW.HEX"},
      // The new image has the old one's permissions, or a new file's.
      {.name = "PermissionsKept",
       .before = [](const std::string& d) { put(d, "T.HEX", kOld, 0751); },
       .ending = kWritten,
       .after = {{"T.HEX", kSmallImage}},
       .entries = both,
       .mode = 0751},
      {.name = "WriteOnlyImageOfItsUser",
       .before = [](const std::string& d) { put(d, "T.HEX", kOld, 0622); },
       .ending = kWritten,
       .after = {{"T.HEX", kSmallImage}},
       .entries = both,
       .user = User::kUnprivileged,
       .mode = 0622},
      {.name = "NewImageAsANewFile",
       .before = [](const std::string&) {},
       .ending = kWritten,
       .after = {{"T.HEX", kSmallImage}},
       .entries = both,
       .mode = new_file_mode()},
      // Another name of the old file is another file now: it keeps the old image.
      {.name = "HardLinkKeepsTheOldImage",
       .before =
           [](const std::string& d) {
             put(d, "T.HEX", kOld);
             ASSERT_EQ(::link((d + "/T.HEX").c_str(), (d + "/OTHER.HEX").c_str()), 0);
           },
       .ending = kWritten,
       .after = {{"T.HEX", kSmallImage}, {"OTHER.HEX", kOld}},
       .entries = {"OTHER.HEX", "T.HEX", "T.STF"}},
  };
}

class Replacing : public ::testing::TestWithParam<ReplacementCase> {};

TEST_P(Replacing, OldImageKeptOrWholeNewOne) {
  const ReplacementCase& c = GetParam();
  RunDirectory dir;
  write_file(dir.path, "T.STF", c.table);
  c.before(dir.path);
  struct stat image {};
  const bool asked = ::lstat((dir.path + "/T.HEX").c_str(), &image) == 0;
  // Files the unprivileged user writes must be theirs (root may hand them over).
  if (c.user == User::kUnprivileged && c.owner == Owner::kRunningUser && running_as_root()) {
    (void)::chown((dir.path + "/T.HEX").c_str(), 65534, 65534);
  }
  const RunResult result = run_program({.directory = dir.path,
                                        .typed = "T\ny\n",
                                        .user = c.user,
                                        .file_size_limit = c.file_size_limit});
  ::chmod(dir.path.c_str(), 0777);
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, dialogue(c.table, asked) + c.ending);
  for (const FileAfter& file : c.after) {
    std::string bytes;
    const bool present = read_file(dir.path, file.name, bytes);
    EXPECT_EQ(present, file.bytes.has_value()) << file.name;
    if (present && file.bytes) {
      EXPECT_EQ(bytes, *file.bytes) << file.name;
    }
  }
  EXPECT_EQ(entries(dir.path), c.entries);
  if (c.mode) {
    ASSERT_EQ(::stat((dir.path + "/T.HEX").c_str(), &image), 0);
    EXPECT_EQ(image.st_mode & 07777, *c.mode) << std::oct << (image.st_mode & 07777);
  }
  if (c.link) {
    ASSERT_EQ(::lstat((dir.path + "/T.HEX").c_str(), &image), 0);
    ASSERT_TRUE(S_ISLNK(image.st_mode));
    std::array<char, 4096> text{};
    const ssize_t length = ::readlink((dir.path + "/T.HEX").c_str(), text.data(), text.size());
    EXPECT_EQ(std::string(text.data(), static_cast<std::size_t>(std::max<ssize_t>(length, 0))),
              *c.link);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Replacing, ::testing::ValuesIn(replacement_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A small file system of its own, filled up, unmounted at the end of the test.
struct FullDisk {
  std::string path;
  bool mounted = false;
  explicit FullDisk(const std::string& dir) : path(dir + "/disk") {
    ::mkdir(path.c_str(), 0777);
    mounted = ::mount("tmpfs", path.c_str(), "tmpfs", 0, "size=64k") == 0;
  }
  ~FullDisk() {
    if (mounted) ::umount(path.c_str());
  }
  // Takes every free byte left.
  void fill() const {
    const int fd = ::open((path + "/FILL").c_str(), O_WRONLY | O_CREAT, 0644);
    const std::string block(4096, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    ::close(fd);
  }
};

TEST(ReplacingOnAFullDisk, OldImageKeptAndNothingLeft) {
  RunDirectory dir;
  FullDisk disk(dir.path);
  if (!disk.mounted) GTEST_SKIP() << "no file system may be mounted here (needs root)";
  write_file(disk.path, "T.STF", kTableOf14);
  write_file(disk.path, "T.HEX", kOld);
  disk.fill();
  const RunResult result = run_program({.directory = disk.path, .typed = "T\ny\n"});
  EXPECT_EQ(result.out, dialogue(kTableOf14, true) + kCloseFailed);
  EXPECT_EQ(result.exit_status, 0);
  std::string bytes;
  ASSERT_TRUE(read_file(disk.path, "T.HEX", bytes));
  EXPECT_EQ(bytes, kOld);
  EXPECT_EQ(entries(disk.path), (std::vector<std::string>{"FILL", "T.HEX", "T.STF"}));
}

// Root replacing a user's image leaves it the user's, as writing in place did.
TEST(ReplacingAsRoot, OwnerKept) {
  if (!running_as_root()) GTEST_SKIP() << "only root may give a file to another user";
  RunDirectory dir;
  write_file(dir.path, "T.STF", kSmall);
  put(dir.path, "T.HEX", kOld, 0600);
  ASSERT_EQ(::chown((dir.path + "/T.HEX").c_str(), 65534, 65534), 0);
  const RunResult result = run_program({.directory = dir.path, .typed = "T\ny\n"});
  EXPECT_EQ(result.out, dialogue(kSmall, true) + kWritten);
  struct stat image {};
  ASSERT_EQ(::stat((dir.path + "/T.HEX").c_str(), &image), 0);
  EXPECT_EQ(image.st_uid, 65534u);
  EXPECT_EQ(image.st_gid, 65534u);
  EXPECT_EQ(image.st_mode & 07777, 0600u);
  std::string bytes;
  ASSERT_TRUE(read_file(dir.path, "T.HEX", bytes));
  EXPECT_EQ(bytes, kSmallImage);
}

}  // namespace
}  // namespace stf::testing
