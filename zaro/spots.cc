/*
 * Reads DX cluster lines into spots and keeps them in a list, newest first. parse_spot_line strips
 * the line and hands it to live_form or listing_form by how it begins. Both split it into words,
 * check frequency, call and spotter with the same helpers, and end in finish, which works out band
 * and mode. A line that fails a required check gives no spot at all, never a half-filled one.
 * SpotList::add then lets a newer spot of the same call and band replace a near one in time.
 */
#include "zaro/spots.h"

#include <cstdlib>
#include <ctime>
#include <vector>

#include "common/ascii_fold.h"

namespace zaro {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }

// The words are views into s and must not outlive it. Only a space separates words, and a run of
// spaces gives no empty word.
std::vector<std::string_view> words(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    size_t start = i;
    while (i < s.size() && s[i] != ' ') ++i;
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

// A frequency in kHz ("7025.0", "14025", "10368100.5", at most three
// decimals) in hertz, not rounded.
bool khz_to_hz(std::string_view t, long long* hz) {
  size_t i = 0;
  long long whole = 0;
  while (i < t.size() && is_digit(t[i])) {
    // At most ten digits are taken before the point, which keeps whole * 1000 far inside the range
    // of long long.
    if (i >= 10) return false;
    whole = whole * 10 + (t[i++] - '0');
  }
  if (i == 0) return false;
  long long frac = 0;
  int decimals = 0;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && is_digit(t[i])) {
      // A fourth decimal would be a part of a hertz, so the text is refused rather than cut.
      if (decimals == 3) return false;
      frac = frac * 10 + (t[i++] - '0');
      ++decimals;
    }
  }
  if (i != t.size()) return false;
  // Brings the decimals to thousandths of a kHz, which are hertz: "7025.5" has frac 5, made 500,
  // and gives 7025500.
  while (decimals < 3) {
    frac *= 10;
    ++decimals;
  }
  *hz = whole * 1000 + frac;
  return *hz > 0;
}

// A call sign: 3 to 12 of letters, digits and "/", with a letter and a
// digit among them; made capitals.
bool call_sign(std::string_view t, std::string* out) {
  // With at least three characters here, front and back further down never meet an empty string.
  if (t.size() < 3 || t.size() > 12) return false;
  bool letter = false, digit = false;
  std::string c;
  for (char ch : t) {
    ch = ascii_upper_char(ch);
    if (is_upper(ch)) {
      letter = true;
    } else if (is_digit(ch)) {
      digit = true;
    } else if (ch != '/') {
      return false;
    }
    c += ch;
  }
  // A "/" may stand inside a call but not at either end. out is written only after this last
  // check, so a refused text leaves it as it was.
  if (!letter || !digit || c.front() == '/' || c.back() == '/') return false;
  *out = c;
  return true;
}

// The spotter: a call sign, perhaps with a skimmer's or node's "-#", "-2".
bool spotter_call(std::string_view t, std::string* out) {
  // Without a dash, substr(0, npos) is the whole text. With one, the part before it must be a call
  // sign by itself.
  size_t dash = t.find('-');
  std::string call;
  if (!call_sign(t.substr(0, dash), &call)) return false;
  if (dash != std::string_view::npos) {
    std::string_view tail = t.substr(dash);
    // The tail counts its dash, so at most three characters may follow it. It is added to the call
    // in the letter case it came in.
    if (tail.size() > 4) return false;
    for (char ch : tail.substr(1)) {
      if (!is_digit(ch) && !is_upper(ascii_upper_char(ch)) && ch != '#' && ch != '@') return false;
    }
    call.append(tail);
  }
  *out = call;
  return true;
}

// "1234Z": minutes from 00:00 UTC, -1 for anything else.
int utc_time(std::string_view t) {
  // A small "z" passes too; the callers write a capital into the text they keep. "1234Z" gives 12
  // * 60 + 34 = 754.
  if (t.size() != 5 || ascii_upper_char(t[4]) != 'Z') return -1;
  for (int i = 0; i < 4; ++i) {
    if (!is_digit(t[i])) return -1;
  }
  int h = (t[0] - '0') * 10 + (t[1] - '0'), m = (t[2] - '0') * 10 + (t[3] - '0');
  if (h > 23 || m > 59) return -1;
  return h * 60 + m;
}

