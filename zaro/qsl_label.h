// The QSL label of the current record, to ZARO.TAC or to the printer.
#pragma once
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/printer.h"
#include "zaro/state.h"

namespace zaro {

// 0 when the label was written, 1 when it was not (the operator hears why:
// "ZARO.RMK not found", " ZARO.TAC  open error", " ZARO.TAC  write error" or
// "printer error"; "作成しました" only after the label was written).
// A label for the printer goes as a job of its own: when the command has not
// ended within kLabelPrinterGraceMs, and the run has its LabelJobs
// (s.run.labels), the job goes on there while keys are answered, and its end
// is said between keys (the answer is then 0); without them it is awaited up
// to its time (kPrinterLimitMs).
int qsl_label(State& s, bool printer);

// How long a label waits for the printer command before the keys are
// answered again: a spooler takes it well within that, so that its answer
// is the answer to the key.
constexpr int kLabelPrinterGraceMs = 1000;

// The labels of an ordinary run still on their way to the printer: while
// any is, a console key hook asks each how it stands, and says its end
// ("作成しました", or "printer error" for a command that failed or ran past
// its time, which is then ended) aside from any key's answer.
class LabelJobs {
 public:
  LabelJobs() = default;
  ~LabelJobs();  // jobs still running are ended
  LabelJobs(const LabelJobs&) = delete;
  LabelJobs& operator=(const LabelJobs&) = delete;

  void add(std::unique_ptr<PrinterJob> job);
  size_t running() const { return jobs_.size(); }
  // Asks every job; says and drops those that ended.
  void check();

 private:
  std::vector<std::unique_ptr<PrinterJob>> jobs_;
  int hooks_ = 0;  // the console's number for the key hooks, 0 while none runs
};

// The pieces of a label, open for tests.

// The three free lines of a label, from ZARO.RMK. Values are held whole.
struct RemarksValues {
  std::string remarks, memo, band;
};
// Takes one line of ZARO.RMK (without its line end): the text after its first
// "=" is the remarks line when the line holds REMARKS, else the memo line when
// it holds MEMO, else the band line when the line begins with the whole
// Frq&Mode text frq (letters without regard to case). A line without "=" is
// passed over. A later line of a kind replaces an earlier one. The value's
// control bytes become blanks.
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
