// The switch runs /e (export the log to an .adi, .adx or .csv file) and /i
// (import one into the log): no screen; what they have to say is printed as
// lines on standard output, the closing summary spoken too. Both end the
// program with exit code 1, as /t and /b do.
#pragma once
#include "zaro/state.h"

namespace zaro {

[[noreturn]] void export_run(State& s, const char* file_name);
[[noreturn]] void import_run(State& s, const char* file_name);

}  // namespace zaro
