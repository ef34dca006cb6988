// club.dbl -> club.txt.
#include <unistd.h>

#include <string>

#include "clubconv/club_convert.h"
#include "common/club_record.h"
#include "common/cp932.h"
#include "common/file_io.h"
#include "platform/file_replace.h"
#include "common/list_to_text.h"
#include "common/record_file.h"

int club_to_text() {
  int in = open_existing("club.dbl");
  if (in < 0) {
    cp932_printf("club.dbl not found\n");
    return 1;
  }
  // The output is written beside the old one and takes its name only once
  // whole on the disk: a run that fails or is killed leaves the old one.
  FileReplacement replacement;
  const int out = replacement.begin("club.txt") ? replacement.fd() : -1;
  if (out < 0) {
    close(in);
    cp932_printf("club.txt create error\n");
    return 1;
  }
  bool ok = true;
  bool keep = true;  // false after a failed read or write: the old output stays
  long long length = file_length(in);
  if (length < 0) {
    cp932_printf("club.dbl read error\n");
    keep = false;
    ok = false;
  }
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
        keep = false;
        ok = false;
        break;
      case ListToText::kReadError:
        cp932_printf("club.dbl read error\n");
        keep = false;
        ok = false;
        break;
    }
  }
  close(in);
  // What was converted up to a line or record in error is kept, as it was
  // written; a failed read or write leaves the old output as it was.
  if (!keep) {
    replacement.abandon();
  } else if (!replacement.commit() && ok) {
    cp932_printf("club.txt write error\n");
    ok = false;
  }
  if (!ok) return 1;
  if (tail > 0) {
    cp932_printf("club.dbl  \x8D\xC5\x8C\xE3\x82\xCC%ld\xCA\xDE\xB2\xC4\x82\xCD"
                 "1\x8C\x8F\x82\xC9\x96\x9E\x82\xBD\x82\xC8\x82\xA2\x82\xCC\x82\xC5\x95\xCF\x8A\xB7"
                 "\x82\xB5\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\n",
                 tail);  // "club.dbl  最後の%ldﾊﾞｲﾄは1件に満たないので変換しませんでした\n"
  }
  cp932_printf("%ld \x8C\x8F\x8D\xEC\x90\xAC\n", records);  // "%ld 件作成\n"
  return 0;
}
