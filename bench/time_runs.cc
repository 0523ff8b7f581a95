// Runs a command several times and prints the median wall time in milliseconds and the
// largest peak resident size in MiB, from the kernel's own accounting of each child.
// Usage: time_runs RUNS INPUT_FILE COMMAND [ARG...]   (INPUT_FILE becomes standard input;
// standard output and standard error go to /dev/null)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: time_runs RUNS INPUT_FILE COMMAND [ARG...]\n");
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  std::vector<double> walls;
  long peak_kib = 0;
  for (int run = 0; run <= runs; ++run) {  // run 0 warms the caches and is not counted
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
      int in = open(argv[2], O_RDONLY);
      int null = open("/dev/null", O_WRONLY);
      if (in < 0 || null < 0) _exit(126);
      dup2(in, 0);
      dup2(null, 1);
      dup2(null, 2);  // what a command reports is not timed on a terminal
      execvp(argv[3], argv + 3);
      _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    auto stop = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "time_runs: %s failed\n", argv[3]);
      return 1;
    }
    if (run == 0) continue;
    walls.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
    peak_kib = std::max(peak_kib, usage.ru_maxrss);
  }
  std::sort(walls.begin(), walls.end());
  std::printf("%.2f %.1f\n", walls[walls.size() / 2], peak_kib / 1024.0);
  return 0;
}
