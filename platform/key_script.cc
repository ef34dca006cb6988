/*
 * Turns a text script into a queue of key presses and screen requests. KeyScript::next hands out
 * queued items and, when there are none, reads lines and has parse_key_script_line add to the
 * queue: a "type" line may add many, a comment none. KeyScript::ready lets a caller wait a limited
 * time before asking next, which can block on a pipe.
 */
#include "platform/key_script.h"

#include <poll.h>
#include <strings.h>

#include <cerrno>

#include <cstring>

#include "common/cp932.h"
#include "platform/pc98_keys.h"

namespace {

struct Named {
  const char* name;
  uint16_t code;
};
// The function keys are not listed: key_code_of_name works out their codes.
constexpr Named kNames[] = {
    {"ESC", key::kEsc},       {"TAB", key::kTab},           {"RET", key::kRet},
    {"SPACE", key::kSpace},   {"HOME", key::kHome},         {"HELP", key::kHelp},
    {"UP", key::kUp},         {"DOWN", key::kDown},         {"LEFT", key::kLeft},
    {"RIGHT", key::kRight},   {"ROLLUP", key::kRollUp},     {"ROLLDOWN", key::kRollDown},
    {"INS", key::kIns},       {"DEL", key::kDel},           {"BS", key::kBs},
    {"KP1", key::kKp1},       {"KP2", key::kKp2},           {"KP4", key::kKp4},
    {"KP6", key::kKp6},       {"KP7", key::kKp7},           {"KP8", key::kKp8},
};

// The view has no closing zero, so the lengths are compared first; this also keeps "KP" from
// matching "KP1".
bool equal_nocase(std::string_view a, const char* b) {
  return a.size() == std::strlen(b) && strncasecmp(a.data(), b, a.size()) == 0;
}

// F1..F10 -> 1..10, else 0.
int fkey_number(std::string_view s) {
  if (s.size() < 2 || (s[0] != 'F' && s[0] != 'f')) return 0;
  int n = 0;
  for (char c : s.substr(1)) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
    // Stopping here refuses F11 and keeps a long row of digits from overflowing n. "F0" ends as 0
    // too, which means no function key.
    if (n > 10) return 0;
  }
  return n;
}

// "SHIFT+CTRL" sets two bits. An empty part, as in "+SHIFT" or "SHIFT+", is refused; mods may then
// be partly filled.
bool parse_mods(std::string_view s, uint8_t& mods) {
  mods = 0;
  while (!s.empty()) {
    size_t plus = s.find('+');
    std::string_view m = s.substr(0, plus);
    if (equal_nocase(m, "SHIFT")) mods |= shift::kShift;
    else if (equal_nocase(m, "CAPS")) mods |= shift::kCaps;
    else if (equal_nocase(m, "KANA")) mods |= shift::kKana;
    else if (equal_nocase(m, "GRPH")) mods |= shift::kGrph;
    else if (equal_nocase(m, "CTRL")) mods |= shift::kCtrl;
    else return false;
    if (plus == std::string_view::npos) break;
    s.remove_prefix(plus + 1);
    if (s.empty()) return false;
  }
  return true;
}

// Cuts the word off the front of s, so repeated calls walk along the line; an empty result means
// that no word is left.
std::string_view next_word(std::string_view& s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  size_t n = 0;
  while (n < s.size() && s[n] != ' ' && s[n] != '\t') ++n;
  std::string_view w = s.substr(0, n);
  s.remove_prefix(n);
  return w;
}

}  // namespace

uint16_t key_code_of_name(std::string_view name) {
  for (const Named& k : kNames) {
    if (equal_nocase(name, k.name)) return k.code;
  }
  // Neighbouring function keys lie 0x100 apart: F3 is kF1 + 0x200.
  if (int n = fkey_number(name)) return static_cast<uint16_t>(key::kF1 + (n - 1) * 0x100);
  // Shifted function keys have codes of their own: "key SHIFT+F1" gives kShiftF1 with no
  // modifiers, while "key SHIFT F1" gives kF1 with the shift bit.
  if (name.size() > 6 && equal_nocase(name.substr(0, 6), "SHIFT+")) {
    if (int n = fkey_number(name.substr(6))) {
      return static_cast<uint16_t>(key::kShiftF1 + (n - 1) * 0x100);
    }
  }
  return 0;
}

