// The message line (row 12) and the field editor's size check. Every message,
// question and typed text passes through here.
#pragma once
#include <cstdint>

#include "platform/spoken_kind.h"

namespace zaro {

// What the message line reads after showing its text: one of these, never
// combined.
enum MessageMode : int { kMessageShow, kMessageField, kMessageLine, kMessageKey };

// How a kMessageField typing ended other than by RET or BS.
constexpr int16_t kTypedF5 = 1, kTypedInterrupt = 2;

// Shows text on row 12 from column 4 (after blanking columns 2-34), places the
// cursor at column 5 + its length, speaks it unless mode is kMessageField, then
// reads as the mode asks:
//   kMessageShow: nothing, answers 0;
//   kMessageField: characters with echo until RET after the first character that
//     the caller put in line; 0 = a text, -1 = empty (its first byte is
//     zero). ESC and other control bytes become part of the text. BS takes
//     back the last character, a double-byte one whole; BS with nothing left
//     ends at once with -1. F5 ends it with kTypedF5 and Ctrl+C with
//     kTypedInterrupt, the text typed so far in line. The caller says what
//     the field holds after RET.
//   kMessageLine: one line; 0 = a line, -1 = empty; the line is said back
//     once RET has ended it;
//   kMessageKey: one character without echo; its code 0-255, -1 for ESC
//     and Ctrl+C.
// Each character typed in a field or a line is said as it is typed, and
// the one BS takes back is said too (speech_echo; not control bytes). `kind`
// is what the typed text is: the line said back on RET, and the text typed
// so far that F9 says, are said as it.
// The typed text of kMessageField and kMessageLine is returned in line (kLineSize
// bytes); the other modes take nullptr.
// Typed texts hold at most 63 bytes: a character beyond that is refused with
// a beep and input goes on. Keys without a character are passed over.
// Without a screen (a switch run) the text is spoken and printed as a line on
// standard output; the answer is then 0 for kMessageShow, else -1.
// `kind` is also what `text` is when it is said (a field's value, speech.h's
// speak_as); the screen shows it as it is.
int16_t message_line(const char* text, int mode, char* line = nullptr, SpokenKind kind = SpokenKind::kText);

// 1 when text has more bytes than field f's size limit, else 0 (0 for a field
// number outside 0-11).
int size_check(int f, const char* text);

// What field f's text is, for its spoken form (kText for a field number
// outside 0-11).
SpokenKind field_spoken_kind(int f);

}  // namespace zaro
