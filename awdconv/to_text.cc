// AJA list file -> AJA text file.
#include <unistd.h>

#include <string>

#include "awdconv/aja_convert.h"
#include "common/aja_record.h"
#include "common/cp932.h"
#include "common/file_io.h"
#include "platform/file_replace.h"
#include "common/list_to_text.h"
#include "common/record_file.h"

bool aja_to_text(const std::string& list_name, const std::string& text_name) {
  int in = open_existing(list_name);
  if (in < 0) {
    cp932_printf("%s  not found", list_name.c_str());
    return false;
  }
  // The output is written beside the old one and takes its name only once
  // whole on the disk: a run that fails or is killed leaves the old one.
  FileReplacement replacement;
  const int out = replacement.begin(text_name) ? replacement.fd() : -1;
  if (out < 0) {
    close(in);
    cp932_printf("%s  creat error", text_name.c_str());
    return false;
  }
  bool ok = true;
  bool keep = true;  // false after a failed read or write: the old output stays
  long long length = file_length(in);
  long records = length < 0 ? 0 : static_cast<long>(length / aja::kRecordSize);
  long tail = length < 0 ? 0 : static_cast<long>(length % aja::kRecordSize);
  if (length < 0) {
    cp932_printf("%s  read error", list_name.c_str());
    keep = false;
    ok = false;
  }
  if (ok) {
    const ListToText r = list_to_text(in, out, records, aja::kRecordSize, aja::kLineMax, aja::record_to_text,
                                      aja::kNoLine);
    switch (r.kind) {
      case ListToText::kDone:
        break;
      case ListToText::kBadRecord:
        // Record numbers are counted from 1, as the operator counts lines.
        cp932_printf("%ld\x8C\x8F\x96\xDA\x82\xC9\x88\xD9\x8F\xED\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7",
                     r.record + 1);  // "%ld件目に異常があります"
        ok = false;
        break;
      case ListToText::kWriteError:
        cp932_printf("%s  write error", text_name.c_str());
        keep = false;
        ok = false;
        break;
      case ListToText::kReadError:
        cp932_printf("%s  read error", list_name.c_str());
        keep = false;
        ok = false;
        break;
    }
  }
  if (ok && tail > 0) {
    cp932_printf("\n%s  \x8D\xC5\x8C\xE3\x82\xCC%ld\xCA\xDE\xB2\xC4\x82\xCD"
                 "1\x8C\x8F\x82\xC9\x96\x9E\x82\xBD\x82\xC8\x82\xA2\x82\xCC\x82\xC5\x95\xCF\x8A\xB7"
                 "\x82\xB5\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\n",
                 list_name.c_str(), tail);  // "\n%s  最後の%ldﾊﾞｲﾄは1件に満たないので変換しませんでした\n"
  }
  close(in);
  // What was converted up to a line or record in error is kept, as it was
  // written; a failed read or write leaves the old output as it was.
  if (!keep) {
    replacement.abandon();
  } else if (!replacement.commit() && ok) {
    cp932_printf("%s  write error", text_name.c_str());
    ok = false;
  }
  return ok;
}
