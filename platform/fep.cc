// The input method through fcitx5-remote: no argument prints the state
// (0 not running, 1 off, 2 on), -o switches it on, -c off.
#include "platform/fep.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/run_command.h"
#include "platform/speech.h"

namespace {
int g_kind = 0;          // the method found by fep_start
int g_remembered = -1;   // its state then (2 on)
bool g_warned = false;

void warn_once(const char* msg) {
  if (g_warned) return;
  g_warned = true;
  std::fprintf(stderr, "zaro: %s\n", msg);
}

// fcitx5-remote aborts without a session bus: only ask where one exists.
bool session_bus() {
  const char* a = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (a && *a) return true;
  const char* rt = std::getenv("XDG_RUNTIME_DIR");
  if (!rt || !*rt) return false;
  struct stat st;
  return stat((std::string(rt) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// Whether an fcitx5 of this user already runs (asking must never start one).
bool fcitx5_running() {
  DIR* d = opendir("/proc");
  if (!d) return false;
  bool found = false;
  uid_t me = getuid();
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
    std::string base = std::string("/proc/") + e->d_name;
    struct stat st;
    if (stat(base.c_str(), &st) != 0 || st.st_uid != me) continue;
    FILE* f = std::fopen((base + "/comm").c_str(), "r");
    if (!f) continue;
    char comm[64] = "";
    if (std::fgets(comm, sizeof comm, f)) comm[std::strcspn(comm, "\n")] = 0;
    std::fclose(f);
    if (std::strcmp(comm, "fcitx5") == 0) {
      found = true;
      break;
    }
  }
  closedir(d);
  return found;
}

int remote(const char* arg, std::string* out) {
  std::vector<std::string> argv = {"fcitx5-remote"};
  if (arg) argv.push_back(arg);
  return run_command(argv, nullptr, out, false, 2000);
}

// The method to use now, by ZARO_FEP; 0 none, 1 fcitx5.
int find_method() {
  const char* v = std::getenv("ZARO_FEP");
  std::string want = v && *v ? v : "auto";
  if (want == "none") return 0;
  if (want == "fcitx5") {
    if (session_bus()) return 1;
    warn_once("ZARO_FEP=fcitx5 but there is no session bus: the input method is left alone");
    return 0;
  }
  if (want != "auto") {
    warn_once("ZARO_FEP must be auto, fcitx5 or none: the input method is left alone");
    return 0;
  }
  return session_bus() && fcitx5_running() ? 1 : 0;
}
}  // namespace

int fep_start() {
  g_kind = find_method();
  g_remembered = -1;
  if (g_kind == 1) {
    std::string out;
    if (remote(nullptr, &out) != 0) {
      g_kind = 0;  // no fcitx5-remote, or it failed: nothing to switch
      return 0;
    }
    g_remembered = std::atoi(out.c_str());
    remote("-c", nullptr);
  }
  return g_kind;
}

// Traced only when a method was found and switched: the trace records what
// happened to the input method, not what was asked of a method not there.
void fep_on() {
  if (g_kind != 1) return;
  remote("-o", nullptr);
  trace_fep(true);
}

void fep_off() {
  if (g_kind != 1) return;
  remote("-c", nullptr);
  trace_fep(false);
}

void fep_end() {
  if (g_kind == 1 && g_remembered >= 0) remote(g_remembered == 2 ? "-o" : "-c", nullptr);
  g_kind = 0;
  g_remembered = -1;
}
