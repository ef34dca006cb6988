// The log as the program uses it: each log store operation on the run's
// records, and what it ran into said and shown. A notice goes to the message
// line in an ordinary run; in a switch run (no screen) it is spoken and
// printed as a line. A failure is spoken, with a line for standard output
// naming the file and the cause, and ends the program with exit code 1.
#pragma once
#include <cstdint>

#include "zaro/log_store.h"
#include "zaro/state.h"

namespace zaro {

// Says and shows st (nothing for kOk); ends the program on kFatal.
void log_report(const LogStatus& st, bool switch_run);

// The store's operations on s.log with their outcome reported (see
// log_store.h); the log is the one DATA_PATH and the control file name
// give, opened through s.files.
void log_open(State& s);
// 0 after a write; -1 for a full log, after its message.
int log_append(State& s);
void log_rewrite_entry(State& s);
void log_rewrite_record(State& s);
void log_sync(State& s);
void log_truncate(State& s, int16_t n);

}  // namespace zaro