// The listing's date ("4-Jan-2027") and minutes of the day in seconds
// since 1970, UTC; -1 for a month that is none.
long long listing_utc(std::string_view date, int minute_of_day) {
  // Relies on listing_date having accepted the text: the offsets below assume a three-character
  // month and a four-digit year. In "4-Jan-2027" the first dash is at 1, the month starts at 2 and
  // the year at 6.
  static constexpr const char* kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                            "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  size_t a = date.find('-');
  std::string mon;
  for (char c : date.substr(a + 1, 3)) mon += ascii_upper_char(c);
  int m = -1;
  for (int i = 0; i < 12; ++i) {
    if (mon == kMonths[i]) m = i;
  }
  if (m < 0) return -1;
  struct tm t = {};
  t.tm_mday = std::atoi(std::string(date.substr(0, a)).c_str());
  t.tm_mon = m;
  // struct tm counts years from 1900 and months from 0, so 2027 is stored as 127 and January as 0.
  t.tm_year = std::atoi(std::string(date.substr(a + 5)).c_str()) - 1900;
  t.tm_hour = minute_of_day / 60;
  t.tm_min = minute_of_day % 60;
  if (t.tm_mday < 1 || t.tm_mday > 31) return -1;
  // timegm takes the fields as UTC, so the time zone of the computer does not shift the result.
  return static_cast<long long>(timegm(&t));
}

// "4-Jan-2027": the listing's date.
bool listing_date(std::string_view t) {
  size_t a = t.find('-');
  if (a == std::string_view::npos || a == 0 || a > 2) return false;
  size_t b = t.find('-', a + 1);
  // Puts exactly three characters between the dashes and four after the second: in "4-Jan-2027", a
  // is 1, b is 5 and the size is 10. Whether the three are a month is left to listing_utc.
  if (b != a + 4 || t.size() != b + 5) return false;
  for (size_t i = 0; i < a; ++i) {
    if (!is_digit(t[i])) return false;
  }
  for (size_t i = b + 1; i < t.size(); ++i) {
    if (!is_digit(t[i])) return false;
  }
  return true;
}

// Needs hz and comment to be set already. A mode named in the comment goes before the one the band
// plan suggests for the frequency.
void finish(Spot* s) {
  s->band = band_of_hz(s->hz);
  s->mode = mode_in_comment(s->comment);
  if (s->mode.empty()) s->mode = mode_of_segment(s->hz);
}

// Expects the six characters "DX de " in front, which parse_spot_line has checked. Unlike in a
// listing, the time may be missing: the spot is kept and the rest of the words are its comment.
std::optional<Spot> live_form(std::string_view line) {
  // "DX de SPOTTER:" then the frequency, the call, the comment, the time.
  std::string_view rest = line.substr(6);
  size_t colon = rest.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  Spot s;
  std::string_view who = rest.substr(0, colon);
  while (!who.empty() && who.front() == ' ') who.remove_prefix(1);
  if (!spotter_call(who, &s.spotter)) return std::nullopt;
  std::vector<std::string_view> w = words(rest.substr(colon + 1));
  if (w.size() < 2 || !khz_to_hz(w[0], &s.hz) || !call_sign(w[1], &s.call)) return std::nullopt;
  // The time is one of the last three words: a locator or a country may follow it.
  size_t end = w.size();
  // Looks at the last three words from the right, and i > 2 keeps it off the frequency and the
  // call. With six words it tries indexes 5, 4 and 3; the first time found ends the comment, and
  // the words after it are dropped.
  for (size_t i = w.size(); i > 2 && i + 3 > w.size(); --i) {
    if (int m = utc_time(w[i - 1]); m >= 0) {
      s.minute_of_day = m;
      s.time = std::string(w[i - 1]);
      s.time[4] = 'Z';
      end = i - 1;
      break;
    }
  }
  std::string comment;
  for (size_t i = 2; i < end; ++i) {
    if (!comment.empty()) comment += ' ';
    comment.append(w[i]);
  }
  s.comment = comment;
  finish(&s);
  return s;
}

