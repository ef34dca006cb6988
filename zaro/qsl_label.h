// The QSL label of the current record, to ZARO.TAC or to the printer.
#pragma once
#include "zaro/state.h"
#include <cstdio>
#include <string>

namespace zaro {

// 0 when the label was written, 1 when it was not (the operator hears why:
// "ZARO.RMK not found", " ZARO.TAC  open error", " ZARO.TAC  write error" or
// "printer error"; "作成しました" only after the label was written).
int qsl_label(State& s, bool printer);

// The pieces of a label, open for tests.

// The three free lines of a label, from ZARO.RMK. Values are held whole.
struct RemarksValues {
  std::string remarks, memo, band;
};
// Takes one line of ZARO.RMK (without its line end): the text after its first
// "=" is the remarks line when the line holds REMARKS, else the memo line when
// it holds MEMO, else the band line when the line begins with the whole
// Frq&Mode text frq (letters without regard to case). A line without "=" is
// passed over. A later line of a kind replaces an earlier one.
void remarks_take_line(const std::string& line, const char* frq, RemarksValues* v);
// Reads every line of f; false on a read error.
bool remarks_read(FILE* f, const char* frq, RemarksValues* v);
// Splits Frq&Mode at its first "_", else at its first blank: the frequency
// part before, the mode part after (empty when neither is there). Both parts
// are held whole (each out has room for the whole Frq&Mode text).
void split_frq_mode(const char* frq_mode, char* freq, char* mode);
// The eight label lines of the record in the buffers, each ended by "\n".
std::string label_text(const LogStore& log, const RemarksValues& v);

}  // namespace zaro
