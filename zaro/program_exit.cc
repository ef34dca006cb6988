/*
 * Raised as an exception, so locals are destroyed while the stack unwinds.
 */
#include "zaro/program_exit.h"

[[noreturn]] void program_exit(int code) { throw ProgramExit{code}; }
