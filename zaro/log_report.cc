/*
 * Passes the LogStatus of each store call on the shared State straight to log_report, so callers
 * handle no status themselves, save for the result of log_append.
 */
#include "zaro/log_report.h"

#include "common/cp932.h"
#include "zaro/program_exit.h"
#include "platform/speech.h"
#include "zaro/kept_output.h"
#include "zaro/message_line.h"

namespace zaro {

void log_report(const LogStatus& st, bool switch_run) {
  if (st.ok()) return;
  if (st.kind == LogStatus::kFatal) {
    speak(st.spoken);
    stdout_text("zaro: " + st.detail + "\n");
    program_exit(1);
  }
  // A full log carries no detail, so only its message appears.
  if (!st.detail.empty()) stdout_text("zaro: " + st.detail + "\n");
  if (switch_run) {
    speak(st.spoken);
    stdout_text(cp932_to_locale(st.spoken) + "\n");
  } else {
    message_line(st.spoken, kMessageShow);
  }
}

void log_open(State& s) {
  log_report(log_store_open(s.log, *s.files, s.cfg.data_path, s.run.control_name), s.run.switch_run);
}

int log_append(State& s) {
  // Numbered from log.count but written at log.current: both must be equal beforehand, and success
  // raises only the count.
  LogStatus st = log_store_append(s.log);
  log_report(st, s.run.switch_run);
  return st.ok() ? 0 : -1;
}

void log_rewrite_entry(State& s) { log_report(log_store_rewrite_entry(s.log), s.run.switch_run); }
void log_rewrite_record(State& s) { log_report(log_store_rewrite_record(s.log), s.run.switch_run); }
void log_sync(State& s) { log_report(log_store_sync(s.log), s.run.switch_run); }
// A negative n cuts to 0.
void log_truncate(State& s, int16_t n) { log_report(log_store_truncate(s.log, n), s.run.switch_run); }

}  // namespace zaro
