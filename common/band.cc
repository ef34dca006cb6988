/*
 * Looks up amateur bands and modes in fixed tables and converts Frq&Mode texts to and from whole
 * hertz. Bands are found by a scan of their table; modes by a binary search in one sorted vector,
 * built from two mode tables at the first lookup and shared by the mode functions. parse_frq_mode
 * joins the parts: it tries the number with its unit as a band name, falls back to parse_mhz and
 * band_of_hz, and passes the mode on as written, without looking it up. The pointers returned lead
 * into static tables, so callers neither free them nor lose them.
 */
#include "common/band.h"

#include <algorithm>
#include <cstdio>

#include "common/ascii_fold.h"

namespace {

// ADIF 3.1's band table.
constexpr Band kBands[] = {
    {"2190m", 135700, 137800},
    {"630m", 472000, 479000},
    {"560m", 501000, 504000},
    {"160m", 1800000, 2000000},
    {"80m", 3500000, 4000000},
    {"60m", 5060000, 5450000},
    {"40m", 7000000, 7300000},
    {"30m", 10100000, 10150000},
    {"20m", 14000000, 14350000},
    {"17m", 18068000, 18168000},
    {"15m", 21000000, 21450000},
    {"12m", 24890000, 24990000},
    {"10m", 28000000, 29700000},
    {"8m", 40000000, 45000000},
    {"6m", 50000000, 54000000},
    {"5m", 54000001, 69900000},
    {"4m", 70000000, 71000000},
    {"2m", 144000000, 148000000},
    {"1.25m", 222000000, 225000000},
    {"70cm", 420000000, 450000000},
    {"33cm", 902000000, 928000000},
    {"23cm", 1240000000, 1300000000},
    {"13cm", 2300000000LL, 2450000000LL},
    {"9cm", 3300000000LL, 3500000000LL},
    {"6cm", 5650000000LL, 5925000000LL},
    {"3cm", 10000000000LL, 10500000000LL},
    {"1.25cm", 24000000000LL, 24250000000LL},
    {"6mm", 47000000000LL, 47200000000LL},
    {"4mm", 75500000000LL, 81000000000LL},
    {"2.5mm", 119980000000LL, 123000000000LL},
    {"2mm", 134000000000LL, 149000000000LL},
    {"1mm", 241000000000LL, 250000000000LL},
    {"submm", 300000000000LL, 7500000000000LL},
};

char upper(char c) { return static_cast<char>(ascii_upper(static_cast<unsigned char>(c))); }

bool ieq(std::string_view a, std::string_view b) { return ascii_same_letters(a, b); }

// Compares by value: a byte of a double-byte character, negative where char is signed, is simply
// no digit, while isdigit would be undefined for it.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// ADIF's modes, each with its submodes (separated by '|') and its group.
// The import-only modes of older files (PSK31, JT65A, DSTAR ...) are all
// submodes of one of these, so each name is in the table once.
struct Family {
  const char* mode;
  ModeGroup group;
  // Cut at each '|' without trimming, so the blank in "VARA HF" is part of the name; "" adds no
  // submodes.
  const char* submodes;
};
// A name added here or to kOwnNames must be in capitals, at most 24 bytes long and not yet in
// either table: mode_by_name capitalises only the name it is asked for, refuses longer ones, and
// can find just one of two equal names.
constexpr Family kFamilies[] = {
    {"AM", ModeGroup::kPhone, ""},
    {"ARDOP", ModeGroup::kData, ""},
    {"ATV", ModeGroup::kImage, ""},
    {"CHIP", ModeGroup::kData, "CHIP64|CHIP128"},
    {"CLO", ModeGroup::kData, ""},
    {"CONTESTI", ModeGroup::kData, ""},
    {"CW", ModeGroup::kCw, "PCW"},
    {"DIGITALVOICE", ModeGroup::kPhone, "C4FM|DMR|DSTAR|FREEDV|M17"},
    {"DOMINO", ModeGroup::kData, "DOM-M|DOM4|DOM5|DOM8|DOM11|DOM16|DOM22|DOM44|DOM88|DOMINOEX|DOMINOF"},
    {"DYNAMIC", ModeGroup::kData, "VARA HF|VARA SATELLITE|VARA FM 1200|VARA FM 9600"},
    {"FAX", ModeGroup::kImage, ""},
    {"FM", ModeGroup::kPhone, ""},
    {"FSK", ModeGroup::kData, "SCAMP_FAST|SCAMP_SLOW|SCAMP_VSLOW"},
    {"FSK441", ModeGroup::kData, ""},
    {"FT8", ModeGroup::kData, ""},
    {"HELL", ModeGroup::kData, "FMHELL|FSKH105|FSKH245|FSKHELL|HELL80|HELLX5|HELLX9|HFSK|PSKHELL|SLOWHELL"},
    {"ISCAT", ModeGroup::kData, "ISCAT-A|ISCAT-B"},
    {"JT4", ModeGroup::kData, "JT4A|JT4B|JT4C|JT4D|JT4E|JT4F|JT4G"},
    {"JT44", ModeGroup::kData, ""},
    {"JT65", ModeGroup::kData, "JT65A|JT65B|JT65B2|JT65C|JT65C2"},
    {"JT6M", ModeGroup::kData, ""},
    {"JT9", ModeGroup::kData,
     "JT9-1|JT9-2|JT9-5|JT9-10|JT9-30|JT9A|JT9B|JT9C|JT9D|JT9E|JT9E FAST|JT9F|JT9F FAST|JT9G|JT9G FAST|"
     "JT9H|JT9H FAST"},
    {"MFSK", ModeGroup::kData,
     "FSQCALL|FST4|FST4W|FT4|JS8|JTMS|MFSK4|MFSK8|MFSK11|MFSK16|MFSK22|MFSK31|MFSK32|MFSK64|MFSK64L|"
     "MFSK128|MFSK128L|Q65"},
    {"MSK144", ModeGroup::kData, ""},
    {"MT63", ModeGroup::kData, ""},
    {"MTONE", ModeGroup::kData, "SCAMP_OO|SCAMP_OO_SLW"},
    {"OLIVIA", ModeGroup::kData,
     "OLIVIA 4/125|OLIVIA 4/250|OLIVIA 8/250|OLIVIA 8/500|OLIVIA 16/500|OLIVIA 16/1000|OLIVIA 32/1000"},
    {"OPERA", ModeGroup::kData, "OPERA-BEACON|OPERA-QSO"},
    {"PAC", ModeGroup::kData, "PAC2|PAC3|PAC4"},
    {"PAX", ModeGroup::kData, "PAX2"},
    {"PKT", ModeGroup::kData, ""},
    {"PSK", ModeGroup::kData,
     "8PSK125|8PSK125F|8PSK125FL|8PSK250|8PSK250F|8PSK250FL|8PSK500|8PSK500F|8PSK1000|8PSK1000F|8PSK1200F|"
     "FSK31|PSK10|PSK31|PSK63|PSK63F|PSK63RC4|PSK63RC5|PSK63RC10|PSK63RC20|PSK63RC32|PSK125|PSK125C12|"
     "PSK125R|PSK125RC10|PSK125RC12|PSK125RC16|PSK125RC4|PSK125RC5|PSK250|PSK250C6|PSK250R|PSK250RC2|"
     "PSK250RC3|PSK250RC5|PSK250RC6|PSK250RC7|PSK500|PSK500C2|PSK500C4|PSK500R|PSK500RC2|PSK500RC3|"
     "PSK500RC4|PSK800C2|PSK800RC2|PSK1000|PSK1000C2|PSK1000R|PSK1000RC2|PSKAM10|PSKAM31|PSKAM50|"
     "PSKFEC31|QPSK31|QPSK63|QPSK125|QPSK250|QPSK500|SIM31"},
    {"PSK2K", ModeGroup::kData, ""},
    {"Q15", ModeGroup::kData, ""},
    {"QRA64", ModeGroup::kData, "QRA64A|QRA64B|QRA64C|QRA64D|QRA64E"},
    {"ROS", ModeGroup::kData, "ROS-EME|ROS-HF|ROS-MF"},
    {"RTTY", ModeGroup::kData, "ASCI"},
    {"RTTYM", ModeGroup::kData, ""},
    {"SSB", ModeGroup::kPhone, "LSB|USB"},
    {"SSTV", ModeGroup::kImage, ""},
    {"T10", ModeGroup::kData, ""},
    {"THOR", ModeGroup::kData, "THOR-M|THOR4|THOR5|THOR8|THOR11|THOR16|THOR22|THOR25X4|THOR50X1|THOR50X2|THOR100"},
    {"THRB", ModeGroup::kData, "THRBX|THRBX1|THRBX2|THRBX4|THROB1|THROB2|THROB4"},
    {"TOR", ModeGroup::kData, "AMTORFEC|GTOR|NAVTEX|SITORB"},
    {"V4", ModeGroup::kData, ""},
    {"VOI", ModeGroup::kData, ""},
    {"WINMOR", ModeGroup::kData, ""},
    {"WSPR", ModeGroup::kData, ""},
};

// Names operators and radios use that ADIF writes as one of its modes, or
// not at all (adif empty).
struct OwnName {
  const char* name;
  ModeGroup group;
  // When not empty, this has to be a mode of kFamilies with the same group, as a caller may look
  // it up in turn.
  const char* adif;
  // Set where the name stands for a submode: BPSK31 is written as PSK with PSK31. The other rows
  // keep the empty default.
  const char* adif_submode = "";
};
constexpr OwnName kOwnNames[] = {
    {"CWR", ModeGroup::kCw, "CW"},       {"WFM", ModeGroup::kPhone, "FM"},
    {"DSB", ModeGroup::kPhone, "AM"},    {"DV", ModeGroup::kPhone, "DIGITALVOICE"},
    {"RTTYR", ModeGroup::kData, "RTTY"}, {"PACKET", ModeGroup::kData, "PKT"},
    {"PKTUSB", ModeGroup::kData, "PKT"}, {"PKTLSB", ModeGroup::kData, "PKT"},
    {"PKTFM", ModeGroup::kData, "PKT"},  {"AMTOR", ModeGroup::kData, "TOR"},
    {"PACTOR", ModeGroup::kData, "PAC"}, {"VARA", ModeGroup::kData, "DYNAMIC"},
    {"BPSK31", ModeGroup::kData, "PSK", "PSK31"},
    {"DATA", ModeGroup::kData, ""},
};

// Every name above, in the order of its bytes for a search by halves.
const std::vector<Mode>& mode_table() {
  // Built once, on the first call, and not changed after that, so the addresses of its elements
  // stay good for the pointers mode_by_name returns.
  static const std::vector<Mode> table = [] {
    std::vector<Mode> t;
    for (const Family& f : kFamilies) {
      t.push_back({f.mode, f.group, f.mode, {}});
      std::string_view subs = f.submodes;
      while (!subs.empty()) {
        size_t bar = subs.find('|');
        // For "CHIP64|CHIP128" the first round takes 6 bytes and leaves "CHIP128"; the second
        // finds no bar, so substr takes all that is left and the loop ends on an empty rest.
        std::string_view sub = subs.substr(0, bar);
        // The views point into string literals, which live as long as the program, so no text is
        // copied.
        t.push_back({sub, f.group, f.mode, sub});
        subs = bar == std::string_view::npos ? std::string_view() : subs.substr(bar + 1);
      }
    }
    for (const OwnName& o : kOwnNames) t.push_back({o.name, o.group, o.adif, o.adif_submode});
    // The search in mode_by_name relies on this same byte order, in which digits come before
    // letters: "8PSK125" stands before "AM".
    std::sort(t.begin(), t.end(), [](const Mode& a, const Mode& b) { return a.name < b.name; });
    return t;
  }();
  return table;
}

}  // namespace

