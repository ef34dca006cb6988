// club.dbl -> club.txt.
#include <unistd.h>

#include <string>

#include "clubconv/club_convert.h"
#include "common/club_record.h"
#include "common/cp932.h"
#include "common/file_io.h"
#include "common/list_to_text.h"
#include "common/record_file.h"

// Turns the fixed-size records of club.dbl into lines of club.txt by handing both descriptors, the
// record size and the per-record converter to list_to_text. The number of records comes from the
// file length alone, before any record is read. A failure prints its message and clears ok, which
// skips the later steps and messages but still lets both files be closed.
int club_to_text() {
  int in = open_existing("club.dbl");
  if (in < 0) {
    cp932_printf("club.dbl not found\n");
    return 1;
  }
  // Created only once the input is open, so a missing club.dbl leaves an existing club.txt as it
  // was.
  int out = create_empty("club.txt");
  if (out < 0) {
    close(in);
    cp932_printf("club.txt create error\n");
    return 1;
  }
  bool ok = true;
  long long length = file_length(in);
  if (length < 0) {
    cp932_printf("club.dbl read error\n");
    ok = false;
  }
  // With 81-byte records, 166 bytes give 2 records and a tail of 4.
  long records = ok ? static_cast<long>(length / club::kRecordSize) : 0;
  long tail = ok ? static_cast<long>(length % club::kRecordSize) : 0;
  if (ok) {
    const ListToText r = list_to_text(in, out, records, club::kRecordSize, club::kLineMax, club::record_to_text,
                                      club::kNoLine);
    switch (r.kind) {
      case ListToText::kDone:
        break;
      case ListToText::kBadRecord:
        cp932_printf("%ld record error\n", r.record + 1);  // counted from 1, like lines
        ok = false;
        break;
      case ListToText::kWriteError:
        cp932_printf("club.txt write error\n");
        ok = false;
        break;
      case ListToText::kReadError:
        cp932_printf("club.dbl read error\n");
        ok = false;
        break;
    }
  }
  close(in);
  // A close can report a write that failed late; after an earlier failure its result adds no
  // second message.
  if (close(out) != 0 && ok) {
    cp932_printf("club.txt write error\n");
    ok = false;
  }
  if (!ok) return 1;
  // A tail is no failure: the notice precedes the count and the exit code stays 0.
  if (tail > 0) {
    cp932_printf("club.dbl  \x8D\xC5\x8C\xE3\x82\xCC%ld\xCA\xDE\xB2\xC4\x82\xCD"
                 "1\x8C\x8F\x82\xC9\x96\x9E\x82\xBD\x82\xC8\x82\xA2\x82\xCC\x82\xC5\x95\xCF\x8A\xB7"
                 "\x82\xB5\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\n",
                 tail);  // "club.dbl  最後の%ldﾊﾞｲﾄは1件に満たないので変換しませんでした\n"
  }
  cp932_printf("%ld \x8C\x8F\x8D\xEC\x90\xAC\n", records);  // "%ld 件作成\n"
  return 0;
}
