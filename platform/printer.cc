#include "platform/printer.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/run_command.h"

int printer_send(const char* bytes, size_t n) {
  const char* cmd = std::getenv("ZARO_PRINTER");
  std::string command = cmd && *cmd ? cmd : "lp";
  std::string data(bytes ? bytes : "", bytes ? n : 0);
  // The command's messages must not reach the screen of a running terminal.
  bool keep_stderr = !isatty(STDERR_FILENO);
  // A printer spooler takes a label at once; a minute covers a slow one.
  int rc = run_command({"/bin/sh", "-c", command}, &data, nullptr, keep_stderr, 60000);
  return rc == 0 ? 0 : -1;
}
