#include "stf/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "recordio/descriptor.h"
#include "stf/output.h"
#include "stf/text_form.h"

namespace stf {
namespace {

std::string directory_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

Failure because(const std::string& what, int error) {
  return trouble(what + ": " + std::strerror(error));
}

// A device or a pipe (/dev/null, a FIFO) is written as it is: it cannot be renamed over,
// and must not be.
Done write_in_place(const std::string& path, std::string_view contents) {
  Descriptor file(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
  if (!file.valid()) return because("cannot write " + escaped(path), errno);
  if (const int error = write_all(file.get(), contents); error != 0)
    return because("cannot write " + escaped(path), error);
  if (const int error = file.close(); error != 0) return because("cannot write " + escaped(path), error);
  return {};
}

}  // namespace

bool same_file(const std::string& a, const std::string& b) {
  struct stat first {
  }, second{};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

Done refuse_own_input(const std::string& output, const std::string& table,
                      std::string_view what) {
  if (output == "-" || table == "-" || !same_file(output, table)) return {};
  return trouble("the " + std::string(what) + " " + escaped(output) + " would replace the table itself");
}

Done replace_file(const std::string& path, std::string_view contents) {
  if (path == "-") return put(Stream::kOut, contents);
  struct stat old {};
  const bool exists = ::stat(path.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) return trouble("cannot write " + escaped(path) + ": it is a directory");
  if (exists && !S_ISREG(old.st_mode)) return write_in_place(path, contents);
  if (exists && ::access(path.c_str(), W_OK) != 0) return because("cannot replace " + escaped(path), errno);
  std::string temporary = directory_of(path) + "/.stf-XXXXXX";
  Descriptor file(::mkstemp(temporary.data()));
  if (!file.valid()) return because("cannot create a file in " + escaped(directory_of(path)), errno);
  // The new file gets the old one's permissions, or those a new file would get.
  mode_t mode = old.st_mode & 07777;
  if (!exists) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  int error = ::fchmod(file.get(), mode) == 0 ? write_all(file.get(), contents) : errno;
  if (const int closed = file.close(); error == 0) error = closed;
  if (error != 0) {
    ::unlink(temporary.c_str());
    return because("cannot write " + escaped(path), error);
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    error = errno;
    ::unlink(temporary.c_str());
    return because("cannot replace " + escaped(path), error);
  }
  return {};
}

}  // namespace stf
