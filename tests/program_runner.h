// Runs the built program as its users meet it: in a directory of its own, with typed
// input on a pipe or a pseudo-terminal, capturing every byte it writes.
#pragma once

#include <string>
#include <vector>

namespace stf::testing {

/// What standard input and output are connected to.
enum class Channel { kPipe, kTerminal };
/// Where standard input comes from, when the channel is a pipe.
enum class Input { kTyped, kDevNull, kDirectory };
/// Where standard output goes, when the channel is a pipe.
enum class Output { kCapture, kDevFull, kClosedPipe };
/// Whether standard error is captured or closed.
enum class ErrorStream { kCapture, kClosed };
/// Who runs the program.
enum class User { kCurrent, kUnprivileged };
/// Which of the two programs runs.
enum class Program { kStf2hex, kStf };
/// Whether the memory in files the program holds open is watched while it runs.
enum class FileMemory { kNotWatched, kWatched };

/// How to start one run.
struct RunPlan {
  std::string directory{};                    ///< working directory of the run
  std::string typed{};                        ///< bytes typed on standard input
  Channel channel = Channel::kPipe;           ///< pipe or pseudo-terminal
  Input input = Input::kTyped;                ///< source of standard input on a pipe
  Output output = Output::kCapture;           ///< target of standard output on a pipe
  ErrorStream error = ErrorStream::kCapture;  ///< standard error captured or closed
  User user = User::kCurrent;                 ///< current user or an unprivileged one
  long address_space_kib = 0;                 ///< a limit on the program's memory, if above 0
  long file_size_limit = 0;                   ///< bytes a file may grow to, if above 0
  Program program = Program::kStf2hex;        ///< the program to run
  FileMemory file_memory = FileMemory::kNotWatched;  ///< on pipes only
  std::vector<std::string> arguments{};              ///< its arguments, after its name
};

/// What one run left behind.
struct RunResult {
  std::string out;       ///< every byte written to standard output
  std::string err;       ///< every byte written to standard error
  int exit_status = -1;  ///< exit status, or -1 when a signal ended it
  int signal = 0;        ///< the signal that ended it, if any
  long peak_kib = 0;     ///< peak resident size of the program, in KiB
  /// When watched: the most memory its open files in memory (memfd, unnamed tmpfs files
  /// outside the run's directory) took at once, in KiB, as sampled every millisecond;
  /// resident size does not show it.
  long peak_file_kib = 0;
};

/// Runs the program once as described.
RunResult run_program(const RunPlan& plan);

/// A fresh empty directory that an unprivileged user may use too.
std::string make_run_directory();

/// Removes a run directory and everything in it.
void remove_run_directory(const std::string& directory);

/// A fresh run directory for one test, removed with everything in it at its end.
struct RunDirectory {
  std::string path = make_run_directory();  ///< the directory
  RunDirectory() = default;
  RunDirectory(const RunDirectory&) = delete;
  RunDirectory& operator=(const RunDirectory&) = delete;
  ~RunDirectory() { remove_run_directory(path); }
};

/// Writes a file in the directory (bytes unchanged).
void write_file(const std::string& directory, const std::string& name, const std::string& bytes);

/// Reads a file's bytes; false when it does not exist.
bool read_file(const std::string& directory, const std::string& name, std::string& bytes);

/// Names of the entries in the directory, sorted.
std::vector<std::string> list_directory(const std::string& directory);

/// Whether this process runs as root (file modes then need an unprivileged run).
bool running_as_root();

}  // namespace stf::testing
