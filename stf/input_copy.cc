#include "stf/input_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace stf {
namespace {

// A file for the copy that vanishes when closed: on disk, so that a large input does not
// take memory.
Descriptor temporary_file() {
  const char* set = std::getenv("TMPDIR");
  const std::string directory = set != nullptr && *set != '\0' ? set : "/tmp";
  Descriptor file(::open(directory.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600));
  if (file.valid() || (errno != EOPNOTSUPP && errno != EISDIR)) return file;
  // A file system without unnamed files: a named one, unlinked at once.
  std::string name = directory + "/.stf-input-XXXXXX";
  file = Descriptor(::mkostemp(name.data(), O_CLOEXEC));
  if (file.valid()) ::unlink(name.c_str());
  return file;
}

Failure because(const std::string& what, int error) {
  return trouble(what + std::strerror(error));
}

}  // namespace

Result<ReadableInput> readable_input(const std::string& path) {
  Descriptor opened;
  int source = STDIN_FILENO;
  if (path != "-") {
    opened = Descriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!opened.valid()) return because("", errno);
    struct stat info {};
    // A directory is left to the reader, whose reading of it fails with its reason.
    if (::fstat(opened.get(), &info) == 0 && S_ISDIR(info.st_mode)) return ReadableInput{path, {}};
    if (S_ISREG(info.st_mode)) {
      if (static_cast<std::uint64_t>(info.st_size) > kLargestStreamedInput)
        return trouble("more than " + std::to_string(kLargestStreamedInput >> 30) +
                       " GiB, the most read from a file");
      return ReadableInput{path, {}};
    }
    source = opened.get();
  }
  Descriptor copy = temporary_file();
  if (!copy.valid()) return because("cannot make a temporary copy to read: ", errno);
  char buffer[1 << 16];
  std::uint64_t copied = 0;
  for (;;) {
    const long got = read_some(source, buffer, sizeof buffer);
    if (got < 0) return because("", errno);
    if (got == 0) break;
    copied += static_cast<std::uint64_t>(got);
    if (copied > kLargestStreamedInput)
      return trouble("more than " + std::to_string(kLargestStreamedInput >> 30) +
                     " GiB, the most read from a pipe or standard input");
    if (const int error = write_all(copy.get(), std::string_view(buffer, static_cast<std::size_t>(got)));
        error != 0)
      return because("cannot keep a copy to read: ", error);
  }
  if (::lseek(copy.get(), 0, SEEK_SET) != 0) return because("", errno);
  const std::string copy_path = "/proc/self/fd/" + std::to_string(copy.get());
  return ReadableInput{copy_path, std::move(copy)};
}

}  // namespace stf
