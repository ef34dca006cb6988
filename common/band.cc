/*
 * Finds bands and mode groups in two constant tables and converts frequency texts to whole hertz
 * and back. The lookups scan from the top and return the first match; the band lookups return
 * pointers into the table itself, which stay valid for the whole run and can be compared by
 * address. parse_frq_mode tries band_by_name first, then parse_mhz and band_of_hz, while
 * format_frq_mode goes the other way with integer arithmetic alone.
 */
#include "common/band.h"

#include <cstdio>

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

// Folds ASCII letters only and ignores the locale; bytes of 0x80 and above come back as they are.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool ieq(std::string_view a, std::string_view b) {
  // The lengths must agree, so "PSK" does not match "PSK31" and an empty text matches no table
  // entry.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

struct ModeEntry {
  const char* mode;
  ModeGroup group;
};
// Modes and submodes as ADIF enumerates them, and the radio's names for them.
constexpr ModeEntry kModes[] = {
    {"CW", ModeGroup::kCw},        {"CWR", ModeGroup::kCw},
    {"SSB", ModeGroup::kPhone},    {"USB", ModeGroup::kPhone},
    {"LSB", ModeGroup::kPhone},    {"AM", ModeGroup::kPhone},
    {"FM", ModeGroup::kPhone},     {"WFM", ModeGroup::kPhone},
    {"DV", ModeGroup::kPhone},     {"DIGITALVOICE", ModeGroup::kPhone},
    {"DSTAR", ModeGroup::kPhone},  {"C4FM", ModeGroup::kPhone},
    {"DMR", ModeGroup::kPhone},    {"FREEDV", ModeGroup::kPhone},
    {"RTTY", ModeGroup::kData},    {"RTTYR", ModeGroup::kData},
    {"FT8", ModeGroup::kData},     {"FT4", ModeGroup::kData},
    {"MFSK", ModeGroup::kData},    {"JS8", ModeGroup::kData},
    {"Q65", ModeGroup::kData},     {"JT65", ModeGroup::kData},
    {"JT9", ModeGroup::kData},     {"JT4", ModeGroup::kData},
    {"FST4", ModeGroup::kData},    {"MSK144", ModeGroup::kData},
    {"PSK", ModeGroup::kData},     {"PSK31", ModeGroup::kData},
    {"PSK63", ModeGroup::kData},   {"BPSK31", ModeGroup::kData},
    {"OLIVIA", ModeGroup::kData},  {"CONTESTI", ModeGroup::kData},
    {"HELL", ModeGroup::kData},    {"THOR", ModeGroup::kData},
    {"DOMINO", ModeGroup::kData},  {"PKT", ModeGroup::kData},
    {"PACKET", ModeGroup::kData},  {"PKTUSB", ModeGroup::kData},
    {"PKTLSB", ModeGroup::kData},  {"PKTFM", ModeGroup::kData},
    {"DATA", ModeGroup::kData},    {"AMTOR", ModeGroup::kData},
    {"PACTOR", ModeGroup::kData},  {"WSPR", ModeGroup::kData},
    {"ARDOP", ModeGroup::kData},   {"VARA", ModeGroup::kData},
};

}  // namespace

// The ranges do not overlap (6m ends at 54000000, 5m starts at 54000001), so at most one entry
// fits and the table's order does not affect the answer.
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

ModeGroup mode_group(std::string_view mode) {
  for (const ModeEntry& m : kModes) {
    if (ieq(mode, m.mode)) return m.group;
  }
  return ModeGroup::kUnknown;
}

// *hz is written only on success; a caller's old value survives a refusal.
bool parse_mhz(std::string_view text, long long* hz) {
  size_t i = 0;
  long long whole = 0;
  size_t whole_digits = 0;
  while (i < text.size() && is_digit(text[i])) {
    // Leading zeros count as digits too. Seven digits keep the result below 10^13, far inside a
    // long long.
    if (++whole_digits > 7) return false;
    whole = whole * 10 + (text[i++] - '0');
  }
  long long frac = 0;
  size_t frac_digits = 0;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && is_digit(text[i])) {
      // Six decimals are whole hertz. Later ones may only be zeros: "7.0500000" passes,
      // "7.0500001" does not.
      if (frac_digits < 6) {
        frac = frac * 10 + (text[i] - '0');
        ++frac_digits;
      } else if (text[i] != '0') {
        return false;  // below one hertz
      }
      ++i;
    }
  }
  // Any character left over, such as a sign, a letter or a second point, refuses the text, and so
  // does a lone ".". Digits on one side of the point are enough: ".5" is 500000.
  if (i != text.size() || (whole_digits == 0 && frac_digits == 0)) return false;
  // Scales the decimals to hertz: "7.050" gives frac 50 after three digits, then 50000, so the sum
  // is 7050000.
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
  if (number.empty()) return out;
  // A band name: the number and its unit ("40m", "1.25cm", "70CM").
  size_t unit = i;
  while (unit < text.size() && (upper(text[unit]) == 'C' || upper(text[unit]) == 'M')) ++unit;
  // Letters C and M after the number may be a unit or the start of a mode. "7.050CW" yields the
  // candidate "7.050C", which names no band, so i stays behind the number and "CW" is kept for the
  // mode.
  if (unit > i) {
    const Band* b = band_by_name(text.substr(start, unit - start));
    if (b) {
      out.band = b;
      i = unit;
    }
  }
  // A band name leaves has_hz false and hz 0. A number outside the bands still sets both and keeps
  // its mode: "7050_CW" is 7050 MHz with no band and mode "CW".
  if (!out.band) {
    long long hz;
    if (!parse_mhz(number, &hz)) return out;
    out.has_hz = true;
    out.hz = hz;
    out.band = band_of_hz(hz);
  }
  // One separator is skipped, then spaces at both ends; a second underscore would stay in the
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
  // The zero padding keeps each decimal in its place: 7050000 leaves 50000, written "050000",
  // whose first three digits are "050".
  std::snprintf(frac, sizeof frac, "%06lld", hz % 1000000);
  // Joined piece by piece: GCC 12 warns about the temporaries of "_" + text
  // in Release.
  std::string tail;
  if (!mode.empty()) {
    tail += '_';
    tail.append(mode);
  }
  // Drops one decimal at a time until the text fits, and the point goes with the last one. At
  // width 12, 10368100000 with "SSB" is 13 bytes as "10368.100_SSB" and fits as "10368.10_SSB".
  for (int decimals = 3; decimals >= 0; --decimals) {
    std::string s = whole;
    if (decimals > 0) {
      s += '.';
      s.append(frac, static_cast<size_t>(decimals));
    }
    s += tail;
    if (s.size() <= width) return s;
  }
  return "";
}