// The ranges do not overlap, so the first match is the sole one: 54000000 is still 6m and 54000001
// already 5m.
const Band* band_of_hz(long long hz) {
  for (const Band& b : kBands) {
    if (hz >= b.low_hz && hz <= b.high_hz) return &b;
  }
  return nullptr;
}

const Band* band_by_name(std::string_view name) {
  for (const Band& b : kBands) {
    if (ieq(name, b.name)) return &b;
  }
  return nullptr;
}

// Capitalises the name in a buffer on the stack and searches with that. The buffer is longer than
// the longest name in the tables, so a text that does not fit cannot be one of them.
const Mode* mode_by_name(std::string_view name) {
  char up[24];
  if (name.empty() || name.size() > sizeof up) return nullptr;
  for (size_t i = 0; i < name.size(); ++i) up[i] = upper(name[i]);
  std::string_view key(up, name.size());
  const std::vector<Mode>& t = mode_table();
  auto it = std::lower_bound(t.begin(), t.end(), key, [](const Mode& m, std::string_view k) { return m.name < k; });
  // lower_bound gives the first name not below the key, which need not be the key: "JT6MX" lands
  // on "JT9", and a key past the last name on end().
  return it != t.end() && it->name == key ? &*it : nullptr;
}

const std::vector<Mode>& every_mode() { return mode_table(); }

