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
  bool read = false;    // false: the text could not be read at all; the log is as it was
  std::string error;    // why not, or the write error that stopped the import
  long records = 0;     // records (or lines) in the text
  long added = 0, confirmed = 0, already = 0, refused = 0;
  long not_fitted = 0;  // new records the full log could not take
  std::vector<std::string> lines;  // one per record refused, changed or confirmed
  size_t pieces = 1;    // the text was read in this many pieces side by side
};

// Two records are the same contact when they have the same call sign (letters
// in any case), the same band, the same mode group where both give one, and
// start within this many seconds of each other.
constexpr long long kMatchSeconds = 30 * 60;

// How a long text is read: in pieces side by side, at most `most` of them
// and each of at least `least_bytes`, by at most `threads` threads (the
// calling one among them) that take them in turn. What is read is the same
// however the text is cut. Many small pieces let matching, which takes them
// in order on the calling thread, begin early and wait little.
struct ImportPieces {
  size_t most = 48;
  size_t least_bytes = size_t{256} << 10;
  size_t threads = default_threads();
  static size_t default_threads();  // up to 8, as the process has processors
};

ImportResult import_text(LogStore& log, std::string_view text, Format format, const StationZone& zone,
                         const ImportPieces& pieces = {});

}  // namespace zaro
