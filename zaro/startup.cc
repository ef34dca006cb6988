// The entry of zaro: start-up in a fixed order, the two kinds of run, the
// shutdown, and the one place every end of the program comes back to.
#include "zaro/startup.h"

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include <unistd.h>

#include "common/command_line.h"
#include "common/cp932.h"
#include "platform/console.h"
#include "zaro/program_exit.h"
#include "platform/speech.h"
#include "platform/speech_console.h"
#include "platform/stderr_log.h"
#include "zaro/backup.h"
#include "zaro/cluster.h"
#include "zaro/control_file.h"
#include "zaro/input_mode.h"
#include "zaro/keys.h"
#include "zaro/interchange_run.h"
#include "zaro/kept_output.h"
#include "zaro/log_report.h"
#include "zaro/log_store.h"
#include "zaro/qsl_label.h"
#include "zaro/radio.h"
#include "zaro/state.h"
#include "zaro/texts.h"

namespace zaro {
namespace {

constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The usage text, one line for each form of the command line.
void print_usage() {
  for (const char* line : {text::kUsage, text::kUsageParameters, text::kUsageBackup, text::kUsageRestore,
                           text::kUsageExport, text::kUsageImport}) {
    cp932_printf("%s\n", line);
  }
}

// --help: how the program is run, the ordinary run first, then every
// switch, each on one line.
void print_help() {
  for (const char* line : {text::kHelpRun, text::kHelpBackup, text::kHelpRestore, text::kHelpExport,
                           text::kHelpImport, text::kHelpVersion, text::kHelpHelp}) {
    cp932_printf("%s\n", line);
  }
}

[[noreturn]] void usage() {
  print_usage();
  program_exit(1);
}

// A log that an overwriting restore left unfinished is started on by
// nothing but another restore: it may hold part of the text only.
void refuse_unfinished_restore(const State& s) {
  if (!log_restore_marked(s.cfg.data_path, s.run.control_name)) return;
  speak(text::kRestoreUnfinished);
  stdout_text(cp932_to_locale(text::kRestoreUnfinished) + "\nzaro: a restore of the log from a backup text did not finish; "
              "run zaro /b " + s.run.control_name + " with the backup text again\n");
  program_exit(1);
}

// Backup (/t), restore (/b), export (/e) or import (/i): each ends the
// program itself.
[[noreturn]] void switch_run(State& s, char** argv) {
  s.run.switch_run = true;
  s.run.control_name = argv[2];
  if (!control_file_read(*s.files, argv[2], &s.cfg)) program_exit(1);
  char letter = argv[1][1];
  if (letter != 'b' && letter != 'B') refuse_unfinished_restore(s);
  log_open(s);
  if (letter == 'b' || letter == 'B') backup_restore(s, argv[3]);
  if (letter == 't' || letter == 'T') backup_write(s, argv[3]);
  if (letter == 'e' || letter == 'E') export_run(s, argv[3]);
  if (letter == 'i' || letter == 'I') import_run(s, argv[3]);
  std::printf("switch error\n");
  std::fflush(stdout);
  program_exit(1);
}

enum class Offer { kMade, kDeclined, kNoConsole, kNotMade };

// A control file that is not there is offered at the console: Enter makes it
// from the sample (kept whole, under the name asked for), Esc (or Ctrl+C)
// declines, and so does the end of a key script. Without a terminal nothing is asked. The
// console is left started unless there was none.
Offer offer_control_file(FileSystem& files, const std::string& name) {
  if (!con_can_start() || con_start() != 0) return Offer::kNoConsole;
  speech_attach_console();
  con_attr(attr::kWhite);
  con_clear();
  con_cursor_hide();
  con_showf(4, 10, text::kControlFileMissing, name.c_str());
  con_show(4, 12, text::kControlFileOfferLine);
  for (;;) {
    speak(text::kControlFileOffer);
    speak(text::kControlFileOfferKeys);
    uint16_t k = 0;
    int end_code = 0;
    if (!con_next_key(&k, &end_code) || k == key::kEsc || is_interrupt(k)) return Offer::kDeclined;
    if (k == key::kRet) break;
    con_beep();
  }
  std::string err;
  if (!control_file_create(files, name, &err)) {
    std::fprintf(stderr, "zaro: %s\n", err.c_str());
    return Offer::kNotMade;
  }
  speak(text::kControlFileMade);
  con_clear();
  return Offer::kMade;
}

void ordinary_run(State& s) {
  std::time_t now = std::time(nullptr);
  struct tm t;
  localtime_r(&now, &t);
  make_date_text(&t, s.run.date_text);
  const char* name = s.run.control_name.c_str();
  ControlFileResult read = control_file_load(*s.files, name, &s.cfg);
  bool console_up = false;
  if (read == ControlFileResult::kNotFound) {
    Offer o = offer_control_file(*s.files, s.run.control_name);
    console_up = o != Offer::kNoConsole;
    if (o == Offer::kNotMade) {
      con_end();
      speak(text::kControlFileNotMade);
      stderr_log_echo_at_end();
      program_exit(1);
    }
    if (o == Offer::kMade) read = control_file_load(*s.files, name, &s.cfg);
  }
  if (read != ControlFileResult::kRead) {
    con_end();
    control_file_say_why(read, name);
    speak(text::kControlFileUnreadable);
    program_exit(1);
  }
  refuse_unfinished_restore(s);
  if (!console_up && con_start() != 0) {
    // An end before the screen is ever up is heard too, and printed.
    speak(text::kNoTerminal);
    stderr_log_echo_at_end();
    program_exit(1);
  }
  if (!console_up) speech_attach_console();
  s.log.sync = true;
  log_open(s);
  Radio radio;
  radio_open(&radio, s.cfg, std::getenv("ZARO_RIG"));
  RadioInRun radio_in_run(&radio, &s.run);
  Cluster cluster;
  cluster_open(&cluster, s.cfg, std::getenv("ZARO_CLUSTER"));
  ClusterInRun cluster_in_run(&cluster, &s);
  LabelJobs labels;  // labels still on their way to the printer
  s.run.labels = &labels;
  struct Unset {
    Run* run;
    ~Unset() { run->labels = nullptr; }
  } unset{&s.run};
  speakf(text::kRecordCount, s.log.count);
  speak(text::kInput);
  input_mode(s);

  log_close(s.log);
  speech_set_settings(s.run.speech_p1, s.run.speech_p2);
  con_attr(attr::kWhite);
  con_clear();
  con_cursor_hide();
  con_end();
}

int run(State& s, int argc, char** argv) {
  // At the terminal, standard error goes to the log file from here on.
  bool switches = argc > 1 && argv[1][0] == '/';
  const char* keys = std::getenv("ZARO_KEYS");
  if (!switches && !(keys && *keys) && isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) stderr_log_start();
  speech_start();
  speech_get_settings(&s.run.speech_p1, &s.run.speech_p2);
  if (argc > 1 && argv[1][0] == '/') {
    if (argc != 4) usage();
    switch_run(s, argv);
  }
  if (argc > 1) s.run.control_name = argv[1];
  ordinary_run(s);
  return 0;
}

}  // namespace

void make_date_text(const struct tm* t, char* out) {
  int m = t->tm_mon >= 0 && t->tm_mon < 12 ? t->tm_mon : 0;
  std::snprintf(out, 14, "%s/%02d/%04d", kMonths[m], t->tm_mday % 100, (t->tm_year + 1900) % 10000);
}

int zaro_main(int argc, char** argv, FileSystem& files) {
  std::setlocale(LC_ALL, "");
  // --help, --version and every other argument beginning with "-" are
  // answered before anything is read, started or created.
  if (int code = command_line_answer(argc, argv, "zaro", print_usage, "", print_help); code >= 0) return code;
  // A file size limit makes a write fail (and "ｶｷｺﾐｴﾗｰ" be heard) instead of
  // killing the program silently.
  std::signal(SIGXFSZ, SIG_IGN);
  // The run's records: every concern is handed what it uses of them.
  State s;
  s.files = &files;
  // The end of the keys (a key script run out, the terminal gone) ends the
  // run from wherever it waited, through the one place below.
  con_on_keys_ended(program_exit);
  int code = 1;
  try {
    code = run(s, argc, argv);
  } catch (const ProgramExit& e) {
    code = e.code;
  } catch (const std::exception& e) {
    speak(text::kUnexpectedError);
    con_end();
    std::fprintf(stderr, "zaro: %s\n", e.what());
    code = 1;
  }
  con_end();
  speech_end();
  log_release(s.log);
  stderr_log_end();
  stdout_flush_kept();
  return code;
}

}  // namespace zaro
