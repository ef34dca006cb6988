// Standard output while the screen may be in use: what zaro prints for the
// operator's shell (file names and causes of a failure, a switch run's
// counts) must not land in the middle of the screen.
#pragma once
#include <string>

namespace zaro {

// Text (in the locale's character set) is written at once when no console
// runs; otherwise it is kept and written once the terminal has been restored
// at the end of the run.
void stdout_text(const std::string& text);
// Writes what stdout_text kept (zaro_main does this at the end).
void stdout_flush_kept();

}  // namespace zaro