// Adds to out only after the whole line has passed its checks, so a false leaves the queue as it
// was.
bool parse_key_script_line(std::string_view line, std::deque<ScriptItem>& out, std::string& err) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.empty() || line.front() == '#') return true;
  // Taken before the line is split into words, so that blanks in the text are typed as well: "type
  // a" gives a space and an a.
  if (line.substr(0, 5) == "type ") {
    std::string bytes;
    if (!utf8_to_cp932(line.substr(5), bytes)) {
      err = "type: text with no CP932 form";
      return false;
    }
    // One item for each CP932 byte, so a two-byte character becomes two items.
    for (unsigned char b : bytes) {
      ScriptItem it;
      it.code = key_code_of_byte(b);
      it.shift = (b >= 'A' && b <= 'Z') ? shift::kShift : 0;
      out.push_back(it);
    }
    return true;
  }
  std::string_view rest = line;
  std::string_view verb = next_word(rest);
  if (verb.empty()) return true;  // a line of blanks
  if (verb == "screen") {
    if (!next_word(rest).empty()) {
      err = "screen takes nothing after it";
      return false;
    }
    ScriptItem it;
    it.kind = ScriptItem::kScreen;
    out.push_back(it);
    return true;
  }
  if (verb != "key") {
    err = "unknown item '" + std::string(verb) + "' (key, type or screen)";
    return false;
  }
  std::string_view w1 = next_word(rest);
  std::string_view w2 = next_word(rest);
  // The third call must find nothing: at most two words may follow "key".
  if (w1.empty() || !next_word(rest).empty()) {
    err = "key takes a NAME or MODS NAME";
    return false;
  }
  uint8_t mods = 0;
  std::string_view name = w1;
  if (!w2.empty()) {
    if (!parse_mods(w1, mods)) {
      err = "unknown modifiers '" + std::string(w1) + "'";
      return false;
    }
    name = w2;
  }
  uint16_t code = key_code_of_name(name);
  // 0 stands for an unknown name, so it is never queued as a key.
  if (code == 0) {
    err = "unknown key '" + std::string(name) + "'";
    return false;
  }
  ScriptItem it;
  it.code = code;
  it.shift = mods;
  out.push_back(it);
  return true;
}

KeyScript::~KeyScript() {
  if (f_) std::fclose(f_);
}

bool KeyScript::open(const std::string& path, std::string& err) {
  f_ = std::fopen(path.c_str(), "rb");
  if (!f_) {
    err = "cannot open key script " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool KeyScript::ready(int ms) {
  // With items queued or the file finished, next() answers without reading, so there is nothing to
  // wait for.
  if (!queue_.empty() || !f_) return true;
#ifdef __GLIBC__
  // Bytes already in the stream's buffer are there now.
  if (f_->_IO_read_ptr < f_->_IO_read_end) return true;
#endif
  struct pollfd p = {fileno(f_), POLLIN, 0};
  int n = poll(&p, 1, ms);
  return n != 0;  // bytes, the end, an error: next() tells which
}

KeyScript::Result KeyScript::next(ScriptItem& item, std::string& err) {
  while (queue_.empty()) {
    if (!f_) return kEnd;
    std::string line;
    int c;
    while ((c = std::fgetc(f_)) != EOF && c != '\n') line.push_back(static_cast<char>(c));
    // A last line without a newline is still parsed; the end is reported by the round after it,
    // which reads nothing.
    if (c == EOF && line.empty()) {
      std::fclose(f_);
      // Makes later calls answer kEnd again and keeps the destructor from closing the stream
      // twice.
      f_ = nullptr;
      return kEnd;
    }
    // Blank lines and comments count too, so the number in an error is the line's place in the
    // file.
    ++line_no_;
    std::string why;
    if (!parse_key_script_line(line, queue_, why)) {
      err = "key script line " + std::to_string(line_no_) + ": " + why;
      return kError;
    }
  }
  item = queue_.front();
  queue_.pop_front();
  return kItem;
}
