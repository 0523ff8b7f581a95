// The program's entry: it takes no arguments and reads no configuration.
#include "compiler/run.h"

int main() { stf::run(); }
