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

// What a sink's pieces are written to: a descriptor, whose failures name the file.
TextSink::Drain writing_to(int fd, const std::string& path) {
  return [fd, path](std::string_view piece) -> Done {
    if (const int error = write_all(fd, piece); error != 0)
      return because("cannot write " + escaped(path), error);
    return {};
  };
}

// A device or a pipe (/dev/null, a FIFO) is written as it is: it cannot be renamed over,
// and must not be.
Done write_in_place(const std::string& path, const FileMaker& make) {
  Descriptor file(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
  if (!file.valid()) return because("cannot write " + escaped(path), errno);
  TextSink out(writing_to(file.get(), path));
  const Done made = make(out);
  const Done written = out.finish();
  if (!made.ok()) return made;
  if (!written.ok()) return written;
  if (const int error = file.close(); error != 0)
    return because("cannot write " + escaped(path), error);
  return {};
}

// The new version of a file, beside it: one that no name leads to until it is whole, so
// that nothing is left behind however the process ends (the srecord library may end it);
// or, on a file system without such files, a named one from the start.
struct NewVersion {
  Descriptor file;
  std::string name;  // empty until it has one
};

Result<NewVersion> new_version(const std::string& directory) {
  Descriptor unnamed(::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
  if (unnamed.valid()) return NewVersion{std::move(unnamed), ""};
  if (errno != EOPNOTSUPP && errno != EISDIR)
    return because("cannot create a file in " + escaped(directory), errno);
  std::string name = directory + "/.stf-XXXXXX";
  Descriptor file(::mkostemp(name.data(), O_CLOEXEC));
  if (!file.valid()) return because("cannot create a file in " + escaped(directory), errno);
  return NewVersion{std::move(file), std::move(name)};
}

// Gives a whole new version its temporary name beside the file it is to replace.
Done named(NewVersion& version, const std::string& directory, const std::string& path) {
  if (!version.name.empty()) return {};
  const std::string self = "/proc/self/fd/" + std::to_string(version.file.get());
  for (int attempt = 0;; ++attempt) {
    const std::string name =
        directory + "/.stf-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      version.name = name;
      return {};
    }
    if (errno != EEXIST || attempt == 100) return because("cannot replace " + escaped(path), errno);
  }
}

}  // namespace

bool same_file(const std::string& a, const std::string& b) {
  struct stat first {
  }, second{};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

Done refuse_own_input(const std::string& output, const std::string& table, std::string_view what) {
  if (output == "-" || table == "-" || !same_file(output, table)) return {};
  return trouble("the " + std::string(what) + " " + escaped(output) +
                 " would replace the table itself");
}

Done replace_file(const std::string& path, std::string_view contents) {
  return replace_file_with(path, [contents](TextSink& out) {
    out.put(contents);
    return Done{};
  });
}

Done replace_file_with(const std::string& path, const FileMaker& make) {
  if (path == "-") {
    TextSink out([](std::string_view piece) { return put(Stream::kOut, piece); });
    const Done made = make(out);
    const Done written = out.finish();
    return made.ok() ? written : made;
  }
  struct stat old {};
  const bool exists = ::stat(path.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode))
    return trouble("cannot write " + escaped(path) + ": it is a directory");
  if (exists && !S_ISREG(old.st_mode)) return write_in_place(path, make);
  if (exists && ::access(path.c_str(), W_OK) != 0)
    return because("cannot replace " + escaped(path), errno);
  const std::string directory = directory_of(path);
  Result<NewVersion> version = new_version(directory);
  if (!version.ok()) return version.failure();
  // The new file gets the old one's permissions, or those a new file would get.
  mode_t mode = old.st_mode & 07777;
  if (!exists) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  Done done = ::fchmod(version->file.get(), mode) == 0
                  ? Done{}
                  : because("cannot write " + escaped(path), errno);
  if (done.ok()) {
    TextSink out(writing_to(version->file.get(), path));
    done = make(out);
    const Done written = out.finish();
    if (done.ok()) done = written;
  }
  if (done.ok()) done = named(*version, directory, path);
  if (const int closed = version->file.close(); done.ok() && closed != 0)
    done = because("cannot write " + escaped(path), closed);
  if (!done.ok()) {
    if (!version->name.empty()) ::unlink(version->name.c_str());
    return done;
  }
  if (::rename(version->name.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(version->name.c_str());
    return because("cannot replace " + escaped(path), error);
  }
  return {};
}

}  // namespace stf
