// AJA text file -> AJA list file.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "awdconv/aja_convert.h"
#include "common/aja_record.h"
#include "common/block_writer.h"
#include "common/cp932.h"
#include "common/dos_text_end.h"
#include "common/file_io.h"
#include "common/text_clean.h"
#include "platform/file_replace.h"

bool aja_to_list(const std::string& text_name, const std::string& list_name) {
  FILE* in = fopen_existing(text_name);
  if (!in) {
    cp932_printf("%s  not found", text_name.c_str());
    return false;
  }
  // The output is written beside the old one and takes its name only once
  // whole on the disk: a run that fails or is killed leaves the old one.
  FileReplacement replacement;
  const int out = replacement.begin(list_name) ? replacement.fd() : -1;
  if (out < 0) {
    std::fclose(in);
    cp932_printf("%s not create", list_name.c_str());
    return false;
  }
  bool ok = true;
  bool keep = true;  // false after a failed read or write: the old output stays
  long record = 0;
  long line_no = 0;
  DosTextReader text(in);
  std::string_view line;
  unsigned char rec[aja::kRecordSize];
  // Whole records only reach the file, even when a write fails part-way.
  BlockWriter list(out);
  auto write_error = [&] {
    cp932_printf("%s  write error", list_name.c_str());
    keep = false;
    ok = false;
  };
  std::string cleaned;
  while (ok && text.next(&line)) {
    ++line_no;
    // A control byte of the text would act where the list's texts are shown
    // or said: it becomes a blank, and the line says so.
    if (text_has_controls(line)) {
      cleaned.assign(line);
      if (size_t n = text_blank_controls(&cleaned, true)) {
        cp932_printf("\n%ld line: %zu control characters replaced by blanks\n", line_no, n);
        line = cleaned;
      }
    }
    if (!aja::line_to_record(line, rec)) {
      // The lines before it are written first, as they would have been one by one.
      if (!list.flush()) {
        write_error();
        break;
      }
      cp932_printf("%ld\x8Ds\x96\xDA\x82\xC9\x88\xD9\x8F\xED\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7",
                   line_no);  // "%ld行目に異常があります"
      ok = false;
    } else if (!list.add(rec, aja::kRecordSize)) {
      write_error();
    } else {
      ++record;
    }
  }
  if (ok && !list.flush()) write_error();
  if (ok && text.error()) {
    cp932_printf("%s  read error", text_name.c_str());
    keep = false;
    ok = false;
  }
  std::fclose(in);
  // What was converted up to a line or record in error is kept, as it was
  // written; a failed read or write leaves the old output as it was.
  if (!keep) {
    replacement.abandon();
  } else if (!replacement.commit() && ok) {
    cp932_printf("%s  write error", list_name.c_str());
    ok = false;
  }
  return ok;
}
