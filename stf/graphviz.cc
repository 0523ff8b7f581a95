/*
 * Runs Graphviz's dot as a child process and returns the picture it prints. The DOT text is first
 * written whole into an anonymous memory file that serves as dot's standard input, so the parent
 * has nothing left to feed and only reads the pipe. Reading stops at end of file, a deadline, a
 * size cap or an error; in the last three cases the child is killed, and in all four it is waited
 * for before the outcome is judged.
 */
#include "stf/graphviz.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "recordio/descriptor.h"

extern char** environ;

namespace stf {
namespace {

long milliseconds_now() {
  // The monotonic clock keeps a change of the system's time from stretching or cutting short the
  // deadline.
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

// Reads what dot writes until it closes its end, the time runs out or the picture grows
// too large; which of them ended it.
enum class Reading { kDone, kTooLong, kTooLarge, kFailed };
Reading read_picture(int fd, std::string& picture) {
  // Fixed once for the whole picture, so a dot that trickles out bytes cannot push it back.
  const long deadline = milliseconds_now() + kDrawingSeconds * 1000L;
  char buffer[1 << 16];
  for (;;) {
    // Worked out anew on each pass, so a poll interrupted by a signal waits only for the time
    // still left.
    const long left = deadline - milliseconds_now();
    if (left <= 0) return Reading::kTooLong;
    pollfd ready{fd, POLLIN, 0};
    const int polled = ::poll(&ready, 1, static_cast<int>(left));
    if (polled < 0 && errno == EINTR) continue;
    if (polled < 0) return Reading::kFailed;
    if (polled == 0) return Reading::kTooLong;
    const long got = read_some(fd, buffer, sizeof buffer);
    if (got < 0) return Reading::kFailed;
    if (got == 0) return Reading::kDone;
    picture.append(buffer, static_cast<std::size_t>(got));
    // Tested after the append, so the string can pass the limit by at most one buffer, 64 KiB.
    if (picture.size() > kLargestPicture) return Reading::kTooLarge;
  }
}

}  // namespace

Result<std::string> draw_with_graphviz(const std::string& dot, Picture picture) {
  Descriptor input(::memfd_create("stf-graph", MFD_CLOEXEC));
  int ends[2];
  if (!input.valid() || ::pipe2(ends, O_CLOEXEC) != 0)
    return trouble(std::string("cannot start Graphviz: ") + std::strerror(errno));
  Descriptor from_dot(ends[0]), to_us(ends[1]);
  // The child's standard input shares this file offset; without the seek back to 0 dot would start
  // at the end and read nothing.
  if (write_all(input.get(), dot) != 0 || ::lseek(input.get(), 0, SEEK_SET) != 0)
    return trouble("cannot hand the graph to Graphviz");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The descriptors are close-on-exec, but the copies dup2 makes are not, so dot keeps just these
  // two.
  posix_spawn_file_actions_adddup2(&actions, input.get(), STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, to_us.get(), STDOUT_FILENO);
  char program[] = "dot";
  char type[] = "-Tsvg";
  // Both options are five characters long, so the copy fits the array exactly, its NUL included.
  if (picture == Picture::kPng) std::strcpy(type, "-Tpng");
  char* argv[] = {program, type, nullptr};
  pid_t pid;
  const int spawned = posix_spawnp(&pid, "dot", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  input.close();
  to_us.close();  // so that the reading ends when dot does
  if (spawned != 0)
    return trouble("drawing svg or png needs Graphviz's dot program (Debian package graphviz)");
  // Set at once, before dot has read its input, let alone laid the graph out.
  const rlimit memory{kDrawingMemory, kDrawingMemory};
  (void)::prlimit(pid, RLIMIT_AS, &memory, nullptr);
  std::string image;
  const Reading reading = read_picture(from_dot.get(), image);
  // Killed before the wait, which could otherwise last as long as dot keeps drawing.
  if (reading != Reading::kDone) ::kill(pid, SIGKILL);
  const int status = wait_for(pid);
  switch (reading) {
    case Reading::kTooLong:
      return trouble("Graphviz took more than " + std::to_string(kDrawingSeconds) +
                     " s to draw the graph; write its DOT text (-f dot) instead");
    case Reading::kTooLarge:
      return trouble("Graphviz's picture passed " + std::to_string(kLargestPicture >> 20) +
                     " MiB; write its DOT text (-f dot) instead");
    case Reading::kFailed:
      return trouble(std::string("cannot read Graphviz's picture: ") + std::strerror(errno));
    case Reading::kDone:
      break;
  }
  // End of file says only that dot closed its output; the exit status tells whether the picture is
  // whole.
  if (status < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return trouble("Graphviz's dot program failed to draw the graph");
  return image;
}

}  // namespace stf