std::optional<Spot> listing_form(std::string_view line) {
  // FREQ CALL D-Mon-YYYY HHMMZ COMMENT <SPOTTER>
  std::vector<std::string_view> w = words(line);
  // Frequency, call, date, time and spotter are the least a listing holds; with just these five
  // the comment is empty.
  if (w.size() < 5) return std::nullopt;
  Spot s;
  if (!khz_to_hz(w[0], &s.hz) || !call_sign(w[1], &s.call) || !listing_date(w[2])) return std::nullopt;
  s.minute_of_day = utc_time(w[3]);
  if (s.minute_of_day < 0) return std::nullopt;
  s.time = std::string(w[3]);
  s.time[4] = 'Z';
  s.utc = listing_utc(w[2], s.minute_of_day);
  std::string_view last = w.back();
  // Five characters are the two brackets and the shortest call sign.
  if (last.size() < 5 || last.front() != '<' || last.back() != '>') return std::nullopt;
  if (!spotter_call(last.substr(1, last.size() - 2), &s.spotter)) return std::nullopt;
  std::string comment;
  // Starts after the time and stops before the last word, which is the spotter.
  for (size_t i = 4; i + 1 < w.size(); ++i) {
    if (!comment.empty()) comment += ' ';
    comment.append(w[i]);
  }
  s.comment = comment;
  s.listed = true;
  finish(&s);
  return s;
}

// The ends are inclusive, so a segment stops one hertz below the next one's start: 7039999 is CW
// and 7040000 is DATA.
struct Segment {
  long long low, high;  // hertz, both inside
  const char* mode;
};
// A band plan of the kind the IARU regions agree on near enough: CW at the
// bottom of each band, the data modes above it, phone above them, FM high
// on the VHF and UHF bands. Where the plan has no rule the mode stays unknown.
constexpr Segment kSegments[] = {
    {1800000, 1839999, "CW"},       {1840000, 1842999, "DATA"},     {1843000, 2000000, "SSB"},
    {3500000, 3569999, "CW"},       {3570000, 3599999, "DATA"},     {3600000, 4000000, "SSB"},
    {5351500, 5353999, "CW"},       {5354000, 5366500, "SSB"},
    {7000000, 7039999, "CW"},       {7040000, 7079999, "DATA"},     {7080000, 7300000, "SSB"},
    {10100000, 10129999, "CW"},     {10130000, 10150000, "DATA"},
    {14000000, 14069999, "CW"},     {14070000, 14111999, "DATA"},   {14112000, 14350000, "SSB"},
    {18068000, 18094999, "CW"},     {18095000, 18110999, "DATA"},   {18111000, 18168000, "SSB"},
    {21000000, 21069999, "CW"},     {21070000, 21149999, "DATA"},   {21150000, 21450000, "SSB"},
    {24890000, 24914999, "CW"},     {24915000, 24930999, "DATA"},   {24931000, 24990000, "SSB"},
    {28000000, 28069999, "CW"},     {28070000, 28299999, "DATA"},   {28300000, 29509999, "SSB"},
    {29510000, 29700000, "FM"},
    {50000000, 50099999, "CW"},     {50100000, 50299999, "SSB"},    {50300000, 50399999, "DATA"},
    {50400000, 50999999, "SSB"},    {51000000, 54000000, "FM"},
    {144000000, 144099999, "CW"},   {144100000, 144499999, "SSB"},  {144500000, 148000000, "FM"},
    {432000000, 432099999, "CW"},   {432100000, 432399999, "SSB"},  {430000000, 450000000, "FM"},
    {1296000000, 1296149999, "CW"}, {1296150000, 1296799999, "SSB"},
    {2320000000LL, 2320149999LL, "CW"},   {2320150000LL, 2320799999LL, "SSB"},
    {3400000000LL, 3400149999LL, "CW"},   {3400150000LL, 3400799999LL, "SSB"},
    {5760000000LL, 5760149999LL, "CW"},   {5760150000LL, 5760799999LL, "SSB"},
    {10368000000LL, 10368149999LL, "CW"}, {10368150000LL, 10368799999LL, "SSB"},
    {24048000000LL, 24048149999LL, "CW"}, {24048150000LL, 24048799999LL, "SSB"},
};

}  // namespace

