/*
 * Runs one of the two built programs as a child process and collects its output, its exit state
 * and its memory peaks. run_program picks pipes or a pseudo-terminal; both roads fork, wire
 * descriptors 0 to 2 in the child and hand over to exec_program, which applies the plan's limits
 * and user before execv. The parent closes its copies of the child's ends, writes the typed bytes,
 * drains both outputs and then reaps the child. The binaries copied for unprivileged runs live in
 * function statics, so later runs in the same process share them.
 */
#include "tests/program_runner.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

namespace stf::testing {
namespace {

constexpr uid_t kNobody = 65534;

// A copy of the program that an unprivileged user can execute wherever the build is,
// removed when the tests end.
struct ReachableCopy {
  std::string dir;
  std::string binary;
  explicit ReachableCopy(const std::string& built) {
    char dir_template[] = "/tmp/stf2hex-bin-XXXXXX";
    // mkdtemp fills in the X's in place, hence the writable array, and makes the directory with
    // mode 0700; the wider mode set next lets another user pass through it.
    dir = ::mkdtemp(dir_template);
    ::chmod(dir.c_str(), 0755);
    binary = dir + "/" + std::filesystem::path(built).filename().string();
    std::filesystem::copy_file(built, binary);
    ::chmod(binary.c_str(), 0755);
  }
  // Runs when the test process exits normally, as the copies are function statics. A forked child
  // leaves by execv or _exit, which skip static destructors, so it does not remove the directory
  // under its parent.
  ~ReachableCopy() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
};

const std::string& built_binary(Program program) {
  static const std::string stf2hex = STF2HEX_BINARY, stf = STF_BINARY;
  return program == Program::kStf ? stf : stf2hex;
}

const std::string& reachable_binary(Program program) {
  // Each copy is made on the first call that asks for its program; a process that asks for stf2hex
  // alone makes no copy of stf.
  static const ReachableCopy stf2hex(built_binary(Program::kStf2hex));
  if (program == Program::kStf2hex) return stf2hex.binary;
  static const ReachableCopy stf(built_binary(Program::kStf));
  return stf.binary;
}

void drop_privileges() {
  if (::geteuid() != 0) return;
  // The user goes last: once setuid has given up root, setgroups and setgid would be refused.
  if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
    ::_exit(126);
}

// Reads both descriptors to their ends (a pseudo-terminal ends with EIO).
void drain(int out_fd, int err_fd, std::string& out, std::string& err) {
  pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* sinks[2] = {&out, &err};
  // A descriptor of -1 marks a stream that is not read; poll passes over negative entries, so the
  // loop runs on the other one alone.
  int open_count = (out_fd >= 0) + (err_fd >= 0);
  char buffer[65536];
  while (open_count > 0) {
    // The 30 seconds are counted afresh for each poll, so they bound a silence, not the whole run.
    int ready = ::poll(fds, 2, 30000);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;  // the program hangs: give up, the comparison will tell
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        // Takes the entry out of later polls and keeps the closing loop at the end from closing
        // the descriptor twice.
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
  for (auto& p : fds)
    if (p.fd >= 0) ::close(p.fd);
}

// A write may take part of the bytes, so the loop goes on from where the last one stopped.
// run_program has SIGPIPE ignored, which turns a pipe without a reader into a failed write here
// instead of the end of the tests.
void write_typed(int fd, const std::string& typed) {
  std::size_t done = 0;
  while (done < typed.size()) {
    ssize_t n = ::write(fd, typed.data() + done, typed.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the program stopped reading
    done += static_cast<std::size_t>(n);
  }
}

[[noreturn]] void exec_program(const RunPlan& plan) {
  // The exit statuses tell which step of the start failed: 125 the directory, 126 the change of
  // user, 127 execv.
  if (::chdir(plan.directory.c_str()) != 0) ::_exit(125);
  if (plan.error == ErrorStream::kClosed) ::close(2);
  const std::string& binary = plan.user == User::kUnprivileged ? reachable_binary(plan.program)
                                                               : built_binary(plan.program);
  if (plan.user == User::kUnprivileged) drop_privileges();
  if (plan.address_space_kib > 0) {
    // Soft and hard limit are the same, so an unprivileged program cannot raise its own; 65536 KiB
    // becomes 67108864 bytes. Limits stay in force across execv.
    const rlim_t bytes = static_cast<rlim_t>(plan.address_space_kib) * 1024;
    const rlimit limit{bytes, bytes};
    ::setrlimit(RLIMIT_AS, &limit);
  }
  if (plan.file_size_limit > 0) {
    // The signal a write past the limit raises keeps its default, ending the process:
    // each program must turn it into a failed write itself, as on a full disk.
    const rlimit limit{static_cast<rlim_t>(plan.file_size_limit),
                       static_cast<rlim_t>(plan.file_size_limit)};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // An ignored signal would stay ignored across execv, so the default is set explicitly.
    std::signal(SIGXFSZ, SIG_DFL);
  }
  std::vector<char*> argv;
  std::string name = plan.program == Program::kStf ? "stf" : "stf2hex";
  argv.push_back(name.data());
  // execv takes pointers to writable characters, so the plan's strings are copied. The copies are
  // not changed after their addresses are taken, which keeps the pointers good.
  std::vector<std::string> arguments = plan.arguments;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  ::execv(binary.c_str(), argv.data());
  ::_exit(127);
}

void finish(pid_t pid, RunResult& result) {
  int status = 0;
  rusage usage{};
  // wait4 reaps the child and gives the resource usage of that child alone, where getrusage would
  // mix in earlier runs.
  while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  result.peak_kib = usage.ru_maxrss;
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
}

// The memory the process's open files in memory take now, in KiB: memfds and unnamed
// tmpfs files, each counted once however many descriptors it has; a file made in the
// run's directory is its output, which may be on tmpfs, and is not counted.
long file_memory_kib(pid_t pid, const std::string& directory) {
  constexpr long kTmpfsMagic = 0x01021994;
  long kib = 0;
  std::set<std::pair<dev_t, ino_t>> counted;
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  std::error_code ignored;
  // With the error code, a process that has already gone gives an empty walk and a total of 0
  // instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator(fds, ignored)) {
    const std::string path = entry.path().string();
    char target[4096];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target - 1);
    if (length <= 0) continue;
    const std::string link(target, static_cast<std::size_t>(length));
    struct statfs where {};
    struct stat file {};
    if (::statfs(path.c_str(), &where) != 0 || ::stat(path.c_str(), &file) != 0) continue;
    const bool memfd = link.rfind("/memfd:", 0) == 0;
    // The slash after the directory keeps a sibling whose name merely starts the same from passing
    // as the run's own.
    const bool unnamed = link.ends_with(" (deleted)") && link.rfind(directory + "/", 0) != 0;
    // The insert comes last, so a file is entered only once it qualifies, and a second descriptor
    // on it adds nothing. st_blocks counts units of 512 bytes: 8 blocks are 4 KiB.
    if ((memfd || (unnamed && static_cast<long>(where.f_type) == kTmpfsMagic)) &&
        counted.insert({file.st_dev, file.st_ino}).second)
      kib += static_cast<long>(file.st_blocks) / 2;
  }
  return kib;
}

// Samples a running process's file memory until stopped, keeping the most seen.
class FileMemoryWatch {
 public:
  FileMemoryWatch(pid_t pid, const RunPlan& plan) {
    if (plan.file_memory == FileMemory::kWatched)
      thread_ = std::thread([this, pid, directory = plan.directory] {
        while (!stop_) {
          peak_ = std::max(peak_.load(), file_memory_kib(pid, directory));
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
      });
  }
  // May be called twice, as the destructor does after an explicit stop: the second call finds
  // nothing to join. The join must come before the members go, since the thread uses them and a
  // joinable std::thread ends the process when destroyed.
  long stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return peak_;
  }
  ~FileMemoryWatch() { (void)stop(); }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<long> peak_{0};
  std::thread thread_;
};

RunResult run_on_pipes(const RunPlan& plan) {
  int in[2], out[2], err[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) throw std::runtime_error("pipe");
  if (plan.output == Output::kClosedPipe) {
    ::close(out[0]);
    // Set before the fork, so neither process holds a reading end and the program's writes find no
    // reader; drain skips the -1.
    out[0] = -1;
  }
  // Makes the copy in the parent. Made first in the child, it would be lost to later runs and stay
  // behind, as that child runs no destructors.
  if (plan.user == User::kUnprivileged) (void)reachable_binary(plan.program);
  pid_t pid = ::fork();
  if (pid == 0) {
    int input = in[0];
    if (plan.input == Input::kDevNull) input = ::open("/dev/null", O_RDONLY);
    if (plan.input == Input::kDirectory) input = ::open(plan.directory.c_str(), O_RDONLY);
    int output = out[1];
    if (plan.output == Output::kDevFull) output = ::open("/dev/full", O_WRONLY);
    ::dup2(input, 0);
    ::dup2(output, 1);
    ::dup2(err[1], 2);
    // The child must not keep the writing end of its own input pipe, or it would not see the end
    // of its input.
    for (int fd = 3; fd < 64; ++fd) ::close(fd);
    exec_program(plan);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  FileMemoryWatch watch(pid, plan);
  write_typed(in[1], plan.typed);
  ::close(in[1]);
  RunResult result;
  drain(out[0], err[0], result.out, result.err);
  // Stopped before finish reaps the child: until then the pid cannot pass to another process, so
  // the samples are of this one.
  result.peak_file_kib = watch.stop();
  finish(pid, result);
  return result;
}

RunResult run_on_terminal(const RunPlan& plan) {
  int master = -1, slave = -1;
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("pty");
  // Capture the program's own bytes: no echo of the typed input, no output processing.
  termios mode{};
  ::tcgetattr(slave, &mode);
  // Set before the fork, so the program starts with these modes. With OPOST on, the terminal would
  // turn "\n" into "\r\n" in the captured bytes.
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL);
  mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  mode.c_cc[VSUSP] = _POSIX_VDISABLE;  // Ctrl-Z is typed data, not a suspend
  ::tcsetattr(slave, TCSANOW, &mode);
  int err[2];
  if (::pipe(err) != 0) throw std::runtime_error("pipe");
  if (plan.user == User::kUnprivileged) (void)reachable_binary(plan.program);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
    ::dup2(slave, 0);
    ::dup2(slave, 1);
    ::dup2(err[1], 2);
    for (int fd = 3; fd < 64; ++fd) ::close(fd);
    exec_program(plan);
  }
  ::close(slave);
  ::close(err[1]);
  // The master stays open after the typing, as the output is read from it too. The end of input
  // therefore has to be typed as well, as Ctrl-D in the line mode left on above.
  write_typed(master, plan.typed);
  RunResult result;
  drain(master, err[0], result.out, result.err);
  finish(pid, result);
  return result;
}

}  // namespace

