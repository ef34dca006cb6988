// The club lookup: the first club record whose call sign equals the Call in
// full (letters without regard to case) is the one taken.
#include "zaro/club_lookup.h"

#include <unistd.h>

#include <bit>
#include <cstdint>
#include <cstring>

#include "common/ascii_fold.h"
#include "common/field.h"
#include "platform/speech.h"
#include "zaro/list_file.h"
#include "zaro/state.h"
#include "zaro/texts.h"

namespace zaro {

namespace {

constexpr size_t kCallWidth = club::kFieldWidth[club::kCall];
static_assert(club::kFieldAt[club::kCall] == 0 && kCallWidth == 9, "the call sign is the first nine bytes");
static_assert(std::endian::native == std::endian::little, "call sign words are read little-endian");

// What a club record's call sign field is compared with: the Call folded to
// capitals, its first eight bytes as one word and the bytes that must match.
struct CallKey {
  size_t n;
  uint64_t word = 0, mask = 0;
  unsigned char ninth = 0;
  unsigned char last = 0;  // the Call's last byte, folded
};

CallKey call_key(const char* call, size_t n) {
  CallKey k{n};
  unsigned char folded[8] = {};
  for (size_t i = 0; i < n && i < 8; ++i) folded[i] = ascii_upper(static_cast<unsigned char>(call[i]));
  std::memcpy(&k.word, folded, 8);
  k.mask = n >= 8 ? ~0ULL : (1ULL << (8 * n)) - 1;  // the first n bytes of a little-endian word
  if (n > 8) k.ninth = ascii_upper(static_cast<unsigned char>(call[8]));
  if (n > 0) k.last = ascii_upper(static_cast<unsigned char>(call[n - 1]));
  return k;
}

// The call sign field equals the Call in full (n bytes, at most the field's
// nine), letters without regard to case. Two bytes turn most records away
// first: the one after the Call's length (a longer call sign is not zero
// there) and the Call's last one; then its first eight bytes are compared as
// one word, and the ninth byte or the field's end.
bool same_call(const unsigned char* rec, const CallKey& k) {
  if (k.n < 9 && rec[k.n] != 0) return false;
  if (k.n > 0 && ascii_upper(rec[k.n - 1]) != k.last) return false;
  uint64_t w;
  std::memcpy(&w, rec, 8);
  if (((ascii_upper8(w) ^ k.word) & k.mask) != 0) return false;
  if (k.n < 8) return rec[k.n] == 0;
  if (k.n == 8) return rec[8] == 0;
  return ascii_upper(rec[8]) == k.ninth;
}

}  // namespace

int club_lookup(FileSystem& files, const Config& cfg, const char* call, unsigned char* rec) {
  int fd = list_open(files, cfg.database1);
  if (fd < 0) {
    speak(text::kNoDatabase);
    return -1;
  }
  size_t n = strnlen(call, kSlotSize);

  // A Call longer than the field equals no record.
  bool fits = n <= kCallWidth;
  CallKey key = call_key(call, fits ? n : 0);
  bool found = list_find<kClubRecordSize>(files, fd, rec, [&](const unsigned char* r) { return fits && same_call(r, key); });
  files.close(fd);
  return found ? 0 : -1;
}

}  // namespace zaro
