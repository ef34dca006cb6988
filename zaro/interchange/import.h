// Import: a whole ADIF, ADX or CSV text read and checked, matched against the
// log, and only then the log changed (records appended, received marks set).
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "zaro/interchange/station_time.h"
#include "zaro/state.h"

namespace zaro {

enum class Format { kUnknown, kAdi, kAdx, kCsv };

// The format a file name's extension names (letter case aside).
Format format_of_name(const std::string& name);
// The format of a text: XML is .adx, ADIF's tags are .adi, lines of commas
// the CSV; where the content says nothing clear, `by_name`.
Format format_of_text(std::string_view text, Format by_name);
const char* format_name(Format f);  // ".adi", ".adx", ".csv"

struct ImportResult {
  bool ok = false;      // false: the text could not be read at all; the log is as it was
  std::string error;    // why not, or the write error that stopped the import
  long records = 0;     // records (or lines) in the text
  long added = 0, confirmed = 0, already = 0, refused = 0;
  long not_fitted = 0;  // new records the full log could not take
  std::vector<std::string> lines;  // one per record refused, changed or confirmed, up to kImportLinesKept
  long lines_left_out = 0;         // lines past those
};

// Two records are the same contact when they have the same call sign (letters
// in any case), the same band, the same mode (mode_group, or its letters for
// a mode the table does not know) where both give one, and start within this
// many seconds of each other.
constexpr long long kMatchSeconds = 30 * 60;

// The largest text an import reads: a full log's own .adx with room to spare.
// A larger one is refused before anything is read, so that an import's memory
// follows the log, not the file.
constexpr size_t kMostImportBytes = size_t{64} << 20;
// The report's lines kept; the rest are counted.
constexpr size_t kImportLinesKept = 10000;

// The text read, its contacts matched against the log's records and against
// those the text added before them, and only then the log changed.
ImportResult import_text(LogStore& log, std::string_view text, Format format, const StationZone& zone);

}  // namespace zaro
