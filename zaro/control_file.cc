// The control file: read once at start-up, line by line, each line read whole.
#include "zaro/control_file.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "common/cp932.h"
#include "common/dos_path.h"
#include "common/dos_text.h"
#include "common/field.h"
#include "platform/program_exit.h"
#include "zaro/state.h"

namespace zaro {
namespace {

enum Key { K_DATA_PATH, K_AJAPATH, K_DATABASE1, K_FREQ, K_RSNUM, K_MEMO, K_AUTOJUMP, K_KNJQRA, K_KNJQTH, K_NONE,
           K_RIGSPEAK, K_RIG };

// In the order a line is tried against them: the first name found anywhere in
// the line decides (so MEMO=FREQ CHECK is a FREQ line).
constexpr const char* kKeyNames[] = {"DATA_PATH", "AJAPATH", "DATABASE1", "FREQ", "RSNUM",
                                     "MEMO",      "AUTOJUMP", "KNJQRA",   "KNJQTH"};

Key line_key(const std::string& line) {
  for (int k = 0; k < K_NONE; ++k) {
    if (line.find(kKeyNames[k]) != std::string::npos) return static_cast<Key>(k);
  }
  // The radio's keys come after the nine, RIGSPEAK before RIG (MEMO=RIG 100W
  // stays a MEMO line).
  if (line.find("RIGSPEAK") != std::string::npos) return K_RIGSPEAK;
  if (line.find("RIG") != std::string::npos) return K_RIG;
  return K_NONE;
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

char yes_no(char c, char fallback) { return c == 'Y' || c == 'N' ? c : fallback; }

[[noreturn]] void not_found(const char* name) {
  cp932_printf("%s", "\x90\xA7\x8C\xE4\xCC\xA7\xB2\xD9 ");  // "制御ﾌｧｲﾙ "
  std::printf("%s  not found\n", name);
  std::fflush(stdout);
  program_exit(1);
}

}  // namespace

void control_file_read(const char* name) {
  g.cfg.data_path.clear();
  std::string path = dos_find(name);
  FILE* f = std::fopen(path.c_str(), "rb");
  struct stat st;
  if (f && (fstat(fileno(f), &st) != 0 || S_ISDIR(st.st_mode))) {
    std::fclose(f);
    f = nullptr;
  }
  if (!f) not_found(name);

  std::string line;
  while (dos_read_line(f, line)) {
    if (!line.empty() && line[0] == ';') continue;
    Key k = line_key(line);
    size_t eq = line.find('=');
    // A line that names a key but has no "=" gives no value: passed over.
    if (k == K_NONE || eq == std::string::npos) continue;
    if (k == K_RIGSPEAK || k == K_RIG) {
      radio_key(k == K_RIG, line.substr(eq + 1), &g.cfg);
      continue;
    }
    std::string v = line.substr(eq + 1);
    switch (k) {
      case K_DATA_PATH: g.cfg.data_path = v; break;
      case K_AJAPATH: g.cfg.aja_path = v; break;
      case K_DATABASE1: g.cfg.database1 = v; break;
      case K_FREQ: put_text(g.cfg.freq, v); break;
      case K_RSNUM: put_text(g.cfg.rsnum, v); break;
      case K_MEMO: put_text(g.cfg.memo, v); break;
      case K_AUTOJUMP: g.cfg.autojump = v.empty() ? 0 : v[0]; break;
      case K_KNJQRA: g.cfg.knjqra = v.empty() ? 0 : v[0]; break;
      case K_KNJQTH: g.cfg.knjqth = v.empty() ? 0 : v[0]; break;
      case K_NONE: case K_RIGSPEAK: case K_RIG: break;
    }
  }
  std::fclose(f);

  // A zero byte inside a value ends the text there, as it does in the field.
  g.cfg.data_path.resize(std::strlen(g.cfg.data_path.c_str()));
  g.cfg.aja_path.resize(std::strlen(g.cfg.aja_path.c_str()));
  g.cfg.database1.resize(std::strlen(g.cfg.database1.c_str()));
  if (g.cfg.data_path.empty()) {
    // "ﾃﾞｰﾀﾊﾟｽの指定がないか　制御ﾌｧｲﾙではありません。"
    cp932_printf("%s\n",
                 "\xC3\xDE\xB0\xC0\xCA\xDF\xBD\x82\xCC\x8Ew\x92\xE8\x82\xAA\x82\xC8\x82\xA2\x82\xA9\x81@"
                 "\x90\xA7\x8C\xE4\xCC\xA7\xB2\xD9\x82\xC5\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81"
                 "B");
    program_exit(1);
  }
  if (g.cfg.rsnum[0] == 0) put_text(g.cfg.rsnum, "59");
  if (g.cfg.memo[0] == 0) put_text(g.cfg.memo, "*");
  g.cfg.autojump = yes_no(g.cfg.autojump, 'Y');
  g.cfg.knjqra = yes_no(g.cfg.knjqra, 'N');
  g.cfg.knjqth = yes_no(g.cfg.knjqth, 'N');
  g.cfg.rigspeak = yes_no(g.cfg.rigspeak, 'N');
}

}  // namespace zaro
