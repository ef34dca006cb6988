// AJA list file -> AJA text file.
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "awdconv/aja_convert.h"
#include "common/aja_record.h"
#include "common/block_writer.h"
#include "common/cp932.h"
#include "common/file_io.h"
#include "common/record_file.h"

bool aja_to_text(const std::string& list_name, const std::string& text_name) {
  int in = open_existing(list_name);
  if (in < 0) {
    cp932_printf("%s  not found", list_name.c_str());
    return false;
  }
  int out = create_empty(text_name);
  if (out < 0) {
    close(in);
    cp932_printf("%s  creat error", text_name.c_str());
    return false;
  }
  bool ok = true;
  long long length = file_length(in);
  long records = length < 0 ? 0 : static_cast<long>(length / aja::kRecordSize);
  long tail = length < 0 ? 0 : static_cast<long>(length % aja::kRecordSize);
  if (length < 0) {
    cp932_printf("%s  read error", list_name.c_str());
    ok = false;
  }
  // Records are read, and lines written, many at a time; whole lines only
  // reach the file, even when a write fails part-way.
  constexpr long kBlock = 1024;  // a block of about 64 KB, used again for each
  std::vector<unsigned char> block(static_cast<size_t>(kBlock) * aja::kRecordSize);
  BlockWriter text(out);
  char line[aja::kLineMax + 2];
  for (long first = 0; ok && first < records; first += kBlock) {
    long want = std::min(kBlock, records - first);
    long got = rec_read_block(in, first, aja::kRecordSize, block.data(), want);
    for (long i = 0; ok && i < got; ++i) {
      const size_t n = aja::record_to_text(block.data() + i * aja::kRecordSize, line);
      if (n == aja::kNoLine) {
        // The lines before it are written first, as they would have been one by one.
        if (!text.flush()) break;
        // Record numbers are counted from 1, as the operator counts lines.
        cp932_printf("%ld\x8C\x8F\x96\xDA\x82\xC9\x88\xD9\x8F\xED\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7",
                     first + i + 1);  // "%ld件目に異常があります"
        ok = false;
      } else {
        line[n] = '\r';
        line[n + 1] = '\n';
        if (!text.add(line, n + 2)) break;
      }
    }
    if (ok && !text.flush()) {
      cp932_printf("%s  write error", text_name.c_str());
      ok = false;
    }
    if (ok && got < want) {
      cp932_printf("%s  read error", list_name.c_str());
      ok = false;
    }
  }
  if (ok && tail > 0) {
    cp932_printf("\n%s  \x8D\xC5\x8C\xE3\x82\xCC%ld\xCA\xDE\xB2\xC4\x82\xCD"
                 "1\x8C\x8F\x82\xC9\x96\x9E\x82\xBD\x82\xC8\x82\xA2\x82\xCC\x82\xC5\x95\xCF\x8A\xB7"
                 "\x82\xB5\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\n",
                 list_name.c_str(), tail);  // "\n%s  最後の%ldﾊﾞｲﾄは1件に満たないので変換しませんでした\n"
  }
  close(in);
  if (close(out) != 0 && ok) {
    cp932_printf("%s  write error", text_name.c_str());
    ok = false;
  }
  return ok;
}
