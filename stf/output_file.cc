#include "stf/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace stf {
namespace {

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

std::string directory_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string reason(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

bool same_file(const std::string& a, const std::string& b) {
  struct stat first {
  }, second{};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool replace_file(const std::string& path, std::string_view contents, std::string& error) {
  if (path == "-") {
    if (write_all(STDOUT_FILENO, contents)) return true;
    error = reason("cannot write to standard output");
    return false;
  }
  struct stat old {};
  const bool exists = ::stat(path.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) {
    error = "cannot write " + path + ": it is a directory";
    return false;
  }
  if (exists && !S_ISREG(old.st_mode)) {
    // A device or a pipe (/dev/null, a FIFO) is written as it is: it cannot be renamed
    // over, and must not be.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    bool done = fd >= 0 && write_all(fd, contents);
    if (!done) error = reason(("cannot write " + path).c_str());
    if (fd >= 0 && ::close(fd) != 0 && done) {
      done = false;
      error = reason(("cannot write " + path).c_str());
    }
    return done;
  }
  if (exists && ::access(path.c_str(), W_OK) != 0) {
    error = reason(("cannot replace " + path).c_str());
    return false;
  }
  std::string temporary = directory_of(path) + "/.stf-XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    error = reason(("cannot create a file in " + directory_of(path)).c_str());
    return false;
  }
  // The new file gets the old one's permissions, or those a new file would get.
  mode_t mode = old.st_mode & 07777;
  if (!exists) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  bool done = ::fchmod(fd, mode) == 0 && write_all(fd, contents);
  if (!done) error = reason(("cannot write " + path).c_str());
  if (::close(fd) != 0 && done) {
    done = false;
    error = reason(("cannot write " + path).c_str());
  }
  if (done && ::rename(temporary.c_str(), path.c_str()) != 0) {
    done = false;
    error = reason(("cannot replace " + path).c_str());
  }
  if (!done) ::unlink(temporary.c_str());
  return done;
}

}  // namespace stf
