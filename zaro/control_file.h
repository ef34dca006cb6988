// The control file: KEY=value lines that configure one log (g.cfg).
#pragma once

namespace zaro {

// Reads the control file into g.cfg. Ends the program (exit code 1, message
// on standard output) when the file cannot be opened or names no DATA_PATH.
void control_file_read(const char* name);

}  // namespace zaro
