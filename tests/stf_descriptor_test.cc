// Every command of stf, run in this process along its failure paths and its successes,
// leaves no descriptor open behind it.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "stf/command_line.h"
#include "tests/fixtures.h"

namespace stf {
namespace {

// Counts the names in /proc/self/fd that do not start with a dot, which passes over "." and "..".
// The descriptor that opendir itself holds is counted too, one extra in every call, so the result
// serves to compare two calls and is not an exact number.
int open_descriptors() {
  int count = 0;
  DIR* fds = ::opendir("/proc/self/fd");
  if (!fds) return -1;
  while (const dirent* entry = ::readdir(fds)) count += entry->d_name[0] != '.';
  ::closedir(fds);
  return count;
}

// Runs a command line with standard output and error sent to /dev/null.
int run_quietly(std::vector<std::string> words) {
  std::vector<char*> argv;
  // data() gives a writable char* into the string. The vector is this function's own copy and is
  // not changed again, so the pointers hold until the return.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // These copies put both streams back after the run. They and the /dev/null descriptor are closed
  // before the return, or the test would count them against the command.
  const int out = ::dup(STDOUT_FILENO), err = ::dup(STDERR_FILENO);
  const int null = ::open("/dev/null", O_WRONLY);
  ::dup2(null, STDOUT_FILENO);
  ::dup2(null, STDERR_FILENO);
  ::close(null);
  const int status = run_command_line(static_cast<int>(words.size()), argv.data());
  ::dup2(out, STDOUT_FILENO);
  ::dup2(err, STDERR_FILENO);
  ::close(out);
  ::close(err);
  return status;
}

TEST(Descriptors, NoCommandLeavesOneOpen) {
  char name[] = "/tmp/stf-fds-XXXXXX";
  ASSERT_NE(::mkdtemp(name), nullptr);
  const std::string dir = name;
  const auto write = [&](const char* file, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are written out and
    // its descriptor is gone before the first count.
    std::ofstream(dir + "/" + file, std::ios::binary) << bytes;
  };
  write("T.STF", "First\r\nSecond\r\n" + testing::kSmallLines);
  write("BAD.STF", "First\r\nSecond\r\n 4 00000000\r\n1x00 00000001\r\n");
  write("BAD.IHX", ":10000000ZZ\n");
  write("T.BIN", std::string(16, '\0'));
  const std::string t = dir + "/T.STF", bad = dir + "/BAD.STF";
  const struct {
    std::vector<std::string> words;
    // A negative status, as in the svg run, is not checked, though the descriptors still are.
    // Order matters: the diff against T.IHX reads what the second build wrote.
    int status;
  } runs[] = {
      {{"build", t, "-o", dir + "/T.HEX"}, 0},
      {{"build", t, "-f", "ihex", "-o", dir + "/T.IHX"}, 0},
      {{"build", dir + "/NONE.STF"}, 2},
      {{"build", bad}, 1},
      {{"build", t, "-o", dir}, 2},
      {{"build", t, "-f", "srec", "-o", "/dev/full"}, 2},
      {{"check", t, bad, dir + "/NONE.STF"}, 2},
      {{"check", "-Wredundant", t}, 0},
      {{"explain", t, "99"}, 2},
      {{"explain", t, "--listing"}, 0},
      {{"explain", t, "--line", "5"}, 0},
      {{"diff", t, dir + "/NONE.BIN"}, 2},
      {{"diff", t, dir + "/BAD.IHX"}, 2},
      {{"diff", t, bad}, 2},
      {{"diff", t, dir + "/T.BIN"}, 1},
      {{"diff", t, dir + "/T.IHX"}, 0},
      {{"graph", t, "--state", "A9:D0"}, 2},
      {{"graph", bad, "--state", "A3:D0"}, 1},
      {{"graph", t, "--state", "A3:D0", "-o", dir}, 2},
      {{"graph", t, "--state", "A3:D0", "-f", "svg", "-o", dir + "/T.svg"}, -1},
      {{"--help"}, 0},
      {{"nonsense"}, 2},
  };
  // Taken once, after the input files are written. A descriptor left open by one run therefore
  // fails that run and the later ones too.
  const int before = open_descriptors();
  for (const auto& run : runs) {
    std::vector<std::string> words{"stf"};
    words.insert(words.end(), run.words.begin(), run.words.end());
    const int status = run_quietly(words);
    if (run.status >= 0) {
      EXPECT_EQ(status, run.status) << run.words[0] << " " << run.words.back();
    }
    EXPECT_EQ(open_descriptors(), before) << run.words[0] << " " << run.words.back();
  }
  (void)!std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
}  // namespace stf
