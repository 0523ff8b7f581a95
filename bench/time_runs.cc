// Runs commands in rounds and prints, per command, the median wall time in milliseconds,
// the largest peak resident size in MiB (the kernel's own accounting of each child), and
// the median over the rounds of its time over the last command's time in the same round,
// then the same two for the processor time (user and system) the kernel counted.
// Commands timed in one round run one right after another, so that a shared machine's
// slow spells fall on all of them alike and the ratios stay steady where the times do not.
// Usage: time_runs RUNS INPUT_FILE COMMAND [ARG...] [:: INPUT_FILE COMMAND [ARG...]]...
// (INPUT_FILE becomes standard input; standard output and standard error go to /dev/null)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Command {
  char* input = nullptr;
  std::vector<char*> argv;  // null-terminated
  std::vector<double> walls;
  std::vector<double> ratios;
  std::vector<double> cpus;        // user and system time of each run
  std::vector<double> cpu_ratios;
  double last_cpu = 0;
  long peak_kib = 0;
};

// One run of the command: its wall time in milliseconds, or a negative number on failure.
double run_once(Command& command) {
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    int in = open(command.input, O_RDONLY);
    int null = open("/dev/null", O_WRONLY);
    if (in < 0 || null < 0) _exit(126);
    dup2(in, 0);
    dup2(null, 1);
    dup2(null, 2);  // what a command reports is not timed on a terminal
    execvp(command.argv[0], command.argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  auto stop = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  command.peak_kib = std::max(command.peak_kib, usage.ru_maxrss);
  const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  command.last_cpu = ms(usage.ru_utime) + ms(usage.ru_stime);
  return std::chrono::duration<double, std::milli>(stop - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: time_runs RUNS INPUT_FILE COMMAND [ARG...] [:: INPUT_FILE COMMAND "
                 "[ARG...]]...\n");
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  std::vector<Command> commands;
  for (int i = 2; i < argc;) {
    Command command;
    command.input = argv[i++];
    while (i < argc && std::strcmp(argv[i], "::") != 0) command.argv.push_back(argv[i++]);
    if (command.argv.empty()) {
      std::fprintf(stderr, "time_runs: a command is missing\n");
      return 2;
    }
    command.argv.push_back(nullptr);
    commands.push_back(std::move(command));
    if (i < argc) ++i;  // the "::"
  }
  for (int round = 0; round <= runs; ++round) {  // round 0 warms the caches and is not counted
    std::vector<double> times;
    for (Command& command : commands) {
      const double wall = run_once(command);
      if (wall < 0) {
        std::fprintf(stderr, "time_runs: %s failed\n", command.argv[0]);
        return 1;
      }
      times.push_back(wall);
    }
    if (round == 0) {
      for (Command& command : commands) command.peak_kib = 0;
      continue;
    }
    for (std::size_t c = 0; c < commands.size(); ++c) {
      commands[c].walls.push_back(times[c]);
      commands[c].ratios.push_back(times[c] / times.back());
      commands[c].cpus.push_back(commands[c].last_cpu);
      commands[c].cpu_ratios.push_back(commands[c].last_cpu / std::max(commands.back().last_cpu, 1e-3));
    }
  }
  for (const Command& command : commands)
    std::printf("%.2f %.1f %.2f %.2f %.2f\n", median(command.walls), command.peak_kib / 1024.0,
                median(command.ratios), median(command.cpus), median(command.cpu_ratios));
  return 0;
}
