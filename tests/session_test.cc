// A whole operating session on a fresh log, through the real programs:
// the AJA lists and the club list made with awdconv and clubconv; thirty
// contacts typed in two runs of zaro on two days, with AJA and club lookups,
// stations worked before, a refused text, an all clear and a write refused
// for missing fields; View mode searches, kQsl marks, labels into ZARO.TAC,
// corrections, AJA data, a keyword count and a keyword export; then a backup
// with /t and a restore with /b into a second log, which must hold every
// significant byte of the first.
//
// The key script is made here step by step, and beside it, from the rules
// of the dialogue, what the operator must hear after each key and what each
// record must hold: an operator's model of the program, kept in the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "common/cp932.h"
#include "tests/helpers/live_zaro.h"
#include "tests/helpers/run_process.h"

namespace fs = std::filesystem;

namespace {

// A model operator builds the key script and, with each key, the trace zaro must give and the log
// it must leave; the real programs are then run and compared with that model. Each step method
// appends its key lines first and then the lines heard, so the order of calls in the test is the
// order of the session. start_run() opens a run and run() plays the finished script under a frozen
// clock. The model's log, labels and exports live through both runs, so the second day builds on
// the first, and expect_log() and the backup check read the same records.
const std::string kBin = std::string(ZARO_BINARY_DIR);
using Fields = std::array<std::string, 12>;
// The order is the order of the fields in a record and in the backup text. It indexes the label
// and size tables too, and loops such as kCall to kHrs and kQra to kGrid rely on it.
enum { kCall, kDate, kTime, kFrq, kHrs, kMrs, kQra, kQth, kJccg, kMemo, kQsl, kGrid };

const char* const kInputLabel[12] = {"Call:", "Date:", "Time:", "Frq&Mode:", "hRS:", "mRS:",
                                     "Qra:",  "Qth:",  "JccG:", "ﾒﾓ:",       "Qsl:", "Grid:"};
// Not the same as the Input labels: View mode says "hRs:" and "Jccg:" where Input mode says "hRS:"
// and "JccG:", and the trace is compared exactly.
const char* const kViewLabel[12] = {"Call:", "Date:", "Time:", "Frq&Mode:", "hRs:", "mRS:",
                                    "Qra:",  "Qth:",  "Jccg:", "ﾒﾓ:",       "Qsl:", "Grid:"};
// The longest text each field takes, in CP932 bytes.
const size_t kSizeLimit[12] = {12, 11, 6, 12, 3, 3, 10, 32, 8, 32, 4, 6};

// A text with no CP932 form fails the test but does not stop it.
std::string sj(const std::string& utf8) {
  std::string out;
  EXPECT_TRUE(utf8_to_cp932(utf8, out)) << utf8;
  return out;
}
// Limits are counted in CP932 bytes, not in the UTF-8 of this source: a kanji counts 2 and a
// half-width kana 1, where UTF-8 needs 3 for either.
size_t bytes(const std::string& utf8) { return sj(utf8).size(); }
// True when the text begins with a two-byte CP932 character such as a kanji. Half-width kana lie
// at 0xA1 to 0xDF, between the two ranges, so a reading gives false, as does an empty text;
// lookup() tells names from readings by this.
bool lead_byte(const std::string& utf8) {
  std::string s = sj(utf8);
  unsigned char b = s.empty() ? 0 : static_cast<unsigned char>(s[0]);
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
// Only ASCII letters change, whatever the locale, so the bytes of Japanese UTF-8 text pass through
// untouched.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
std::string upper(std::string s) {
  for (char& c : s) c = upper(c);
  return s;
}
// An empty prefix matches every text.
bool ieq_prefix(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && upper(text.substr(0, prefix.size())) == upper(prefix);
}
// A cleared field holds "*", and that star is also what the log and the backup text keep for it.
bool empty_field(const std::string& t) { return t.empty() || t[0] == '*'; }

// The log store's search: leading "?" stand for any one character each.
bool call_matches(const std::string& call, const std::string& p) {
  size_t k = 0;
  if (p.find('?') != std::string::npos) k = 1 + static_cast<size_t>(std::count(p.begin() + 1, p.end(), '?'));
  std::string rest = call.size() > k ? call.substr(k) : "";
  return ieq_prefix(rest, k < p.size() ? p.substr(k) : "");
}

// The order of the records in a list matters, because lookup() takes the first one that fits.
struct AjaRecord {
  std::string code, name, reading;
};
struct ClubRecord {
  std::string call, code, place, memo;
};

// The lists of the station's folder, as texts for the converters.
const std::map<char, std::vector<AjaRecord>> kAja = {
    {'1',
     {{"100101", "千代田区", "ﾁﾖﾀﾞｸ"},
      {"100110", "目黒区", "ﾒｸﾞﾛｸ"},
      {"100116", "豊島区", "ﾄｼﾏｸ"},
      {"1004", "武蔵野市", "ﾑｻｼﾉｼ"},
      {"110101", "横浜市鶴見区", "ﾖｺﾊﾏｼﾂﾙﾐｸ"},
      {"1101", "横浜市", "ﾖｺﾊﾏｼ"}}},
    {'2', {{"2001", "名古屋市", "ﾅｺﾞﾔｼ"}, {"2002", "豊橋市", "ﾄﾖﾊｼｼ"}}},
};
// One call sign is in lower case while the entry's Call is stored in upper case, so it is found
// only because club() compares without regard to case.
const std::vector<ClubRecord> kClubs = {
    {"JA1YAA", "100116", "東京都豊島区", "JARL"},
    {"jh2xyz", "2001", "愛知県名古屋市", "ﾅｺﾞﾔ ｸﾗﾌﾞ"},
    {"JR1ZZZ", "1004", "東京都武蔵野市", "ABCｸﾗﾌﾞ"},
};
// These three repeat AJAPATH, FREQ and RSNUM of the ZARO.CFG written in the test; a change there
// must be made here too, or the model expects the wrong texts.
const char kAjaPath[] = "aja/";
const char kFreq[] = "7.050_CW";
const char kRsnum[] = "599";
// ZARO.RMK: the remarks line, the memo line, and one band line.
const char kRmk[] = "REMARKS=PSE QSL TNX\r\nMEMO=73\r\n7.050_cw=RIG 100W DP\r\n";

// The operator: types keys and knows what must be heard and stored.
class Operator {
 public:
  std::string keys;                  // the key script
  std::vector<std::string> heard;    // the trace that must come of it
  std::vector<int> heard_at;         // key script line of each trace line
  std::vector<Fields> log;           // the log as it must be
  std::string labels;                // ZARO.TAC as it must be (CP932 bytes)
  std::map<std::string, std::string> exports;  // export files as they must be (UTF-8)

  // Clears what belongs to one run but keeps log, labels and exports, so the second day opens with
  // "ﾃﾞｰﾀ 15 ｹﾝ". The date and time must agree with the clock later given to run(), since store()
  // puts them into each contact.
  void start_run(const std::string& date, const std::string& time, bool new_log) {
    date_ = date;
    time_ = time;
    keys.clear();
    heard.clear();
    heard_at.clear();
    line_no_ = 0;
    remembered_.clear();
    if (new_log) say("新規ﾃﾞｰﾀ作成しました");
    say("ﾃﾞｰﾀ " + std::to_string(log.size()) + " ｹﾝ");
    say("ｲﾝﾌﾟｯﾄ");
    past_qso_ = -1;
    clear_entry();
    cursor_ = kCall;
    announce();
  }

  // ----- Input mode -----
  void note(const std::string& comment) { key_line("# " + comment); }
  // Typing a text into the cursor field, ended with RET.
  void type(const std::string& text) {
    key_line("type " + text);
    echo_each(text);
    key_line("key RET");
    const int f = cursor_;
    store(f, text, false);
    cursor_ = f == kCall ? kHrs : f + 1;  // AUTOJUMP=Y
    bound();
    announce();
  }
  void ret() {
    key_line("key RET");
    store(cursor_, "", true);
    ++cursor_;
    bound();
    announce();
  }
  void move(const std::string& name) {
    key_line("key " + name);
    if (name == "RIGHT") ++cursor_;
    if (name == "LEFT") --cursor_;
    if (name == "UP") cursor_ = kCall;
    if (name == "DOWN") cursor_ = kQra;
    bound();
    announce();
  }
  // F5 (or the A key); area_key answers the area question.
  void aja(const std::string& key = "key F5", const std::string& area_key = "") {
    key_line(key);
    if (empty_field(e_[kCall])) {
      say("ｺｰﾙｻｲﾝｦﾆｭｰﾘｮｸｼﾃｸﾀﾞｻｲ");
    } else if (empty_field(e_[cursor_])) {
      say("ｶｰｿﾙｲﾁﾉﾃﾞｰﾀｦ ﾄｰﾛｸｼﾃｸﾀﾞｻｲ");
    } else {
      const AjaRecord* r = nullptr;
      int answer = lookup(e_[kCall], cursor_, e_[cursor_], area_key, &r);
      if (answer < 0) say("ｶﾞｲﾄｰﾃﾞｰﾀｶﾞｱﾘﾏｾﾝ");
      if (answer == 0 || answer == 1) e_[kJccg] = r->code;
      if (answer == 1 || answer == 2) e_[kQth] = r->name;
      if (answer >= 0) say("ﾄｰﾛｸｼﾏｽ");
      if ((answer == 0 || answer == 1) && !empty_field(e_[kJccg])) say(e_[kJccg]);  // the code it filled
      cursor_ = kQth;
    }
    bound();
    announce();
  }
  void club() {
    key_line("key F6");
    if (empty_field(e_[kCall])) {
      say("ｺｰﾙｻｲﾝｦﾆｭｰﾘｮｸｼﾃｸﾀﾞｻｲ");
    } else {
      auto it = std::find_if(kClubs.begin(), kClubs.end(),
                             [&](const ClubRecord& c) { return upper(c.call) == upper(e_[kCall]); });
      if (it == kClubs.end()) {
        say("ﾐﾂｶﾘﾏｾﾝ");
      } else {
        e_[kQth] = it->place;
        e_[kJccg] = it->code;
        e_[kMemo] = it->memo;
        cursor_ = kMemo;
        say("ok");
      }
    }
    announce();
  }
  void write() {
    key_line("key F10");
    std::string missing;  // the labels of the fields missing
    for (int f = kCall; f <= kHrs; ++f) {
      if (empty_field(e_[f])) missing += (missing.empty() ? "" : " ") + std::string(kInputLabel[f]);
    }
    if (!missing.empty()) {
      say("データが不足です");
      say(missing);
      announce();
      return;
    }
    beep();
    log.push_back(e_);
    say("登録しました");
    cursor_ = kCall;
    clear_entry();
    announce();
  }
  void all_clear() {
    key_line("key TAB");
    say("ｵｰﾙｸﾘｱ");
    cursor_ = kCall;
    past_qso_ = -1;
    clear_entry();
    remembered_.clear();
    announce();
  }
  // ESC; with a contact half typed it asks, and a second ESC ends.
  void end() {
    key_line("key ESC");
    if (std::any_of(e_.begin(), e_.end(), [](const std::string& t) { return !empty_field(t); })) {
      say("ﾃﾞｰﾀｶﾞ ｱﾘﾏｽ ﾓｳｲﾁﾄﾞ ESCﾃﾞ ｼｭｳﾘｮｳ");
      key_line("key ESC");
    }
    say("終了します");
  }
  // One contact, the common way: call sign, then each given text (an empty
  // one: RET for the default), then F10.
  void contact(const std::string& call, const std::string& hrs, const std::string& mrs,
               const std::string& qra = "", const std::string& frq = "") {
    type(call);
    if (!frq.empty()) {
      move("LEFT");
      type(frq);
    }
    hrs.empty() ? ret() : type(hrs);
    mrs.empty() ? ret() : type(mrs);
    if (!qra.empty()) type(qra);
    write();
  }

  // ----- View mode -----
  void view(const std::string& key = "HOME") {
    key_line("key " + key);
    current_ = past_qso_ >= 0 ? past_qso_ : 0;
    say("ﾋﾞｭｰ      ");
    vcursor_ = kCall;
    vannounce();
  }
  void leave(const std::string& key = "HOME") {
    key_line("key " + key);
    say("ｲﾝﾌﾟｯﾄ");
    announce();
  }
  void vmove(const std::string& name) {
    key_line("key " + name);
    const int last = static_cast<int>(log.size()) - 1;
    if (name == "RIGHT") vcursor_ = std::min(vcursor_ + 1, static_cast<int>(kGrid));
    if (name == "LEFT") vcursor_ = std::max(vcursor_ - 1, static_cast<int>(kCall));
    if (name == "UP") vcursor_ = kCall;
    if (name == "DOWN") vcursor_ = kQra;
    if (name == "ROLLUP") {
      if (current_ < last) {
        ++current_;
        vcursor_ = kCall;
      } else {
        beep();  // the last record: it stays
      }
    }
    if (name == "ROLLDOWN") {
      if (current_ > 0) {
        --current_;
        vcursor_ = kCall;
      } else {
        beep();
      }
    }
    vannounce();
  }
  void vto(int field) {
    while (vcursor_ < field) vmove("RIGHT");
    while (vcursor_ > field) vmove("LEFT");
  }
  void find(const std::string& pattern) {
    key_line("type f");
    key_line("type " + pattern);
    key_line("key RET");
    say("検索Call:");
    echo_line(pattern);
    if (!pattern.empty()) {
      int found = search(pattern, 0);
      if (found < 0) {
        say("見つかりません");
      } else {
        current_ = found;
        remembered_ = pattern;
        said_found();
      }
    }
    vannounce();
  }
  void find_next(const std::string& asked = "") {
    key_line("type s");
    bool go = true;
    if (remembered_.empty()) {
      key_line("type " + asked);
      key_line("key RET");
      say("検索call:");
      echo_line(asked);
      if (asked.empty()) go = false;
      remembered_ = asked;
    }
    if (go) {
      int found = search(remembered_, current_ + 1);
      if (found < 0) {
        say("見つかりません");
      } else {
        current_ = found;
        said_found();
      }
    }
    vannounce();
  }
  // F1 (kQsl received) or F2 (label into ZARO.TAC), or their letter keys.
  void qsl(const std::string& key) {
    key_line(key);
    const bool label = key == "key F2" || key == "type w";
    std::string& q = log[current_][kQsl];
    if (q.empty() || q[0] == 'N' || q[0] == 'n') {
      say("ｼﾞｽｲｽﾞ ﾉﾝQSL");
    } else {
      beep();
      q[label ? 2 : 1] = '*';
      if (label) {
        labels += label_text(log[current_]);
        say("作成しました");
      }
    }
    vannounce();
  }
  void correct(const std::string& text) {
    key_line("key SHIFT RET");
    key_line("type " + text);
    key_line("key RET");
    say("新しいデータ :");
    echo_line(text);
    if (!text.empty()) {
      if (bytes(text) > kSizeLimit[vcursor_]) {
        say("サイズが大きすぎます");
      } else {
        log[current_][vcursor_] = text;
        say("修正しました");
      }
    }
    vannounce();
  }
  void vaja() {
    key_line("key F5");
    Fields& r = log[current_];
    if (empty_field(r[vcursor_])) {
      say("ｶｰｿﾙｲﾁﾉﾃﾞｰﾀｦﾄｰﾛｸｼﾃｸﾀﾞｻｲ");
    } else {
      const AjaRecord* a = nullptr;
      int answer = lookup(r[kCall], vcursor_, r[vcursor_], "", &a);
      if (answer < 0) {
        say("ｶﾞｲﾄｰﾃﾞｰﾀﾊﾐﾂｶﾘﾏｾﾝﾃﾞｼﾀ");
      } else {
        if (answer == 1 || answer == 2) r[kQth] = a->name;
        if (answer == 0 || answer == 1) r[kJccg] = a->code;
        say("ﾄｰﾛｸｼﾏｼﾀ");
      }
    }
    vannounce();
  }
  // F6 counts; with a file name, SHIFT+F6 exports.
  void keyword(const std::string& word, const std::string& file = "") {
    key_line(file.empty() ? "key F6" : "key SHIFT+F6");
    if (!file.empty()) {
      key_line("type " + file);
      key_line("key RET");
      say("保存するﾌｧｲﾙ名: ");
      echo_line(file);
    }
    key_line("type " + word);
    key_line("key RET");
    say("検索するｷｰﾜｰﾄﾞ: ");
    echo_line(word);
    int n = 0;
    std::string out;
    for (const Fields& r : log) {
      if (!ieq_prefix(r[vcursor_], word)) continue;
      ++n;
      for (int f = 0; f < 12; ++f) out += (f ? "," : "") + r[f];
      out += "\n";
    }
    if (!file.empty()) exports[file] = out;
    if (n == 0) {
      say("ｶﾞｲﾄｰﾃﾞｰﾀﾜｱﾘﾏｾﾝ");
    } else if (!file.empty()) {
      say("ｶﾞｲﾄｰﾃﾞｰﾀ " + std::to_string(n) + " ｹﾝｶｷｺﾐﾏｼﾀ");
    } else {
      say("ｶﾞｲﾄｰﾃﾞｰﾀﾜ " + std::to_string(n) + " ｹﾝｱﾘﾏｽ");
    }
    vannounce();
  }

  int current() const { return current_; }
  int vcursor() const { return vcursor_; }
  const Fields& entry() const { return e_; }

 private:
  void key_line(const std::string& l) {
    keys += l + "\n";
    ++line_no_;
  }
  void say(const std::string& text) {
    heard.push_back("speak " + text);
    heard_at.push_back(line_no_);
  }
  void beep() {
    heard.push_back("beep");
    heard_at.push_back(line_no_);
  }
  // What is typed, said back: each character as it is typed.
  void echo_each(const std::string& utf8) {
    for (size_t i = 0; i < utf8.size();) {
      size_t n = 1;
      unsigned char b = static_cast<unsigned char>(utf8[i]);
      if (b >= 0xF0) n = 4; else if (b >= 0xE0) n = 3; else if (b >= 0xC0) n = 2;
      heard.push_back("echo " + utf8.substr(i, n));
      heard_at.push_back(line_no_);
      i += n;
    }
  }
  // A line: its characters, then the line once RET has ended it.
  void echo_line(const std::string& utf8) {
    if (utf8.empty()) return;
    echo_each(utf8);
    heard.push_back("echo " + utf8);
    heard_at.push_back(line_no_);
  }
  void clear_entry() { e_.fill("*"); }
  void bound() {
    if (cursor_ < 0) cursor_ = 0;
    if (cursor_ > kGrid) {
      beep();
      cursor_ = kGrid;
    }
  }
  // A search that finds says the call sign and date of the record found.
  void said_found() {
    say(log[current_][kCall]);
    if (!empty_field(log[current_][kDate])) say(log[current_][kDate]);
  }
  void announce() { say(empty_field(e_[cursor_]) ? kInputLabel[cursor_] : e_[cursor_]); }
  void vannounce() {
    const std::string& t = log[current_][vcursor_];
    say(empty_field(t) ? kViewLabel[vcursor_] : t);
  }
  int search(const std::string& pattern, int from) const {
    for (int i = std::max(from, 0); i < static_cast<int>(log.size()); ++i) {
      if (call_matches(log[i][kCall], pattern)) return i;
    }
    return -1;
  }
  // The field store: the new text of field f from a typed text or RET.
  void store(int f, const std::string& typed, bool is_ret) {
    std::string t;
    if (is_ret) {
      t = f == kHrs || f == kMrs ? kRsnum : f == kMemo ? "*" : f == kQsl ? "J--" : "";
    } else {
      t = f == kQsl ? typed.substr(0, 1) + "--" : typed;
    }
    if (bytes(t) > kSizeLimit[f]) {
      say("サイズが大きすぎます");
      return;
    }
    if (t.empty()) t = "*";
    e_[f] = f == kCall ? upper(t) : t;
    // What went into the field is said back, before anything that follows.
    if (!empty_field(e_[f])) {
      heard.push_back("echo " + e_[f]);
      heard_at.push_back(line_no_);
    }
    if (f != kCall || t[0] == '*') return;
    e_[kDate] = date_;
    e_[kTime] = time_;
    e_[kFrq] = kFreq;
    remembered_.clear();
    past_qso_ = -1;
    // Worked before by band and mode: the texts of this run are "MHz_MODE"
    // with MHz on a band of its own (7, 14, 21) and modes CW or SSB.
    auto band_of = [](const std::string& fm) { return fm.substr(0, fm.find('.')); };
    auto mode_of = [](const std::string& fm) { return fm.substr(fm.find('_') + 1); };
    bool band = false, band_mode = false;
    for (int i = 0; i < static_cast<int>(log.size()); ++i) {
      if (!call_matches(log[i][kCall], e_[kCall])) continue;
      past_qso_ = i;
      if (band_of(log[i][kFrq]) != band_of(e_[kFrq])) continue;
      band = true;
      band_mode = band_mode || mode_of(log[i][kFrq]) == mode_of(e_[kFrq]);
    }
    if (past_qso_ < 0) return;
    beep();
    beep();
    say("ｶｺﾆQSOｶﾞｱﾘﾏｽ");
    say(!band ? "ｺﾉﾊﾞﾝﾄﾞﾊ ﾊｼﾞﾒﾃﾃﾞｽ" : band_mode ? "ﾊﾞﾝﾄﾞﾄ ﾓｰﾄﾞﾓ ｵﾅｼﾞﾃﾞｽ" : "ﾊﾞﾝﾄﾞﾊ ｵﾅｼﾞ ﾓｰﾄﾞﾊ ﾊｼﾞﾒﾃﾃﾞｽ");
    remembered_ = e_[kCall];
    for (int g = kQra; g <= kGrid; ++g) e_[g] = log[past_qso_][g];
  }
  // The AJA lookup: the list of the call area, searched from its start.
  int lookup(const std::string& call, int f, const std::string& text, const std::string& area_key,
             const AjaRecord** found) {
    char area;
    size_t slash = call.find('/');
    if (slash != std::string::npos) {
      area = slash + 1 < call.size() ? call[slash + 1] : '\0';
    } else if (call[0] == '7') {
      say("ｴﾘｱﾅﾝﾊﾞｰ?");
      key_line("type " + area_key);
      area = area_key[0];
    } else {
      area = call.size() > 2 ? call[2] : '\0';
    }
    auto list = kAja.find(area);
    if (list == kAja.end()) {
      say(std::string(1, area) + "ｴﾘｱﾉ AJAﾌｧｲﾙｶﾞ ｱﾘﾏｾﾝ");  // the operator's areas are digits
      return -1;
    }
    const int mode = f == kQth ? (lead_byte(text) ? 0 : 1) : f == kJccg ? 2 : 0;
    for (const AjaRecord& r : list->second) {
      bool hit = mode == 0 ? sj(r.name).find(sj(text)) != std::string::npos
                 : mode == 1 ? sj(r.reading).find(sj(text)) != std::string::npos
                             : r.code == text;
      if (hit) {
        beep();
        *found = &r;
        return mode;
      }
    }
    return -1;
  }
  // The kQsl label of a record, as it goes into ZARO.TAC (CR LF line ends).
  static std::string label_text(const Fields& r) {
    const std::string& fm = r[kFrq];
    size_t cut = fm.find('_');
    if (cut == std::string::npos) cut = fm.find(' ');
    std::string frq = fm.substr(0, cut), mode = cut == std::string::npos ? "" : fm.substr(cut + 1);
    // ZARO.RMK line by line: remarks, memo, or the band line of this Frq&Mode.
    std::string remarks, memo, band;
    std::istringstream rmk(kRmk);
    for (std::string line; std::getline(rmk, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::string value = line.substr(line.find('=') + 1);
      if (line.find("REMARKS") != std::string::npos) {
        remarks = value;
      } else if (line.find("MEMO") != std::string::npos) {
        memo = value;
      } else if (ieq_prefix(line, fm)) {
        band = value;
      }
    }
    std::string l = " TO RADIO: " + r[kCall] + "  (CONFIRMING OUR QSO)\r\n" + "DATE/TIME: " + r[kDate] + " " +
                    r[kTime] + "_JST\r\n" + "     2WAY: " + frq + "MHz " + mode + "  RS: " + r[kHrs] + "\r\n" +
                    band + "\r\n" + remarks + "\r\n" + memo + "\r\n\r\n\r\n";
    return sj(l);
  }

  std::string date_, time_;
  Fields e_;
  int cursor_ = kCall;
  // The last contact found for the entry's call sign, or -1; it survives write() and decides where
  // view() opens.
  int past_qso_ = -1;
  std::string remembered_;
  int current_ = 0;
  int vcursor_ = kCall;
  int line_no_ = 0;
};

class Session : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = make_temp_dir("session");
    env_ = program_env();
  }
  void TearDown() override {
    if (!HasFailure()) {
      fs::remove_all(dir_);
    } else {
      std::cerr << "session files kept in " << dir_ << "\n";
    }
  }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  // One ordinary run of zaro with the operator's key script, under a frozen
  // clock; the trace must be exactly what the operator was to hear.
  void run(Operator& op, const std::string& clock, const std::string& name) {
    write_file(path(name + ".keys"), op.keys);
    write_file(path(name + ".trace"), "");
    auto env = env_;
    env["ZARO_KEYS"] = path(name + ".keys");
    env["ZARO_TRACE"] = path(name + ".trace");
    ProcessResult r = run_process(with_frozen_clock(clock, {kBin + "/zaro", "ZARO.CFG"}), env, dir_, "");
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    std::vector<std::string> got = lines_of(without_voice_lines(read_file(path(name + ".trace"))));
    size_t i = 0;
    while (i < got.size() && i < op.heard.size() && got[i] == op.heard[i]) ++i;
    if (i < got.size() || i < op.heard.size()) {
      std::ostringstream m;
      m << name << ": the trace departs at line " << i + 1;
      if (i < op.heard.size()) m << " (key script line " << op.heard_at[i] << ")";
      m << "\n";
      for (size_t j = i >= 4 ? i - 4 : 0; j < i + 4; ++j) {
        m << (j == i ? "> " : "  ") << "want: " << (j < op.heard.size() ? op.heard[j] : "(end)")
          << "\n  " << (j == i ? "> " : "  ") << "got:  " << (j < got.size() ? got[j] : "(end)") << "\n";
      }
      ADD_FAILURE() << m.str();
    }
  }
  ProcessResult tool(const std::string& prog, const std::vector<std::string>& args, const std::string& cwd,
                     const std::string& in) {
    std::vector<std::string> argv = {kBin + "/" + prog};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_process(argv, env_, cwd, in);
  }
  void expect_log(const std::string& base_dir, const std::string& base, const std::vector<Fields>& want) {
    std::string problem;
    auto got = read_log(base_dir + "/" + base + ".DBC", base_dir + "/" + base + ".DBL", &problem);
    EXPECT_EQ(problem, "") << base;
    ASSERT_EQ(got.size(), want.size()) << base;
    for (size_t i = 0; i < want.size(); ++i) {
      LogRecord w = log_record(static_cast<int>(i), want[i]);
      EXPECT_EQ(got[i], w) << base << " record " << i << "\n got:  " << describe(got[i])
                           << "\n want: " << describe(w);
    }
  }

  std::string dir_;
  std::map<std::string, std::string> env_;
};

TEST_F(Session, ThirtyContactsViewModeBackupAndRestore) {
  // The station's folder: control file, remarks file, lists made with the
  // two converters from their texts.
  write_file(path("ZARO.CFG"), "DATA_PATH=./\r\nAJAPATH=aja/\r\nDATABASE1=club.dbl\r\nFREQ=7.050_CW\r\nRSNUM=599\r\n");
  write_file(path("ZARO.RMK"), kRmk);
  fs::create_directories(path("aja"));
  for (const auto& [area, recs] : kAja) {
    std::string text;
    for (const AjaRecord& r : recs) text += r.code + "," + r.name + "," + r.reading + "\r\n";
    write_file(path(std::string("aja/") + area + "AJA.TXT"), sj(text));
  }
  ProcessResult r = tool("awdconv", {"/b"}, path("aja"), "12\x1b");
  // awdconv and zaro's /t and /b end with 1 here when their work is done, while clubconv ends with
  // 0.
  ASSERT_EQ(r.exit_code, 1) << r.out;
  // A record takes 72 bytes whatever its texts: 432 for the six of area 1, 144 for the two of area
  // 2.
  ASSERT_EQ(fs::file_size(path("aja/1AJA.DBL")), 6u * 72);
  ASSERT_EQ(fs::file_size(path("aja/2AJA.DBL")), 2u * 72);
  std::string clubs;
  for (const ClubRecord& c : kClubs) clubs += c.call + "," + c.code + "," + c.place + "," + c.memo + "\r\n";
  write_file(path("club.txt"), sj(clubs));
  r = tool("clubconv", {"/b"}, dir_, "");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  ASSERT_EQ(fs::file_size(path("club.dbl")), kClubs.size() * 81);

  Operator op;
  // ---- The first day: fifteen contacts on a new log.
  op.start_run("Jan/05/1994", "12:34", true);
  op.note("1: a reading on Qth, looked up: the name and the code");
  op.type("ja1abc");
  op.ret();
  op.type("579");
  op.type("TARO");
  op.type("ﾒｸﾞﾛ");
  op.move("LEFT");
  // ﾒｸﾞﾛ lies inside ﾒｸﾞﾛｸ, so JccG becomes 100110 and Qth 目黒区.
  op.aja();
  op.move("RIGHT");
  op.move("RIGHT");
  op.ret();
  op.ret();
  op.type("PM95");
  op.write();
  op.note("2: the club list fills Qth, JccG and Memo");
  op.type("ja1yaa");
  op.type("59");
  op.type("59");
  op.club();
  op.move("RIGHT");
  op.ret();
  op.write();
  op.note("3: another band; the club list matches without regard to case; no QSL");
  op.type("jh2xyz");
  op.move("LEFT");
  op.type("21.20_SSB");
  op.type("57");
  op.type("55");
  op.type("HANAKO");
  op.club();
  op.move("RIGHT");
  op.type("n");
  op.type("PM85");
  op.write();
  op.note("4: a call sign beginning with 7: the area is asked; a kanji name gives the code");
  op.type("7k1xyz");
  op.ret();
  op.ret();
  op.type("JIRO");
  op.type("武蔵野");
  op.move("LEFT");
  // The answer 1 picks the list of area 1. The search is by name, so JccG becomes 1004 and Qth
  // stays 武蔵野 as typed.
  op.aja("key F5", "1");
  op.write();
  op.note("5: worked before: the last contact's Qra to Grid come over");
  op.type("ja1abc");
  op.ret();
  op.type("599");
  op.write();
  op.note("6: a call sign that begins a stored one is warned of too");
  op.type("ja1ab");
  op.ret();
  op.write();
  op.note("7: a reading inside a longer one: the first record that holds it");
  op.type("jf1qrp");
  op.ret();
  op.ret();
  op.move("DOWN");
  op.move("RIGHT");
  op.type("ﾖｺﾊﾏｼ");
  op.move("LEFT");
  op.aja();
  op.write();
  op.note("8: all clear in the middle, then the contact again");
  op.type("je1xyz");
  op.type("57");
  op.all_clear();
  op.type("je1xyz/1");
  op.ret();
  op.ret();
  op.write();
  op.note("9: F10 before hRS is given writes nothing");
  op.type("jg1aaa");
  // Refused with the cursor still on hRS, so the RET that follows puts 599 there.
  op.write();
  op.ret();
  op.write();
  op.note("10: a code on JccG with the A key: the name");
  op.type("ja2bbb");
  op.ret();
  op.move("DOWN");
  op.move("RIGHT");
  op.move("RIGHT");
  op.type("2002");
  op.move("LEFT");
  op.aja("type a");
  op.write();
  op.note("11: the area after the slash has no list");
  op.type("ja1abc/3");
  op.ret();
  op.ret();
  op.move("RIGHT");
  op.type("ﾁﾖﾀﾞ");
  op.move("LEFT");
  // The slash asks for area 3, so two lines are heard: "aja/3AJA.DBL not found" and then that
  // there is no such data.
  op.aja();
  op.write();
  op.note("12: another club member");
  op.type("jr1zzz");
  op.ret();
  op.ret();
  op.club();
  op.write();
  op.note("13: the club station again: its fields from the log");
  op.type("ja1yaa");
  op.ret();
  op.write();
  op.note("14: a Qra too long is refused; the cursor moves on");
  op.type("jh1lng");
  op.ret();
  op.ret();
  // 11 bytes against the 10 of Qra. The cursor has gone on to Qth, hence the LEFT before the
  // shorter name.
  op.type("YAMADA_TARO");
  op.move("LEFT");
  op.type("YAMADA");
  op.write();
  op.note("15: JA1ABC again: the last call sign that begins with it is JA1ABC/3;");
  op.note("View mode opens there, and the continued search finds none after it");
  op.type("ja1abc");
  op.view();
  op.find_next();
  op.leave();
  op.ret();
  op.write();
  op.end();
  ASSERT_EQ(op.log.size(), 15u);
  run(op, "1994-01-05 12:34:00", "day1");
  expect_log(dir_, "ZARO", op.log);

  // ---- The second day: fifteen more, then the log is gone through.
  op.start_run("Jan/06/1994", "21:05", false);
  op.note("16: the club station a third time; its QSL card came: marked in View mode");
  op.type("ja1yaa");
  op.view("SPACE");
  op.vmove("DOWN");
  op.vto(kQsl);
  // Marks contact 13, the last one with JA1YAA, while contact 16 is still being entered.
  op.qsl("key F1");
  op.leave();
  op.ret();
  op.write();  // taken over before the mark: J--
  op.note("17-26: a run of contacts");
  op.contact("jh2xyz", "", "57");
  op.contact("jr6aaa", "55", "57", "KENJI", "14.05_CW");
  op.contact("ja1abc", "", "");
  op.contact("jo1kkk", "59", "", "", "21.20_SSB");
  op.contact("jr6aaa", "", "59");
  op.contact("jh1xyz", "", "", "SABURO");
  op.contact("ja3zzz", "57", "57", "", "14.05_CW");
  op.contact("jf1qrp", "", "");
  op.contact("ja1ab", "", "");
  op.contact("7k1xyz", "", "");
  op.note("27: the club list for a station worked before: the list wins");
  op.type("jr1zzz");
  op.ret();
  op.club();
  op.write();
  op.contact("je1xyz/1", "", "");
  op.contact("jg1aaa", "", "");
  op.note("30: the last one, its Grid given");
  op.type("ja9xxx");
  op.ret();
  op.ret();
  // From Qra, field 6, to Grid, field 11.
  for (int i = 0; i < 5; ++i) op.move("RIGHT");
  op.type("PM86");
  op.write();
  ASSERT_EQ(op.log.size(), 30u);

  op.note("View mode from record 0: searches");
  op.all_clear();
  op.view();
  // Finds contact 3; the next search reaches contact 17 and the one after that finds nothing, so
  // the cursor stays on 17. Its Qsl "n--" was taken over from contact 3, and F1 is refused.
  op.find("jh2");
  op.find_next();
  op.find_next();
  op.vmove("DOWN");
  op.vto(kQsl);
  op.qsl("key F1");
  op.find("xx9xx");
  op.note("QSL received and labels for JA1ABC");
  // Contact 1 ends as "J**" with a label; contact 5 gets its label first and the received mark
  // after, and ends the same.
  op.find("ja1abc");
  op.qsl("key F1");
  op.qsl("key F2");
  op.find_next();
  op.qsl("type w");
  op.qsl("type q");
  op.note("corrections and AJA data on JF1QRP");
  op.find("jf1");
  op.vto(kJccg);
  op.correct("1101");
  // The code just corrected is looked up, which sets Qth to 横浜市.
  op.vaja();
  op.vmove("LEFT");
  // 18 characters of two bytes each make 36, over the 32 of Qth, so 横浜市 stays.
  op.correct("東京都千代田区丸の内一丁目一番地一号");
  op.correct("");
  op.vmove("UP");
  op.correct("JF1QRP/1");
  op.note("keyword count and export on Frq&Mode, count on Qsl");
  op.vto(kFrq);
  // Contacts 3 and 20 are on 21 MHz, so two records are written; the count on 7.050 that follows
  // gives 26.
  op.keyword("21", "21MHZ.TXT");
  op.keyword("7.050");
  op.vto(kQsl);
  // Contacts 1, 5 and 13 carry the received mark, so the count is 3.
  op.keyword("J*");
  op.vmove("ROLLDOWN");
  op.leave();
  op.end();
  run(op, "1994-01-06 21:05:00", "day2");
  expect_log(dir_, "ZARO", op.log);
  EXPECT_EQ(read_file(path("ZARO.TAC")), op.labels);
  for (const auto& [name, text] : op.exports) EXPECT_EQ(read_file(path(name)), sj(text)) << name;

  // ---- The backup, and the restore into a new log beside it.
  r = tool("zaro", {"/t", "ZARO.CFG", "BACKUP.TXT"}, dir_, "");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "30 件 作成\n");
  std::string text;
  for (const Fields& f : op.log) {
    for (int i = 0; i < 12; ++i) text += (i ? "," : "") + f[i];
    text += "\r\n";
  }
  EXPECT_EQ(read_file(path("BACKUP.TXT")), sj(text));

