// club.txt -> club.dbl.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "clubconv/club_convert.h"
#include "common/block_writer.h"
#include "common/club_record.h"
#include "common/cp932.h"
#include "common/dos_text_end.h"
#include "common/file_io.h"
#include "common/text_clean.h"
#include "platform/file_replace.h"

int club_to_list() {
  FILE* in = fopen_existing("club.txt");
  if (!in) {
    cp932_printf("club.txt not foudn\n");
    return 1;
  }
  // The output is written beside the old one and takes its name only once
  // whole on the disk: a run that fails or is killed leaves the old one.
  FileReplacement replacement;
  const int out = replacement.begin("club.dbl") ? replacement.fd() : -1;
  if (out < 0) {
    std::fclose(in);
    cp932_printf("club.dbl create error\n");
    return 1;
  }
  bool ok = true;
  bool keep = true;  // false after a failed read or write: the old output stays
  long record = 0;
  long line_no = 0;
  DosTextReader text(in);
  std::string_view line;
  unsigned char rec[club::kRecordSize];
  // Whole records only reach the file, even when a write fails part-way.
  BlockWriter list(out);
  auto write_error = [&] {
    cp932_printf("club.dbl write error\n");
    keep = false;
    ok = false;
  };
  // Every line is converted, the last one too when it has no line end.
  std::string cleaned;
  while (ok && text.next(&line)) {
    ++line_no;
    // A control byte of the text would act where the list's texts are shown
    // or said: it becomes a blank, and the line says so.
    if (text_has_controls(line)) {
      cleaned.assign(line);
      if (size_t n = text_blank_controls(&cleaned, true)) {
        cp932_printf("%ld line: %zu control characters replaced by blanks\n", line_no, n);
        line = cleaned;
      }
    }
    if (!club::line_to_record(line, rec)) {
      // The lines before it are written first, as they would have been one by one.
      if (!list.flush()) {
        write_error();
        break;
      }
      cp932_printf("%ld line error\n", line_no);
      ok = false;
    } else if (!list.add(rec, club::kRecordSize)) {
      write_error();
    } else {
      ++record;
    }
  }
  if (ok && !list.flush()) write_error();
  if (ok && text.error()) {
    cp932_printf("club.txt read error\n");
    keep = false;
    ok = false;
  }
  std::fclose(in);
  // What was converted up to a line or record in error is kept, as it was
  // written; a failed read or write leaves the old output as it was.
  if (!keep) {
    replacement.abandon();
  } else if (!replacement.commit() && ok) {
    cp932_printf("club.dbl write error\n");
    ok = false;
  }
  if (!ok) return 1;
  cp932_printf("%ld \x8C\x8F\x93o\x98^\n", record);  // "%ld 件登録\n"
  return 0;
}
