// The AJA lookup. The list file of the contact's call area is searched from
// its first record on, every time; the first record that passes wins.
#include "zaro/aja_lookup.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/cp932.h"
#include "common/field.h"
#include "common/kana_narrow.h"
#include "platform/console.h"
#include "platform/speech.h"
#include "zaro/list_file.h"
#include "zaro/message_line.h"
#include "zaro/state.h"
#include "zaro/texts.h"

namespace zaro {

namespace {

// The area character of a call sign: after its first "/", else asked for
// when it begins with 7, else its third character (0 when it has none).
unsigned char area_of(const char* call) {
  if (const char* slash = std::strchr(call, '/')) return static_cast<unsigned char>(slash[1]);
  if (call[0] == '7') {
    // ESC answers -1; its low byte stands as the area like any other key.
    return static_cast<unsigned char>(message_line(text::kAreaQuestion, kMessageKey) & 0xFF);
  }
  return std::strlen(call) >= 3 ? static_cast<unsigned char>(call[2]) : 0;
}

// Where each way of looking up reads a record.
ListField field_of(int mode) {
  switch (mode) {
    case kAjaByName:
      return {aja::kNameAt, aja::kNameSlot, false};
    case kAjaByReading:
      return {aja::kReadingAt, aja::kReadingSlot, false};
    default:
      return {aja::kCodeAt, aja::kCodeSlot, true};
  }
}

// The offsets of a CP932 text at which a character begins (its end included).
std::vector<bool> char_starts(const char* text, size_t n) {
  std::vector<bool> starts(n + 1, false);
  for (size_t i = 0; i < n;) {
    starts[i] = true;
    i += (cp932_is_lead(static_cast<unsigned char>(text[i])) && i + 1 < n) ? 2 : 1;
  }
  starts[n] = true;
  return starts;
}

// The record whose field, whole, is the longest end of text[0..n) that
// begins a character ("東京都港区" ends with the name "港区"); the first of
// equals wins. True with it in out.
bool find_longest_end(FileSystem& files, int fd, unsigned char* out, ListField field, const char* text, size_t n) {
  const std::vector<bool> starts = char_starts(text, n);
  unsigned char block[kListBlock<kAjaRecordSize> * kAjaRecordSize];
  size_t best = 0;
  for (long first = 0;;) {
    long got = list_read_block<kAjaRecordSize>(files, fd, first, block);
    if (got <= 0) break;
    for (long i = 0; i < got; ++i) {
      const unsigned char* rec = block + i * kAjaRecordSize;
      size_t len = strnlen(reinterpret_cast<const char*>(rec + field.at), field.width);
      if (len == 0 || len <= best || len > n || !starts[n - len]) continue;
      if (std::memcmp(rec + field.at, text + n - len, len) != 0) continue;
      best = len;
      std::memcpy(out, rec, kAjaRecordSize);
    }
    first += got;
  }
  return best > 0;
}

// A text field f holds, searched one way: first as the field of a record
// holds it, then as the end of the text.
bool find_one_way(FileSystem& files, int fd, unsigned char* rec, int mode, std::string_view text) {
  ListField field = field_of(mode);
  if (list_find_text<kAjaRecordSize>(files, fd, rec, field, text.data(), text.size())) return true;
  return mode != kAjaByCode && !text.empty() && find_longest_end(files, fd, rec, field, text.data(), text.size());
}

// The name names no list: said in Japanese, with the area where it is a
// letter or a digit; the run's log (standard error) gets the name.
void say_missing(unsigned char area, const std::string& name) {
  if (area < 0x80 && std::isalnum(area)) {
    speakf(text::kAjaAreaListMissing, area);
  } else {
    speak(text::kAjaListMissing);
  }
  std::fprintf(stderr, "zaro: AJA list %s not found\n", name.c_str());
}

}  // namespace

int aja_lookup(FileSystem& files, const Config& cfg, const char* call, int f, const char* text,
               unsigned char* rec) {
  unsigned char area = area_of(call);
  // "%s%cAJA.DBL": an area character 0 ends the name right after AJAPATH.
  std::string name = cfg.aja_path;
  if (area) {
    name.push_back(static_cast<char>(area));
    name += "AJA.DBL";
  }
  int fd = list_open(files, name);
  if (fd < 0) {
    say_missing(area, name);
    return kAjaNone;
  }

  const std::string_view typed(text);
  auto has_lead = [](std::string_view t) {
    return std::any_of(t.begin(), t.end(), [](char c) { return cp932_is_lead(static_cast<unsigned char>(c)); });
  };
  bool found = false;
  int mode = kAjaByName;
  if (f == kFieldQth) {
    // A reading in any width of katakana or in hiragana is the half-width
    // reading the list holds; a text that begins with any other double-byte
    // character is a name.
    std::string narrowed;
    std::string_view reading = typed;
    if (has_lead(typed)) {
      narrowed = cp932_narrow_kana(typed);
      reading = narrowed;
    }
    if (!has_lead(reading) || !cp932_is_lead(static_cast<unsigned char>(typed[0]))) {
      mode = kAjaByReading;
      found = find_one_way(files, fd, rec, mode, reading);
    }
    // A name may be written in full-width kana too.
    if (!found && cp932_is_lead(static_cast<unsigned char>(typed[0]))) {
      mode = kAjaByName;
      found = find_one_way(files, fd, rec, mode, typed);
    }
  } else {
    mode = f == kFieldJccg ? kAjaByCode : kAjaByName;
    found = find_one_way(files, fd, rec, mode, typed);
  }
  files.close(fd);
  if (!found) return kAjaNone;
  con_beep();
  return mode;
}

}  // namespace zaro