ModeGroup mode_group(std::string_view mode) {
  const Mode* m = mode_by_name(mode);
  return m ? m->group : ModeGroup::kUnknown;
}

bool same_mode(std::string_view a, std::string_view b) {
  ModeGroup ga = mode_group(a), gb = mode_group(b);
  // Known modes compare by group, so "AM" and "usb" are the same. If just one is known the letters
  // must differ, and the answer is false.
  if (ga != ModeGroup::kUnknown && gb != ModeGroup::kUnknown) return ga == gb;
  return ieq(a, b);
}

// Writes *hz only on success; a failed call leaves the caller's value as it was.
bool parse_mhz(std::string_view text, long long* hz) {
  size_t i = 0;
  long long whole = 0;
  size_t whole_digits = 0;
  while (i < text.size() && is_digit(text[i])) {
    // Seven digits, leading zeros included, keep the result below 10^13, far inside a long long.
    if (++whole_digits > 7) return false;
    whole = whole * 10 + (text[i++] - '0');
  }
  long long frac = 0;
  size_t frac_digits = 0;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && is_digit(text[i])) {
      // Digits past the sixth are accepted only as zeros and not added, so "7.0500000" still gives
      // 050000.
      if (frac_digits < 6) {
        frac = frac * 10 + (text[i] - '0');
        ++frac_digits;
      } else if (text[i] != '0') {
        return false;  // below one hertz
      }
      ++i;
    }
  }
  // Refuses any leftover character, and a text without a digit such as "" or "."; ".5" and "7."
  // pass, as one side is enough.
  if (i != text.size() || (whole_digits == 0 && frac_digits == 0)) return false;
  // Scales the decimals to millionths: "14.0745" leaves frac 745 after 4 digits, two rounds make
  // it 74500, and the sum is 14074500.
  while (frac_digits < 6) {
    frac *= 10;
    ++frac_digits;
  }
  *hz = whole * 1000000 + frac;
  return true;
}

