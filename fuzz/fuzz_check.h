// How a fuzz target reports a broken expectation: a line saying which, then an abort
// that libFuzzer records with the input.
#pragma once

#include <cstdio>
#include <cstdlib>

/// Ends the run as a found fault.
[[noreturn]] inline void fail(const char* what) {
  std::fprintf(stderr, "check failed: %s\n", what);
  std::abort();
}
