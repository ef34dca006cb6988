// The control file: read once at start-up, line by line, each line read whole.
#include "zaro/control_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/cp932.h"
#include "common/dos_path.h"
#include "common/dos_text.h"
#include "common/field.h"
#include "platform/file.h"
#include "platform/file_replace.h"
#include "zaro/state.h"
#include "zaro/texts.h"

namespace zaro {
namespace {

enum Key { kKeyDataPath, kKeyAjapath, kKeyDatabase1, kKeyFreq, kKeyRsnum, kKeyMemo, kKeyAutojump, kKeyKnjqra, kKeyKnjqth, kKeyNone,
           kKeyTimezone, kKeyRigspeak, kKeyRig, kKeyRigtune, kKeyClusterspeak, kKeyClusterbands, kKeyCluster,
           kKeyMycall };

// In the order a line is tried against them: the first name found anywhere in
// the line decides (so MEMO=FREQ CHECK is a FREQ line).
constexpr const char* kKeyNames[] = {"DATA_PATH", "AJAPATH", "DATABASE1", "FREQ", "RSNUM",
                                     "MEMO",      "AUTOJUMP", "KNJQRA",   "KNJQTH"};

Key line_key(const std::string& line) {
  for (int k = 0; k < kKeyNone; ++k) {
    if (line.find(kKeyNames[k]) != std::string::npos) return static_cast<Key>(k);
  }
  // The keys that came later are tried after the nine, so that a line naming
  // one of those still goes to it (MEMO=RIG 100W stays a MEMO line): the
  // station's zone first, then the radio's and the cluster's, of which the
  // one named first in the line decides (CLUSTER=RIGEL:7300 is a CLUSTER
  // line, RIG=CLUSTER:4532 a RIG line), a longer name before one it begins
  // with (RIGSPEAK before RIG, CLUSTERSPEAK before CLUSTER).
  if (line.find("TIMEZONE") != std::string::npos) return kKeyTimezone;
  struct Later {
    const char* name;
    Key key;
  };
  static constexpr Later kLater[] = {{"RIGSPEAK", kKeyRigspeak},         {"RIGTUNE", kKeyRigtune},
                                     {"RIG", kKeyRig},                   {"CLUSTERSPEAK", kKeyClusterspeak},
                                     {"CLUSTERBANDS", kKeyClusterbands}, {"CLUSTER", kKeyCluster},
                                     {"MYCALL", kKeyMycall}};
  Key found = kKeyNone;
  size_t at = std::string::npos;
  for (const Later& l : kLater) {
    size_t p = line.find(l.name);
    if (p < at) {
      at = p;
      found = l.key;
    }
  }
  return found;
}

// A value longer than its field is cut to the field, never inside a character.
template <size_t N>
void put_text(char (&field)[N], const std::string& v) {
  size_t n = cp932_cut(v.data(), v.size(), N - 1);
  std::memcpy(field, v.data(), n);
  std::memset(field + n, 0, N - n);
}

// The value is held whole; RIGSPEAK takes its first character, as the
// other Y/N keys do.
void radio_key(bool rig, const std::string& v, Config* cfg) {
  if (rig) {
    cfg->rig = v.substr(0, std::strlen(v.c_str()));
  } else {
    cfg->rigspeak = v.empty() ? 0 : v[0];
  }
}

// The cluster's keys and RIGTUNE: held whole up to a zero byte; RIGTUNE
// takes its first character.
void later_key(Key k, const std::string& raw, Config* cfg) {
  std::string v = raw.substr(0, std::strlen(raw.c_str()));
  switch (k) {
    case kKeyRigtune: cfg->rigtune = v.empty() ? 0 : v[0]; break;
    case kKeyCluster: cfg->cluster = v; break;
    case kKeyMycall: cfg->mycall = v; break;
    case kKeyClusterspeak: cfg->clusterspeak = v; break;
    case kKeyClusterbands: cfg->clusterbands = v; break;
    default: break;
  }
}

char yes_no(char c, char fallback) { return c == 'Y' || c == 'N' ? c : fallback; }

}  // namespace

ControlFileResult control_file_load(FileSystem& files, const char* name, Config* cfg) {
  cfg->data_path.clear();
  cfg->timezone.clear();
  std::string path = dos_find(name);
  // A FIFO or a device is refused, never waited on: only a file is read.
  FILE* f = file_open_stream(files, path, FileMode::kRead, "rb");
  if (!f) return ControlFileResult::kNotFound;

  std::string line;
  while (dos_read_line(f, line)) {
    if (!line.empty() && line[0] == ';') continue;
    Key k = line_key(line);
    size_t eq = line.find('=');
    // A line that names a key but has no "=" gives no value: passed over.
    if (k == kKeyNone || eq == std::string::npos) continue;
    if (k == kKeyRigspeak || k == kKeyRig) {
      radio_key(k == kKeyRig, line.substr(eq + 1), cfg);
      continue;
    }
    if (k >= kKeyRigtune) {
      later_key(k, line.substr(eq + 1), cfg);
      continue;
    }
    std::string v = line.substr(eq + 1);
    switch (k) {
      case kKeyDataPath: cfg->data_path = v; break;
      case kKeyAjapath: cfg->aja_path = v; break;
      case kKeyDatabase1: cfg->database1 = v; break;
      case kKeyFreq: put_text(cfg->freq, v); break;
      case kKeyRsnum: put_text(cfg->rsnum, v); break;
      case kKeyMemo: put_text(cfg->memo, v); break;
      case kKeyAutojump: cfg->autojump = v.empty() ? 0 : v[0]; break;
      case kKeyKnjqra: cfg->knjqra = v.empty() ? 0 : v[0]; break;
      case kKeyKnjqth: cfg->knjqth = v.empty() ? 0 : v[0]; break;
      case kKeyTimezone: cfg->timezone = v; break;
      default: break;
    }
  }
  std::fclose(f);

  // A zero byte inside a value ends the text there, as it does in the field.
  cfg->data_path.resize(std::strlen(cfg->data_path.c_str()));
  cfg->aja_path.resize(std::strlen(cfg->aja_path.c_str()));
  cfg->database1.resize(std::strlen(cfg->database1.c_str()));
  cfg->timezone.resize(std::strlen(cfg->timezone.c_str()));
  if (cfg->data_path.empty()) return ControlFileResult::kNoDataPath;
  if (cfg->rsnum[0] == 0) put_text(cfg->rsnum, "59");
  if (cfg->memo[0] == 0) put_text(cfg->memo, "*");
  cfg->autojump = yes_no(cfg->autojump, 'Y');
  cfg->knjqra = yes_no(cfg->knjqra, 'N');
  cfg->knjqth = yes_no(cfg->knjqth, 'N');
  cfg->rigspeak = yes_no(cfg->rigspeak, 'N');
  cfg->rigtune = yes_no(cfg->rigtune, 'N');
  return ControlFileResult::kRead;
}

void control_file_say_why(ControlFileResult r, const char* name) {
  switch (r) {
    case ControlFileResult::kRead: return;
    case ControlFileResult::kNotFound:
      cp932_printf("%s", text::kControlFile);
      std::printf("%s  not found\n", name);
      std::fflush(stdout);
      return;
    case ControlFileResult::kNoDataPath:
      cp932_printf("%s\n", text::kNoDataPath);
      return;
  }
}

bool control_file_read(FileSystem& files, const char* name, Config* cfg) {
  ControlFileResult r = control_file_load(files, name, cfg);
  control_file_say_why(r, name);
  return r == ControlFileResult::kRead;
}

const char kControlFileSample[] =
    ";zaro control file: KEY=VALUE, one a line.\r\n"
    ";A line that begins with \";\" is a comment.\r\n"
    ";The folder of the log files, ending in \"/\". The log\r\n"
    ";is named after this file: ZARO.DBC and ZARO.DBL.\r\n"
    "DATA_PATH=./\r\n"
    ";The folder of the AJA lists 1AJA.DBL ... (awdconv).\r\n"
    "AJAPATH=./\r\n"
    ";The club list (made by clubconv).\r\n"
    "DATABASE1=club.dbl\r\n"
    ";The report that Enter puts into hRS and mRS.\r\n"
    "RSNUM=599\r\n"
    ";Y: from Call straight to hRS. N: to Date.\r\n"
    "AUTOJUMP=Y\r\n"
    ";Y: the input method is on for Qra, or for Qth.\r\n"
    "KNJQRA=N\r\n"
    "KNJQTH=N\r\n"
    ";The frequency and mode of every new contact,\r\n"
    ";and the Memo that Enter puts in:\r\n"
    ";FREQ=7.050_CW\r\n"
    ";MEMO=*\r\n"
    ";The station's time zone for ADIF (default: the system's):\r\n"
    ";TIMEZONE=Asia/Tokyo\r\n"
    ";The radio through rigctld; Y says each new frequency:\r\n"
    ";RIG=localhost:4532\r\n"
    ";RIGSPEAK=N\r\n";

bool control_file_create(FileSystem& files, const std::string& name, std::string* err) {
  auto failed = [&](const std::string& what) {
    *err = what + ": " + std::strerror(errno);
    return false;
  };
  if (int there = files.open(dos_find(name), FileMode::kReadAny); there >= 0) {
    files.close(there);
    errno = EEXIST;
    return failed(name);
  }
  // Made whole beside its name, as every file written as a whole: a name
  // planted there (a link, a file) is never written through.
  FileReplacement made(files);
  if (!made.begin(name)) return failed(name);
  if (!files.write_at(made.fd(), 0, kControlFileSample, std::strlen(kControlFileSample))) {
    int saved = errno;
    made.abandon();
    errno = saved;
    return failed(name);
  }
  if (!made.commit()) return failed(name);
  return true;
}

}  // namespace zaro
