// What the fuzz targets share: how one reports a broken expectation (a line saying
// which, then an abort that libFuzzer records with the input), and the lines of a file as
// the text file rules have them, the reference the targets check against.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

/// Ends the run as a found fault.
[[noreturn]] inline void fail(const char* what) {
  std::fprintf(stderr, "check failed: %s\n", what);
  std::abort();
}

/// The file's lines: trailing Ctrl-Z and NUL bytes dropped, LF ending a line, each cut at
/// its first CR.
inline std::vector<std::string> lines_of(std::string data) {
  while (!data.empty() && (data.back() == '\x1a' || data.back() == '\0')) data.pop_back();
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < data.size()) {
    std::size_t end = data.find('\n', start);
    if (end == std::string::npos) end = data.size();
    const std::string line = data.substr(start, end - start);
    lines.push_back(line.substr(0, line.find('\r')));
    start = end + 1;
  }
  return lines;
}