FrqMode parse_frq_mode(std::string_view text) {
  FrqMode out;
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  size_t start = i;
  while (i < text.size() && (is_digit(text[i]) || text[i] == '.')) ++i;
  std::string_view number = text.substr(start, i - start);
  // Without a leading number nothing is filled in, the mode included: "CW" alone gives an empty
  // mode.
  if (number.empty()) return out;
  // A band name: the number and its unit ("40m", "1.25cm", "70CM").
  size_t unit = i;
  while (unit < text.size() && (upper(text[unit]) == 'C' || upper(text[unit]) == 'M')) ++unit;
  // The run of C and M may be the start of a mode instead of a unit. In "7.050CW" it is "C",
  // "7.050C" is no band, and i stays put so that the mode keeps its C.
  if (unit > i) {
    const Band* b = band_by_name(text.substr(start, unit - start));
    if (b) {
      out.band = b;
      i = unit;
    }
  }
  if (!out.band) {
    long long hz;
    // Digits and points were gathered freely, so a number such as "7.0.5" fails here and returns
    // an empty result.
    if (!parse_mhz(number, &hz)) return out;
    out.has_hz = true;
    out.hz = hz;
    // May be nullptr while has_hz is true: "7050_CW" is 7050 MHz, between bands, and its mode is
    // still read.
    out.band = band_of_hz(hz);
  }
  // One separator is skipped here and further blanks below; a second underscore would stay in the
  // mode.
  if (i < text.size() && (text[i] == '_' || text[i] == ' ')) ++i;
  std::string_view rest = text.substr(i);
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
  out.mode = std::string(rest);
  return out;
}

std::string format_frq_mode(long long hz, std::string_view mode, size_t width) {
  if (hz < 0) return "";
  char whole[24];
  std::snprintf(whole, sizeof whole, "%lld", hz / 1000000);
  char frac[8];
  // The zero padding keeps each digit in its place: 7050000 leaves 50000, which must read "050000"
  // for 7.050.
  std::snprintf(frac, sizeof frac, "%06lld", hz % 1000000);
  // Joined piece by piece: GCC 12 warns about the temporaries of "_" + text
  // in Release.
  std::string tail;
  if (!mode.empty()) {
    tail += '_';
    tail.append(mode);
  }
  // Drops one decimal at a time until the text fits. With width 12, "10368.100_SSB" has 13 bytes
  // and "10368.10_SSB" has 12, so the second is returned.
  for (int decimals = 3; decimals >= 0; --decimals) {
    std::string s = whole;
    if (decimals > 0) {
      s += '.';
      // Taking the first digits of frac is what cuts instead of rounding: 14074999 gives "074".
      s.append(frac, static_cast<size_t>(decimals));
    }
    s += tail;
    if (s.size() <= width) return s;
  }
  return "";
}
