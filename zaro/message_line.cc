#include "zaro/message_line.h"

#include <cstring>
#include <string>

#include "common/cp932.h"
#include "common/text_clean.h"
#include "platform/console.h"
#include "platform/pc98_keys.h"
#include "platform/speech.h"
#include "zaro/state.h"

namespace zaro {
namespace {

constexpr int kRow = 12;
constexpr int kTextCol = 4;
constexpr int kMaxText = kLineSize - 1;  // the line buffer's text, without its zero byte
constexpr unsigned char kCharRet = 13, kCharBs = 8, kCharEsc = 27;

// Longest text each field accepts, in bytes, by field number.
constexpr int kSizeLimit[kFieldCount] = {12, 11, 6, 12, 3, 3, 10, 32, 8, 32, 4, 6};

// What each field's text is, by field number: Call, Date, Time, Frq&Mode,
// hRS, mRS, Qra, Qth, JccG, Memo, Qsl, Grid.
constexpr SpokenKind kFieldKind[kFieldCount] = {
    SpokenKind::kCall,   SpokenKind::kDate, SpokenKind::kTime, SpokenKind::kFrqMode,
    SpokenKind::kDigits, SpokenKind::kDigits, SpokenKind::kName, SpokenKind::kName,
    SpokenKind::kDigits, SpokenKind::kName, SpokenKind::kQsl,  SpokenKind::kGrid};

// A character said as it is typed or taken back; control bytes (ESC, which
// a field keeps) are not heard.
void echo_char(const unsigned char* bytes, int w) {
  if (bytes[0] < 0x20 || bytes[0] == 0x7F) return;
  char ch[3] = {static_cast<char>(bytes[0]), w == 2 ? static_cast<char>(bytes[1]) : '\0', '\0'};
  speech_echo(SpokenKind::kText, ch);
}

// The characters of the text typed so far, so that BS removes a double-byte
// character whole and takes back exactly the columns its echo took.
struct Typed {
  char* buf;                   // the text (kLineSize bytes), the caller's
  int n;                       // bytes in the text (the caller's first byte counts)
  int nch;                     // characters
  unsigned char start[kLineSize];  // byte offset of each character
  int col[kLineSize];          // cursor column before each character's echo
};

// Keys that end the typing of a field at once, its text so far kept: F5 (the
// AJA lookup of what is typed) and Ctrl+C (the way out, as ESC elsewhere).
constexpr int kStopF5 = -2, kStopInterrupt = -3;

// The next character byte, or one of the stop keys; other keys without a
// character are passed over.
int next_byte() {
  for (;;) {
    uint16_t k = con_wait_key();
    if (k == key::kF5) return kStopF5;
    unsigned char c = key_char(k);
    if (c == 0x03) return kStopInterrupt;
    if (c != 0) return c;
  }
}

// Reads one character: a lead byte takes its trail byte with it. A byte that
// cannot be a trail is kept back in *pending and read as a character of its own.
// A stop key answers its (negative) code.
int read_char(int* pending, unsigned char out[2]) {
  int c;
  if (*pending >= 0) {
    c = *pending;
    *pending = -1;
  } else {
    c = next_byte();
    if (c < 0) return c;
  }
  out[0] = static_cast<unsigned char>(c);
  if (!cp932_is_lead(out[0])) return 1;
  int t = next_byte();
  if (t < 0) return t;  // the lead byte alone is no character: dropped
  if (cp932_is_trail(static_cast<unsigned char>(t))) {
    out[1] = static_cast<unsigned char>(t);
    return 2;
  }
  *pending = t;
  return 1;
}

void add_char(Typed& t, const unsigned char* bytes, int w) {
  char* buf = t.buf;
  t.start[t.nch] = static_cast<unsigned char>(t.n);
  t.col[t.nch] = con_cursor_col();
  ++t.nch;
  std::memcpy(buf + t.n, bytes, w);
  t.n += w;
  buf[t.n] = 0;
  // A zero byte (the caller's first key had no character) shows nothing.
  if (bytes[0] != 0) con_echo(reinterpret_cast<const char*>(bytes), w);
  echo_char(bytes, w);
}

// Takes the last character back from the text and from the screen, and says it.
void remove_char(Typed& t) {
  --t.nch;
  const unsigned char* removed = reinterpret_cast<const unsigned char*>(t.buf) + t.start[t.nch];
  echo_char(removed, t.n - t.start[t.nch]);
  t.n = t.start[t.nch];
  t.buf[t.n] = 0;
  int from = t.col[t.nch];
  int to = con_cursor_col();
  char blanks[81];
  int w = to - from;
  if (w > 80) w = 80;
  if (w > 0) {
    std::memset(blanks, ' ', w);
    blanks[w] = 0;
    con_show(from, kRow, blanks);
  }
  con_place(from, kRow);
}

// Field input: the caller's first character is in the line buffer; characters
// follow with echo until RET.
int16_t field_input(char* line) {
  Typed t;
  t.buf = line;
  t.n = 0;
  t.nch = 0;
  int pending = -1;
  unsigned char first[2] = {static_cast<unsigned char>(t.buf[0]), 0};
  int w = 1;
  if (cp932_is_lead(first[0])) {
    // The first key gave a lead byte: its trail byte is the next character read.
    int c = next_byte();
    if (c < 0) {
      line[0] = 0;  // a lead byte alone is no text
      return c == kStopF5 ? kTypedF5 : kTypedInterrupt;
    }
    if (cp932_is_trail(static_cast<unsigned char>(c))) {
      first[1] = static_cast<unsigned char>(c);
      w = 2;
    } else {
      pending = c;
    }
  }
  add_char(t, first, w);
  // A first key without a character leaves a zero byte: the text reads as
  // empty however it goes on, and BS has no character of it to take back.
  if (first[0] == 0) t.nch = 0;
  for (;;) {
    unsigned char ch[2];
    w = read_char(&pending, ch);
    if (w < 0) {
      t.buf[t.n] = 0;
      return w == kStopF5 ? kTypedF5 : kTypedInterrupt;
    }
    if (w == 1 && ch[0] == kCharRet) {
      t.buf[t.n] = 0;
      return t.buf[0] == 0 ? -1 : 0;
    }
    if (w == 1 && ch[0] == kCharBs) {
      if (t.nch == 0) {
        t.buf[0] = 0;
        return -1;
      }
      remove_char(t);
      continue;
    }
    if (t.n + w > kMaxText) {  // the line buffer is full: refuse, input goes on
      con_beep();
      continue;
    }
    add_char(t, ch, w);
  }
}

}  // namespace

int16_t message_line(const char* text, int mode, char* line, SpokenKind kind) {
  // A field's text may hold control bytes (a log of an earlier version):
  // shown escaped ("\x07"), never rung or acted on.
  const std::string shown = text_escaped(text);
  if (!con_active()) {
    // No screen (a switch run): a message is spoken and printed as a line.
    speak_as(kind, text);
    cp932_printf("%s\n", shown.c_str());
    return mode == kMessageShow ? 0 : -1;  // nothing can be typed without a screen
  }
  con_cursor_show();
  con_attr(attr::kWhite);
  con_show(2, kRow, "                                 ");  // 33 blanks: columns 2-34
  int col = kTextCol + 1 + static_cast<int>(shown.size());
  con_place(col > 80 ? 80 : col, kRow);
  con_show(kTextCol, kRow, shown.c_str());
  if (mode != kMessageField) speak_as(kind, text);
  switch (mode) {
    case kMessageField: {
      speech_typing(text, line, kind);  // F9: what is typed so far
      struct Done { ~Done() { speech_typing(nullptr, nullptr); } } done;
      return field_input(line);
    }
    case kMessageLine: {
      speech_typing(text, line, kind);
      struct Done { ~Done() { speech_typing(nullptr, nullptr); } } done;
      int n = con_read_line(line, kLineSize);
      if (n <= 0 || line[0] == 0) return -1;
      speech_echo(kind, line);
      return 0;
    }
    case kMessageKey: {
      int c = con_getch();
      return c == kCharEsc || c == 0x03 ? -1 : static_cast<int16_t>(c & 0xFF);
    }
    default:
      return 0;
  }
}

SpokenKind field_spoken_kind(int f) { return f >= 0 && f < kFieldCount ? kFieldKind[f] : SpokenKind::kText; }

int size_check(int f, const char* text) {
  if (f < 0 || f >= kFieldCount) return 0;
  return std::strlen(text) > static_cast<size_t>(kSizeLimit[f]) ? 1 : 0;
}

}  // namespace zaro
