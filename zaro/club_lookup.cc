// The club lookup: the first club record whose call sign equals the Call in
// full (letters without regard to case) is the one taken.
#include "zaro/club_lookup.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/dos_path.h"
#include "common/field.h"
#include "common/record_file.h"
#include "platform/speech.h"
#include "zaro/state.h"

namespace zaro {

namespace {

const char kNoDatabase[] = "database not found";
constexpr int CALL_W = 9;
constexpr long BLOCK = 64;  // records read at a time, in file order

int open_club_list() {
  if (g.cfg.database1.empty()) return -1;
  int fd = open(dos_find(g.cfg.database1).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return -1;
  }
  return fd;
}

bool same_call(const unsigned char* rec, const char* call, size_t n) {
  const char* c = reinterpret_cast<const char*>(rec);
  if (field_len(c, CALL_W) != n) return false;
  return starts_with_icase(c, n, call, n);
}

}  // namespace

int club_lookup() {
  int fd = open_club_list();
  if (fd < 0) {
    speak(kNoDatabase);
    return -1;
  }
  const char* call = g.log.entry[F_CALL];
  size_t n = strnlen(call, SLOT_SIZE);

  unsigned char block[BLOCK * CLUB_SIZE];
  int answer = -1;
  for (long first = 0; answer < 0;) {
    long got = rec_read_block(fd, first, CLUB_SIZE, block, BLOCK);
    if (got <= 0) break;
    long i = 0;
    while (i < got && !same_call(block + i * CLUB_SIZE, call, n)) ++i;
    if (i < got) answer = 0;
    std::memcpy(g.club, block + (i < got ? i : got - 1) * CLUB_SIZE, CLUB_SIZE);
    first += got;
  }
  close(fd);
  return answer;
}

}  // namespace zaro
