// The area key of the prompt loop: one key read with echo.
//
// From a terminal the key is read in raw mode (no line editing, our own
// echo), and the terminal is set back before the key is given, and on every
// signal that ends or stops the program. A character that the terminal sends
// in its locale's form (UTF-8) is taken as its CP932 byte; keys that cannot
// name an area (control keys, cursor keys and other escape sequences,
// characters without a one-byte CP932 form) are refused with a beep.
//
// When standard input is not a terminal, keys are its bytes, one at a time, so
// that a script drives the loop: printf '12\033' | awdconv /b. Control bytes
// other than ESC (a line feed after the areas, say) are passed over.
#pragma once

constexpr int kAreaKeyEnd = -1;

// Reads the next area key and echoes it on standard output. Returns the key's
// character (a CP932 byte, 0-255), or kAreaKeyEnd for ESC or the end of input.
int area_key_read();
