// One State for the tests, benchmarks and fuzz targets that drive the
// program's concerns in-process. No program file can reach it: it is declared
// here only (defined in global_state.cc beside it).
#pragma once

#include "zaro/state.h"

namespace zaro {

extern State g;

// Sets every record to its value at the start of a run, State{} (files
// closed, texts empty, counts 0, past-QSO record number -1). Does not close
// open files.
void state_reset();

}  // namespace zaro