// Goes through the comment in words of letters and digits, any other character ending a word, and
// returns the first one that judge takes for a mode. "usb tnx" gives "SSB" at the blank, before
// the second word is read.
std::string mode_in_comment(std::string_view comment) {
  std::string word;
  auto judge = [&]() -> std::string {
    // The word is taken over and cleared first, so that the next one starts empty whatever the
    // verdict.
    std::string w = word;
    word.clear();
    if (w.empty()) return "";
    if (w == "USB" || w == "LSB") return "SSB";
    if (w == "SSTV") return w;
    // Numbers, reports and words that are modes only by accident.
    if (w == "DATA" || w == "PKT") return "";
    if (mode_group(w) != ModeGroup::kUnknown) return w;
    return "";
  };
  for (char c : comment) {
    c = ascii_upper_char(c);
    if (is_upper(c) || is_digit(c)) {
      word += c;
      continue;
    }
    if (std::string m = judge(); !m.empty()) return m;
  }
  // The last word has no character after it to end it, so it is judged here.
  return judge();
}

std::string mode_of_segment(long long hz) {
  // The first match wins, and the order of the table matters: 432100000 lies in the SSB segment
  // and also in the FM one of 430-450 MHz, so the narrower rows must stay above the wide one.
  for (const Segment& s : kSegments) {
    if (hz >= s.low && hz <= s.high) return s.mode;
  }
  return "";
}

std::optional<Spot> parse_spot_line(std::string_view raw) {
  // Printable ASCII alone: anything else of the line is not part of a spot.
  std::string line;
  line.reserve(raw.size());
  for (char c : raw) {
    // Tabs, line ends and bells go without leaving a blank. The forms work on views into line, but
    // the Spot they return holds its own strings.
    if (c >= 0x20 && c <= 0x7E) line += c;
  }
  std::string_view v = line;
  if (v.size() >= 6 && ascii_upper_char(v[0]) == 'D' && ascii_upper_char(v[1]) == 'X' && v[2] == ' ' && ascii_upper_char(v[3]) == 'D' &&
      ascii_upper_char(v[4]) == 'E' && v[5] == ' ') {
    return live_form(v);
  }
  size_t i = 0;
  while (i < v.size() && v[i] == ' ') ++i;
  // A listing begins with its frequency, so a line whose first word does not start with a digit is
  // no spot.
  if (i < v.size() && is_digit(v[i])) return listing_form(v);
  return std::nullopt;
}

std::string spot_frequency_text(const Spot& s) {
  std::string t = format_frq_mode(s.hz, s.mode, 40);
  for (char& c : t) {
    if (c == '_') c = ' ';
  }
  return t;
}

void SpotList::add(Spot s) {
  for (auto it = spots_.begin(); it != spots_.end(); ++it) {
    if (it->call != s.call || it->band != s.band) continue;
    // Spots may come out of time order, so the distance is taken whichever of the two is later.
    auto apart = it->heard > s.heard ? it->heard - s.heard : s.heard - it->heard;
    if (apart >= kReplaceWithin) continue;
    // The newer of the two stays.
    if (it->heard > s.heard) return;
    spots_.erase(it);
    break;
  }
  // Keeps the list newest first, a new spot going ahead of those with the same time. The trimming
  // below relies on this order, since it drops from the back, where the oldest are.
  auto at = spots_.begin();
  while (at != spots_.end() && at->heard > s.heard) ++at;
  spots_.insert(at, std::move(s));
  while (spots_.size() > kMaxSpots) spots_.pop_back();
}

}  // namespace zaro
