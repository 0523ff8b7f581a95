/*
 * Wraps descriptor ownership and the blocking system calls so that callers see neither
 * interruptions nor short transfers. A closed or released holder keeps -1, so closing it again
 * does nothing.
 */
#include "recordio/descriptor.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace stf {

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
  // Without this check a self-move would close the descriptor it is meant to keep.
  if (this != &other) {
    close();
    fd_ = other.release();
  }
  return *this;
}

Descriptor::~Descriptor() { close(); }

int Descriptor::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

int Descriptor::close() {
  if (fd_ < 0) return 0;
  // The descriptor is gone after close whatever it says, even when interrupted.
  const int result = ::close(fd_);
  fd_ = -1;
  return result == 0 || errno == EINTR ? 0 : errno;
}

int write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return errno;
    if (written == 0) return ENOSPC;  // a write that takes nothing: the device has no room
    // If 3 of 10 bytes were taken, the next pass offers the other 7.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

long read_some(int fd, char* into, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd, into, size);
    if (got >= 0 || errno != EINTR) return static_cast<long>(got);
  }
}

int read_all(int fd, std::string& bytes, std::size_t limit) {
  char buffer[1 << 16];
  // Bytes already present count towards the limit, which is tested only between reads: with limit
  // 10, one read may leave 50 bytes. Exactly 10 still prompts another read, to tell a full fit
  // from an excess.
  while (bytes.size() <= limit) {
    const long got = read_some(fd, buffer, sizeof buffer);
    if (got < 0) return errno;
    if (got == 0) return 0;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return 0;
}

int wait_for(int pid) {
  int status = 0;
  for (;;) {
    if (::waitpid(pid, &status, 0) >= 0) return status;
    if (errno != EINTR) return -1;
  }
}

}  // namespace stf
