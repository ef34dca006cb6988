// The club lookup: the first club record whose call sign equals the Call in
// full (letters without regard to case) is the one taken.
#include "zaro/club_lookup.h"

#include <unistd.h>

#include <cstring>

#include "common/field.h"
#include "platform/speech.h"
#include "zaro/list_file.h"
#include "zaro/state.h"
#include "zaro/texts.h"

namespace zaro {

namespace {


bool same_call(const unsigned char* rec, const char* call, size_t n) {
  const char* c = reinterpret_cast<const char*>(rec);
  if (field_len(c + club::kFieldAt[club::kCall], club::kFieldWidth[club::kCall]) != n) return false;
  return starts_with_icase(c, n, call, n);
}

}  // namespace

int club_lookup(FileSystem& files, const Config& cfg, const char* call, unsigned char* rec) {
  int fd = list_open(files, cfg.database1);
  if (fd < 0) {
    speak(text::kNoDatabase);
    return -1;
  }
  size_t n = strnlen(call, SLOT_SIZE);

  bool found = list_find<CLUB_SIZE>(files, fd, rec, [&](const unsigned char* r) { return same_call(r, call, n); });
  files.close(fd);
  return found ? 0 : -1;
}

}  // namespace zaro
