// The control file: KEY=value lines that configure one log (g.cfg).
#pragma once

#include "platform/file.h"
#include "zaro/state.h"

namespace zaro {

enum class ControlFileResult { kRead, kNotFound, kNoDataPath };

// Reads the control file `name` (found as DOS would) into cfg: DATA_PATH
// afresh, each key the file gives, and the defaults of those it leaves empty.
ControlFileResult control_file_load(FileSystem& files, const char* name, Config* cfg);

// The same; ends the program (exit code 1, message on standard output) when
// the file cannot be opened or names no DATA_PATH.
void control_file_read(FileSystem& files, const char* name, Config* cfg);

}  // namespace zaro
