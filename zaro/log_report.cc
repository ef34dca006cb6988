#include "zaro/log_report.h"

#include "common/cp932.h"
#include "platform/program_exit.h"
#include "platform/speech.h"
#include "zaro/kept_output.h"
#include "zaro/message_line.h"
#include "zaro/state.h"

namespace zaro {

void log_report(const LogStatus& st) {
  if (st.ok()) return;
  if (st.kind == LogStatus::kFatal) {
    speak(st.spoken);
    stdout_text("zaro: " + st.detail + "\n");
    program_exit(1);
  }
  if (!st.detail.empty()) stdout_text("zaro: " + st.detail + "\n");
  if (g.run.switch_run) {
    speak(st.spoken);
    stdout_text(cp932_to_locale(st.spoken) + "\n");
  } else {
    message_line(st.spoken, ML_MESSAGE);
  }
}

void log_open() { log_report(log_store_open()); }

int log_append() {
  LogStatus st = log_store_append();
  log_report(st);
  return st.ok() ? 0 : -1;
}

void log_rewrite_entry() { log_report(log_store_rewrite_entry()); }
void log_rewrite_record() { log_report(log_store_rewrite_record()); }
void log_sync() { log_report(log_store_sync()); }
void log_truncate(int16_t n) { log_report(log_store_truncate(n)); }

}  // namespace zaro
