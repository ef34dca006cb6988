// The common Japanese logger's CSV: CP932, CR LF, no header line, fields
// quoted or not: Call, Date yy/mm/dd, Time HH:MM with J (the station's zone)
// or U (UTC) after it, His, My, Freq (MHz), Mode, Code, GL, QSL (route
// letter, sent mark, received mark), Name, QTH, Remarks1, Remarks2, Flag,
// and in later versions a 16th field.
#pragma once
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "zaro/interchange/contact_map.h"
#include "zaro/interchange/export_text.h"
#include "zaro/interchange/log_records.h"
#include "zaro/interchange/station_time.h"

namespace zaro {

// One record as a line (CR LF included), every field quoted. Memo goes to
// Remarks1; Remarks2 and Flag stay empty. A note where Date or Time do not
// read as such (they go as they are).
void ja_csv_line(const LogTextViews& t, TextOut* out, std::vector<std::string>* notes);

struct CsvRow {
  long line = 0;  // 1 for the file's first line
  std::vector<std::string_view> fields;  // into the text, or into own; the first kMostKept
  size_t count = 0;                      // fields in the row, those not kept too
  static constexpr size_t kMostKept = 32;
  std::deque<std::string> own;           // fields that are not the text's bytes as they stand ("" inside)
  std::string_view text;                 // the whole text split, which the other fields lie in
};
// Splits the whole text into lines of fields (empty lines skipped), each
// row to `each` as it is split (its fields live until `each` returns); how
// many rows.
long ja_csv_split(std::string_view text, const std::function<void(const CsvRow&)>& each);
// One row as a contact, *out one as ImportedContact() makes it. False (with *why) for a row that is not one: not 15
// or 16 fields, no Call, a Date or Time that does not parse; *out may be
// left part made then.
bool ja_csv_to_contact(const CsvRow& row, const StationZone& zone, ImportedContact* out, std::string* why);

}  // namespace zaro
