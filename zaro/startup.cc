// The entry of zaro: start-up in a fixed order, the two kinds of run, the
// shutdown, and the one place every end of the program comes back to.
#include "zaro/startup.h"

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "common/cp932.h"
#include "platform/console.h"
#include "platform/program_exit.h"
#include "platform/speech.h"
#include "zaro/backup.h"
#include "zaro/control_file.h"
#include "zaro/input_mode.h"
#include "zaro/log_store.h"
#include "zaro/radio.h"
#include "zaro/state.h"

namespace zaro {
namespace {

constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Written at the end of the run, once the terminal is itself again.
std::string g_kept;

[[noreturn]] void usage() {
  // "usage: a>zaro [/b | /t]  [zaro制御ﾌｧｲﾙ名]  [対象となる ﾃｷｽﾄﾌｧｲﾙ名]"
  cp932_printf("%s\n",
               "usage: a>zaro [/b | /t]  [zaro\x90\xA7\x8C\xE4\xCC\xA7\xB2\xD9\x96\xBC]  "
               "[\x91\xCE\x8F\xDB\x82\xC6\x82\xC8\x82\xE9 \xC3\xB7\xBD\xC4\xCC\xA7\xB2\xD9\x96\xBC]");
  cp932_printf("%s\n", "\n\xCA\xDF\xD7\xD2\xB0\xC0:");  // "\nﾊﾟﾗﾒｰﾀ:"
  // "    /t .. zaroのﾃﾞｰﾀをﾃｷｽﾄﾊﾞｯｸｱｯﾌﾟ"
  cp932_printf("%s\n", "    /t .. zaro\x82\xCC\xC3\xDE\xB0\xC0\x82\xF0\xC3\xB7\xBD\xC4\xCA\xDE\xAF\xB8\xB1\xAF\xCC\xDF");
  // "    /b .. ﾃｷｽﾄﾊﾞｯｸｱｯﾌﾟﾌｧｲﾙから　zaroのﾃﾞｰﾀを作成"
  cp932_printf("%s\n",
               "    /b .. \xC3\xB7\xBD\xC4\xCA\xDE\xAF\xB8\xB1\xAF\xCC\xDF\xCC\xA7\xB2\xD9\x82\xA9\x82\xE7\x81@"
               "zaro\x82\xCC\xC3\xDE\xB0\xC0\x82\xF0\x8D\xEC\x90\xAC");
  program_exit(1);
}

// Backup (/t) or restore (/b): both end the program themselves.
[[noreturn]] void switch_run(char** argv) {
  g.run.switch_run = true;
  g.run.control_name = argv[2];
  control_file_read(argv[2]);
  log_open();
  char letter = argv[1][1];
  if (letter == 'b' || letter == 'B') backup_restore(argv[3]);
  if (letter == 't' || letter == 'T') backup_write(argv[3]);
  std::printf("switch error\n");
  std::fflush(stdout);
  program_exit(1);
}

void ordinary_run() {
  std::time_t now = std::time(nullptr);
  struct tm t;
  localtime_r(&now, &t);
  make_date_text(&t, g.run.date_text);
  control_file_read(g.run.control_name.c_str());
  if (con_start() != 0) program_exit(1);
  g.log.sync = true;
  log_open();
  Radio radio;
  radio_open(&radio, g.cfg, std::getenv("ZARO_RIG"));
  RadioInRun radio_in_run(&radio, &g.run);
  speakf("\xC3\xDE\xB0\xC0 %d \xB9\xDD", g.log.count);  // "ﾃﾞｰﾀ %d ｹﾝ"
  speak("\xB2\xDD\xCC\xDF\xAF\xC4");                    // "ｲﾝﾌﾟｯﾄ"
  input_mode();

  log_close();
  speech_set_settings(g.run.speech_p1, g.run.speech_p2);
  con_attr(attr::WHITE);
  con_clear();
  con_cursor_hide();
  con_end();
}

int run(int argc, char** argv) {
  state_reset();
  speech_start();
  speech_get_settings(&g.run.speech_p1, &g.run.speech_p2);
  if (argc > 1 && argv[1][0] == '/') {
    if (argc != 4) usage();
    switch_run(argv);
  }
  if (argc > 1) g.run.control_name = argv[1];
  ordinary_run();
  return 0;
}

}  // namespace

void make_date_text(const struct tm* t, char* out) {
  int m = t->tm_mon >= 0 && t->tm_mon < 12 ? t->tm_mon : 0;
  std::snprintf(out, 14, "%s/%02d/%04d", kMonths[m], t->tm_mday % 100, (t->tm_year + 1900) % 10000);
}

void stdout_text(const std::string& text) {
  if (con_active()) {
    g_kept += text;
    return;
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void stdout_flush_kept() {
  std::string t;
  t.swap(g_kept);
  if (t.empty()) return;
  std::fwrite(t.data(), 1, t.size(), stdout);
  std::fflush(stdout);
}

int zaro_main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  // A file size limit makes a write fail (and "ｶｷｺﾐｴﾗｰ" be heard) instead of
  // killing the program silently.
  std::signal(SIGXFSZ, SIG_IGN);
  int code = 1;
  try {
    code = run(argc, argv);
  } catch (const ProgramExit& e) {
    code = e.code;
  } catch (const std::exception& e) {
    con_end();
    std::fprintf(stderr, "zaro: %s\n", e.what());
    code = 1;
  }
  con_end();
  speech_end();
  log_release();
  stdout_flush_kept();
  return code;
}

}  // namespace zaro
