// The amateur bands as ADIF names them, the mode groups, and the operator's
// Frq&Mode texts ("7.050_CW", "7.050CW", "7.050 CW", "430.10 FM", "40m_CW"):
// one table for the interchange files, the radio and the worked-before check.
// Frequencies are held in whole hertz, so that a text is cut, never rounded.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct Band {
  const char* name;  // ADIF's band name, "40m"
  long long low_hz, high_hz;  // edges, both inside the band
};

// The band a frequency lies in; nullptr outside every band.
const Band* band_of_hz(long long hz);
// The band of a name such as "40m" or "70CM", letter case aside; nullptr when unknown.
const Band* band_by_name(std::string_view name);

enum class ModeGroup { kUnknown, kCw, kPhone, kImage, kData };

// One name of a mode: each of ADIF's modes and submodes (3.1.6), and the
// names operators and radios give some of them ("CWR", "PKTUSB", "DV").
struct Mode {
  std::string_view name;          // in capitals, "PSK31"
  ModeGroup group;                // CW; phone (SSB, AM, FM, digital voice); image (SSTV, FAX, ATV); data
  std::string_view adif_mode;     // ADIF's MODE for it ("PSK"); empty when ADIF has none ("DATA")
  std::string_view adif_submode;  // ADIF's SUBMODE ("PSK31"), or empty
};
// The mode of a name, letter case aside; nullptr for a name the table does
// not know.
const Mode* mode_by_name(std::string_view name);
// Every name, in the order of its bytes.
const std::vector<Mode>& every_mode();
// The group of a name; kUnknown for an empty or unknown one.
ModeGroup mode_group(std::string_view mode);
// Two modes are the same when the table knows both and they share a group,
// or, when it does not know one of them (a misspelling, "PSK31X"), when they
// are the same letters, letter case aside.
bool same_mode(std::string_view a, std::string_view b);

// A decimal number of MHz ("7.050", "1296", "14.0745") in hertz. False for
// anything else (signs, exponents, letters, more than six decimals that are
// not zeros, a value past 10^7 MHz).
bool parse_mhz(std::string_view text, long long* hz);

// A Frq&Mode text taken apart. A text that begins with no number, or whose
// number is not a frequency of any band and not a band name, gives no band.
struct FrqMode {
  bool has_hz = false;         // a frequency was written
  long long hz = 0;
  const Band* band = nullptr;  // from the frequency, or from a band name ("40m_CW")
  std::string mode;            // what follows the number and its separator ("CW"), may be empty
};
FrqMode parse_frq_mode(std::string_view text);

// "MHz_MODE" in at most `width` bytes: three decimals, or as many as fit (cut,
// not rounded), the whole MHz and the mode always whole ("1296.100_SSB",
// "10368.10_SSB"); without a mode, the number alone. Empty when even the
// whole MHz and the mode do not fit.
std::string format_frq_mode(long long hz, std::string_view mode, size_t width = 12);
