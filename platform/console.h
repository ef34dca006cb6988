// The console kit: the 80 x 25 text screen, the keyboard and the system
// console's character and line reads, as the station log uses them. One
// backend runs at a time: the real terminal, or the headless console of a key
// script (ZARO_KEYS). The program calls the con_* functions; they forward to
// the backend chosen by con_start.
//
// Screen positions are (column, row), both from 1; the screen is 80 x 25. A
// text is CP932 bytes; one byte takes one column, a double-byte character two.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/pc98_keys.h"

// PC-98 text attributes: bit 0 shown, bit 2 reverse, bits 5-7 colour (b, r, g).
namespace attr {
constexpr uint8_t kWhite = 0xE1;          // white, normal
constexpr uint8_t kWhiteReverse = 0xE5;  // white, reverse
constexpr uint8_t kGreenReverse = 0x85;  // green, reverse
}  // namespace attr

// Starts the console: the key script when ZARO_KEYS is set, else the terminal.
// Returns 0, or -1 after a message on standard error when there is neither a
// terminal nor a key script.
int con_start();
// Whether con_start has a console to start: a key script named, or a
// terminal on standard input and output. Says nothing.
bool con_can_start();
// Restores the terminal (cursor, modes, keypad, modifier reports). Safe to
// call more than once and from any way out of the program.
void con_end();
bool con_active();

void con_attr(uint8_t a);
// Shows text from (col, row) in the current attribute, without moving the
// cursor. Stops at the end of the text, at a line feed or at column 80; TAB
// shows as four blanks, BEL beeps, other control bytes show nothing; bytes that
// are not valid CP932 show as a placeholder of the same width; a double-byte
// character that would not fit whole shows as a blank in column 80.
void con_show(int col, int row, const char* text);
void con_showf(int col, int row, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
void con_clear();
void con_cursor_show();
void con_cursor_hide();
void con_place(int col, int row);
int con_cursor_col();
int con_cursor_row();
// One beep (also recorded in the trace).
void con_beep();

// Waits for a key and puts its PC-98 key code in *code; false when no key
// will come any more (the key script ended or was wrong, the terminal went
// away, or no console was started), with the exit code the run should end
// with in *end_code (2 for a key script that ended, 1 otherwise). The
// shift-key state of that key is read with con_shift_state() while it is
// handled.
bool con_next_key(uint16_t* code, int* end_code);
// What the program does when no key will come any more: given the exit code
// of con_next_key, it ends the run and does not return (the program's layer
// sets it to its own way of ending). Not set: the process ends with the code.
using KeysEndedHandler = void (*)(int end_code);
void con_on_keys_ended(KeysEndedHandler handler);
// Waits for a key and returns its PC-98 key code; when no key will come any
// more, the handler of con_on_keys_ended ends the run.
uint16_t con_wait_key();
// The shift-key state (bits of namespace shift) at the moment of the call.
uint8_t con_shift_state();
// The program's work around the wait for a key, given by each part of it that
// needs some (speech, the radio) as its own set. Every set runs, in the order
// added, each function with its set's ctx; any function may be null. The work
// must not wait for a key itself.
struct KeyHooks {
  void (*before_wait)(void* ctx) = nullptr;    // once before each wait for a key
  void (*while_waiting)(void* ctx) = nullptr;  // about every every_ms while no key has come
  void (*on_key)(void* ctx, uint16_t code) = nullptr;  // with each key read, before the program sees it
  // The line editor (con_read_line) took a character in, or BS took one
  // back: its bytes (a double-byte character whole), zero-terminated.
  void (*on_line_char)(void* ctx, const char* ch) = nullptr;
  void* ctx = nullptr;
  int every_ms = 200;
};
// Adds a set for as long as the console runs (con_end drops every set);
// returns its number for con_remove_key_hooks.
int con_add_key_hooks(const KeyHooks& hooks);
// Drops the set numbered n (nothing when it is gone already).
void con_remove_key_hooks(int n);
// Throws away key presses not read yet (the key script discards nothing).
void con_discard_keys();
// The program's own work between keys: while a key is awaited, hook(arg) is
// called once before the wait and then about every `ms` milliseconds until a
// key comes. It must not wait for a key itself. A null hook removes it.
void con_set_idle(void (*hook)(void*), void* arg, int ms);

// Reads one character byte (1-255) without echo; keys without a character are
// passed over. A double-byte character arrives as two calls.
int con_getch();
// Writes the bytes at the cursor and moves the cursor on by their width (the
// echo of typed characters).
void con_echo(const char* bytes, size_t n);

// Reads one line at the cursor with echo and the system's line editing: BS
// removes the last character (a double-byte character whole), ESC clears the
// line, RET ends it, Ctrl+C ends it as an empty line; keys without a
// character are passed over; a character that would take the line past
// size - 1 bytes is refused with a beep. The line is stored zero-terminated
// without its line end. Returns its length.
int con_read_line(char* buf, int size);

// Writes the current screen to the file named by ZARO_SCREEN (if set).
void con_dump_screen();