RunResult run_program(const RunPlan& plan) {
  // Stays in force for the whole test process, and the program inherits it through fork and execv.
  std::signal(SIGPIPE, SIG_IGN);
  return plan.channel == Channel::kTerminal ? run_on_terminal(plan) : run_on_pipes(plan);
}

std::string make_run_directory() {
  char dir_template[] = "/tmp/stf2hex-run-XXXXXX";
  std::string dir = ::mkdtemp(dir_template);
  ::chmod(dir.c_str(), 0777);
  return dir;
}

void remove_run_directory(const std::string& directory) {
  std::error_code ignored;
  std::filesystem::remove_all(directory, ignored);
}

void write_file(const std::string& directory, const std::string& name, const std::string& bytes) {
  std::ofstream file(directory + "/" + name, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool read_file(const std::string& directory, const std::string& name, std::string& bytes) {
  std::ifstream file(directory + "/" + name, std::ios::binary);
  // On failure the caller's bytes are left as they were; an empty file gives true and an empty
  // string.
  if (!file) return false;
  std::ostringstream text;
  text << file.rdbuf();
  bytes = text.str();
  return true;
}

std::vector<std::string> list_directory(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(directory))
    names.push_back(item.path().filename().string());
  // directory_iterator promises no order, so the names are sorted to make comparisons repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

bool running_as_root() { return ::geteuid() == 0; }

}  // namespace stf::testing
