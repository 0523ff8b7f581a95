#include "recordio/replacement.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <utility>

namespace stf {
namespace {

// Linux gives up on a chain of links at 40 as well.
constexpr int kMostLinks = 40;

// The directory part of a path, ending in its slash ("" for a bare name), so that a
// name joined to it lands beside the file.
std::string directory_part(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

std::string link_target(const std::string& path) {
  std::string at = path;
  for (int hop = 0; hop < kMostLinks; ++hop) {
    struct stat info {};
    if (::lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return at;
    std::array<char, 4096> text;
    const ssize_t length = ::readlink(at.c_str(), text.data(), text.size());
    if (length <= 0 || static_cast<std::size_t>(length) == text.size()) return path;
    const std::string link(text.data(), static_cast<std::size_t>(length));
    at = link.front() == '/' ? link : directory_part(at) + link;
  }
  return path;  // opening the name itself reports the loop
}

bool may_rename_over(const std::string& target, const struct stat& old) {
  const std::string directory = directory_part(target);
  struct stat info {};
  if (::stat(directory.empty() ? "." : directory.c_str(), &info) != 0) return false;
  const uid_t user = ::geteuid();
  return (info.st_mode & S_ISVTX) == 0 || user == 0 || user == old.st_uid || user == info.st_uid;
}

int create_beside(Replacement& replacement, const struct stat* old) {
  std::string temporary = directory_part(replacement.target) + ".stf2hex-XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return -1;
  (void)::fcntl(fd, F_SETFD, FD_CLOEXEC);
  mode_t mode = 0;
  if (old != nullptr) {
    // Written in place, the old file kept its owner; so does its new version where the
    // user may give it (root may; anyone may keep their own file's group).
    if (::fchown(fd, old->st_uid, old->st_gid) != 0)
      (void)::fchown(fd, static_cast<uid_t>(-1), old->st_gid);
    mode = old->st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(fd, mode) != 0) {
    const int error = errno;
    ::close(fd);
    ::unlink(temporary.c_str());
    errno = error;
    return -1;
  }
  replacement.temporary = std::move(temporary);
  return fd;
}

int put_in_place(Replacement& replacement) {
  if (replacement.temporary.empty()) return 0;
  int error = 0;
  if (::rename(replacement.temporary.c_str(), replacement.target.c_str()) != 0) {
    error = errno;
    ::unlink(replacement.temporary.c_str());
  }
  replacement.temporary.clear();
  return error;
}

void discard(Replacement& replacement) {
  if (replacement.temporary.empty()) return;
  ::unlink(replacement.temporary.c_str());
  replacement.temporary.clear();
}

}  // namespace stf
