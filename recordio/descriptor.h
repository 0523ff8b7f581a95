// File descriptors for the programs' own system calls: one owner that closes, and whole
// reads and writes that go on through interruptions and short transfers.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace stf {

/// A descriptor closed when its holder goes; -1 holds none.
class Descriptor {
 public:
  Descriptor() = default;
  /// Takes ownership of `fd` (-1: none).
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  /// Takes the other's descriptor.
  Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
  /// Closes its own, then takes the other's.
  Descriptor& operator=(Descriptor&& other) noexcept;
  ~Descriptor();

  /// The descriptor, still owned.
  [[nodiscard]] int get() const { return fd_; }
  /// Whether it holds one.
  [[nodiscard]] bool valid() const { return fd_ >= 0; }
  /// Gives the descriptor up without closing it.
  [[nodiscard]] int release();
  /// Closes it now; the errno of a failed close, or 0.
  int close();

 private:
  int fd_ = -1;
};

/// Writes every byte; 0, or the errno of the write that failed (ENOSPC for one that
/// took nothing).
[[nodiscard]] int write_all(int fd, std::string_view bytes);

/// Reads up to `size` bytes, waiting through interruptions: the count (0 at the end of
/// the file), or -1 with errno set.
[[nodiscard]] long read_some(int fd, char* into, std::size_t size);

/// Appends what is left to read, up to `limit` bytes in all; 0, or the errno of the read
/// that failed. `bytes` past `limit` tells that there was more.
[[nodiscard]] int read_all(int fd, std::string& bytes, std::size_t limit);

/// Waits for a child process through interruptions; its status as waitpid gives it, or -1.
[[nodiscard]] int wait_for(int pid);

}  // namespace stf
