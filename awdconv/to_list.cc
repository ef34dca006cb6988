// AJA text file -> AJA list file.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "awdconv/aja_convert.h"
#include "common/aja_record.h"
#include "common/cp932.h"
#include "common/dos_text_end.h"
#include "common/file_io.h"
#include "common/record_file.h"

bool aja_to_list(const std::string& text_name, const std::string& list_name) {
  FILE* in = fopen_existing(text_name);
  if (!in) {
    cp932_printf("%s  not found", text_name.c_str());
    return false;
  }
  int out = create_empty(list_name);
  if (out < 0) {
    std::fclose(in);
    cp932_printf("%s not create", list_name.c_str());
    return false;
  }
  bool ok = true;
  long record = 0;
  long line_no = 0;
  std::string line;
  unsigned char rec[aja::kRecordSize];
  while (ok && dos_read_text_line(in, line)) {
    ++line_no;
    if (!aja::line_to_record(line, rec)) {
      cp932_printf("%ld\x8Ds\x96\xDA\x82\xC9\x88\xD9\x8F\xED\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7",
                   line_no);  // "%ld行目に異常があります"
      ok = false;
    } else if (rec_write(out, record, aja::kRecordSize, rec) != 0) {
      // Keep whole records only: a torn one would be read as a place.
      truncate_to(out, static_cast<long long>(record) * aja::kRecordSize);
      cp932_printf("%s  write error", list_name.c_str());
      ok = false;
    } else {
      ++record;
    }
  }
  if (ok && std::ferror(in)) {
    cp932_printf("%s  read error", text_name.c_str());
    ok = false;
  }
  std::fclose(in);
  if (close(out) != 0 && ok) {
    cp932_printf("%s  write error", list_name.c_str());
    ok = false;
  }
  return ok;
}
