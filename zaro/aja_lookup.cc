// The AJA lookup. The list file of the contact's call area is searched from
// its first record on, every time; the first record that passes wins.
#include "zaro/aja_lookup.h"

#include <unistd.h>

#include <cstring>
#include <string>

#include "common/cp932.h"
#include "common/field.h"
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
    speakf("%s not found", name.c_str());
    return kAjaNone;
  }

  int mode = kAjaByName;
  if (f == kFieldQth) {
    mode = cp932_is_lead(static_cast<unsigned char>(text[0])) ? kAjaByName : kAjaByReading;
  } else if (f == kFieldJccg) {
    mode = kAjaByCode;
  }
  size_t n = std::strlen(text);

  // The buffer keeps the record that passed, or else the last one read.
  bool found = list_find_text<kAjaRecordSize>(files, fd, rec, field_of(mode), text, n);
  files.close(fd);
  if (!found) return kAjaNone;
  con_beep();
  return mode;
}

}  // namespace zaro
