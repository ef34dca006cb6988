// The log as the program uses it: each log store operation, and what it ran
// into said and shown. A notice goes to the message line in an ordinary run;
// in a switch run (no screen) it is spoken and printed as a line. A failure
// is spoken, with a line for standard output naming the file and the cause,
// and ends the program with exit code 1.
#pragma once
#include <cstdint>

#include "zaro/log_store.h"

namespace zaro {

// Says and shows st (nothing for kOk); ends the program on kFatal.
void log_report(const LogStatus& st);

// The store's operations with their outcome reported (see log_store.h).
void log_open();
// 0 after a write; -1 for a full log, after its message.
int log_append();
void log_rewrite_entry();
void log_rewrite_record();
void log_sync();
void log_truncate(int16_t n);

}  // namespace zaro
