// The files a run reads and keeps (the log's two files, the control file, the
// remarks file, the club list and the AJA lists): a backup text, an export or
// a restore text is never one of them. Compared as files (device and inode),
// so that no other name, link or letter case gets round it.
#pragma once
#include <string>

#include "zaro/state.h"

namespace zaro {

// Which of the run's files `name` is ("the log's own file", "the control
// file", ...), or an empty text when it is none of them (or not there).
std::string run_file_named(const State& s, const std::string& name);

}  // namespace zaro
