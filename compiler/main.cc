// The program's entry: it takes no arguments and reads no configuration.
#include <csignal>

#include "compiler/run.h"

int main() {
  // Past a file-size limit a write must fail, and be reported like one on a full disk,
  // instead of ending the process without a word.
  std::signal(SIGXFSZ, SIG_IGN);
  stf::run();
}
