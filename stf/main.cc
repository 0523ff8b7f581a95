/*
 * Passes the arguments on; the result becomes the exit status.
 */
#include "stf/command_line.h"

int main(int argc, char** argv) { return stf::run_command_line(argc, argv); }
