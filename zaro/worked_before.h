// Worked before, by band and mode: once the past-QSO check has found the call
// sign, the Frq&Mode text of the contact being entered is judged against the
// texts of the earlier contacts it found (band from the shared band table;
// "7.050_CW", "7.050CW" and "7.050 CW" all give band and mode).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "zaro/state.h"

namespace zaro {

enum class WorkedVerdict {
  kNotJudged,    // the contact's own text gives no band: nothing more is said
  kNewBand,      // no earlier contact on this band
  kBand,         // worked on this band (the contact's text gives no mode)
  kBandNewMode,  // worked on this band, never in this mode
  kBandMode,     // worked on this band in this mode
};

// Modes are the same when both are in one group of the band table (CW,
// phone, data), or, for a mode the table does not know, the same letters
// without regard to case. An earlier text that gives no band counts for
// neither band nor mode.
WorkedVerdict judge_worked_before(std::string_view now, const std::vector<std::string>& earlier);

// What is said after "ｶｺﾆQSOｶﾞｱﾘﾏｽ"; nullptr for kNotJudged.
const char* worked_before_text(WorkedVerdict v);

// The Frq&Mode texts of the given records, read from the log data file, only
// their field (a record that cannot be read gives an empty text).
std::vector<std::string> frq_texts_of(const LogStore& log, const std::vector<int16_t>& records);

}  // namespace zaro
