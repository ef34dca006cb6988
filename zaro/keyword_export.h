// The keyword search of View mode: counts, or exports to a text file, the
// records whose field f begins with a keyword.
#pragma once
#include <cstdio>

#include "zaro/state.h"

namespace zaro {

// Asks for the export file name (export_file) and the keyword, runs the pass
// and says its result. 0 when the search ran to its end, -1 when nothing was
// done or it failed. Leaves other records in the index entry and record buffers.
int keyword_search(State& s, int f, bool export_file);

// The pass itself, over records 0 .. count - 1 in one sequential read of both
// log files: the number of records whose field f begins with keyword (letters
// without regard to case), each also written to out as an export line when out
// is given. -1 for hRS and mRS (which cannot be searched; the pass stops at the
// first record), -2 when a write to out failed.
int keyword_scan(LogStore& log, int f, const char* keyword, FILE* out);

}  // namespace zaro
