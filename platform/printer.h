// The label printer: one run of the command in ZARO_PRINTER (default "lp")
// through /bin/sh -c, with the bytes on its standard input.
#pragma once
#include <cstddef>

// Returns 0 when the command ran and exited with 0; -1 when it could not be
// started or exited otherwise.
int printer_send(const char* bytes, size_t n);