  fs::create_directories(path("copy"));
  write_file(path("COPY.CFG"), "DATA_PATH=copy/\r\n");
  // The 1 on standard input chooses overwriting in the menu that zaro prints.
  r = tool("zaro", {"/b", "COPY.CFG", "BACKUP.TXT"}, dir_, "1\n");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out,
            "新規ﾃﾞｰﾀ作成しました\n\nﾃｷｽﾄ から ﾃﾞｰﾀﾌｧｲﾙを作成します\n"
            "１：上書き     ２：追加     ３：中止 ?\n30 件 登録\n");
  expect_log(path("copy"), "COPY", op.log);
  std::string p1, p2;
  // The two logs are also compared with each other, apart from the model.
  EXPECT_EQ(read_log(path("copy/COPY.DBC"), path("copy/COPY.DBL"), &p1),
            read_log(path("ZARO.DBC"), path("ZARO.DBL"), &p2));
  r = tool("zaro", {"/t", "COPY.CFG", "COPY.TXT"}, dir_, "");
  EXPECT_EQ(r.out, "30 件 作成\n");
  // A backup of the restored log must give the first backup again, byte for byte.
  EXPECT_EQ(read_file(path("COPY.TXT")), read_file(path("BACKUP.TXT")));
}

}  // namespace
