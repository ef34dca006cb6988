/*
 * Checks the band and mode lookups and the Frq&Mode conversions with GoogleTest, through the
 * public functions alone. Most tests run a list of cases and print the input beside a failure, so
 * the case at fault can be told from the others. Some checks lean on the tables as a whole, such
 * as the order and uniqueness of the mode names, and so also guard rows added later.
 */
#include "common/band.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Tries values on and one hertz beyond the edges: 7300000 is in 40m, 7300001 and 6999999 are in no
// band.
TEST(Band, FrequenciesFallInTheirBandEdgesIncluded) {
  struct Case {
    long long hz;
    const char* band;  // nullptr: outside every band
  } cases[] = {
      {1810000, "160m"},  {1907500, "160m"},    {3535000, "80m"},   {7000000, "40m"},
      {7300000, "40m"},   {7300001, nullptr},   {6999999, nullptr}, {14074000, "20m"},
      {50100000, "6m"},   {54000000, "6m"},     {54000001, "5m"},   {145000000, "2m"},
      {433000000, "70cm"}, {1296100000, "23cm"}, {10368100000LL, "3cm"}, {0, nullptr},
  };
  for (const Case& c : cases) {
    const Band* b = band_of_hz(c.hz);
    if (!c.band) {
      EXPECT_EQ(b, nullptr) << c.hz;
    } else {
      // ASSERT leaves the test on nullptr, so the next line cannot dereference it; EXPECT would go
      // on.
      ASSERT_NE(b, nullptr) << c.hz;
      EXPECT_STREQ(b->name, c.band) << c.hz;
    }
  }
  // Compares addresses: both lookups have to return the same row of the one table, not just equal
  // names.
  EXPECT_EQ(band_by_name("70CM"), band_of_hz(430000000));
  EXPECT_EQ(band_by_name("1.25m"), band_of_hz(223000000));
  EXPECT_EQ(band_by_name("41m"), nullptr);
}

// The lower-case names check the folding, and "CWR" and "PKTUSB" the names that ADIF itself does
// not have.
TEST(Band, ModeGroups) {
  EXPECT_EQ(mode_group("cw"), ModeGroup::kCw);
  EXPECT_EQ(mode_group("CWR"), ModeGroup::kCw);
  EXPECT_EQ(mode_group("SSB"), ModeGroup::kPhone);
  EXPECT_EQ(mode_group("fm"), ModeGroup::kPhone);
  EXPECT_EQ(mode_group("FT8"), ModeGroup::kData);
  EXPECT_EQ(mode_group("PKTUSB"), ModeGroup::kData);
  EXPECT_EQ(mode_group(""), ModeGroup::kUnknown);
  EXPECT_EQ(mode_group("XYZ"), ModeGroup::kUnknown);
  EXPECT_EQ(mode_group("sstv"), ModeGroup::kImage);
}

TEST(Band, EveryModeNameOnceWithAdifsModeAndSubmode) {
  const std::vector<Mode>& all = every_mode();
  // Strictly less proves two things at once: the order the binary search needs, and that no name
  // is there twice.
  for (size_t i = 1; i < all.size(); ++i) EXPECT_LT(all[i - 1].name, all[i].name);
  struct Case {
    const char* name;
    ModeGroup group;
    const char* mode;
    const char* submode;
  } cases[] = {
      {"jt6m", ModeGroup::kData, "JT6M", ""},           {"OPERA-BEACON", ModeGroup::kData, "OPERA", "OPERA-BEACON"},
      {"ISCAT", ModeGroup::kData, "ISCAT", ""},         {"T10", ModeGroup::kData, "T10", ""},
      {"Usb", ModeGroup::kPhone, "SSB", "USB"},         {"M17", ModeGroup::kPhone, "DIGITALVOICE", "M17"},
      {"PSK31", ModeGroup::kData, "PSK", "PSK31"},      {"VARA FM 9600", ModeGroup::kData, "DYNAMIC", "VARA FM 9600"},
      {"SCAMP_OO", ModeGroup::kData, "MTONE", "SCAMP_OO"}, {"PCW", ModeGroup::kCw, "CW", "PCW"},
      {"ATV", ModeGroup::kImage, "ATV", ""},            {"PKTUSB", ModeGroup::kData, "PKT", ""},
      {"DATA", ModeGroup::kData, "", ""},               {"CWR", ModeGroup::kCw, "CW", ""},
  };
  for (const Case& c : cases) {
    const Mode* m = mode_by_name(c.name);
    ASSERT_NE(m, nullptr) << c.name;
    EXPECT_EQ(m->group, c.group) << c.name;
    EXPECT_EQ(m->adif_mode, c.mode) << c.name;
    EXPECT_EQ(m->adif_submode, c.submode) << c.name;
  }
  // Each submode's mode is itself in the table, in the same group.
  for (const Mode& m : all) {
    // "DATA" has no ADIF mode, and looking up an empty name would give nullptr and fail the
    // assertion below.
    if (m.adif_mode.empty()) continue;
    const Mode* parent = mode_by_name(m.adif_mode);
    ASSERT_NE(parent, nullptr) << m.name;
    EXPECT_EQ(parent->group, m.group) << m.name;
  }
  // A near miss: the search stops at a neighbouring name, which must not be taken for a match.
  EXPECT_EQ(mode_by_name("JT6MX"), nullptr);
  EXPECT_EQ(mode_by_name(""), nullptr);
}

// The first three pairs are known names and go by group; the rest hold "PSK31X", which the table
// lacks, and go by letters, so even "PSK31" differs from it.
TEST(Band, SameModeByGroupOrByLetters) {
  EXPECT_TRUE(same_mode("AM", "usb"));
  EXPECT_FALSE(same_mode("AM", "JT6M"));
  EXPECT_TRUE(same_mode("OPERA", "ISCAT"));
  EXPECT_TRUE(same_mode("PSK31X", "psk31x"));
  EXPECT_FALSE(same_mode("PSK31X", "PSK31"));
  EXPECT_FALSE(same_mode("PSK31X", "PSK31Y"));
}

TEST(Band, MhzTextsInHertz) {
  long long hz = -1;
  EXPECT_TRUE(parse_mhz("7.050", &hz));
  EXPECT_EQ(hz, 7050000);
  EXPECT_TRUE(parse_mhz("1296", &hz));
  EXPECT_EQ(hz, 1296000000);
  EXPECT_TRUE(parse_mhz("14.0745", &hz));
  EXPECT_EQ(hz, 14074500);
  EXPECT_TRUE(parse_mhz(".5", &hz));
  EXPECT_EQ(hz, 500000);
  // A seventh decimal is fine while it is zero; "7.0500001" in the list below is not.
  EXPECT_TRUE(parse_mhz("7.0500000", &hz));
  EXPECT_EQ(hz, 7050000);
  // Each text breaks a different rule or breaks it in a different place: no digits, a sign, a
  // letter, an exponent, a part of a hertz, eight whole digits, a comma for the point.
  for (const char* bad : {"", ".", "-7.05", "7.05a", "1e6", "7.0500001", "12345678", "7,050"}) {
    EXPECT_FALSE(parse_mhz(bad, &hz)) << bad;
  }
}

// Covers each separator, none at all, and blanks around the text. "7050_CW" has a mode but no
// band, while "CW" has neither, since reading stops without a number.
TEST(Band, TheOperatorsFormsOfFrqAndMode) {
  struct Case {
    const char* text;
    const char* band;
    const char* mode;
  } cases[] = {
      {"7.050_CW", "40m", "CW"},   {"7.050CW", "40m", "CW"},      {"7.050 CW", "40m", "CW"},
      {"430.10 FM", "70cm", "FM"}, {"14.074_FT8", "20m", "FT8"},  {"40m_CW", "40m", "CW"},
      {"70CM FM", "70cm", "FM"},   {"1.25m_FM", "1.25m", "FM"},   {"7.050", "40m", ""},
      {"7050_CW", nullptr, "CW"},  {"CW", nullptr, ""},           {"", nullptr, ""},
      {" 21.2 SSB ", "15m", "SSB"},
  };
  for (const Case& c : cases) {
    FrqMode f = parse_frq_mode(c.text);
    if (c.band) {
      ASSERT_NE(f.band, nullptr) << c.text;
      EXPECT_STREQ(f.band->name, c.band) << c.text;
    } else {
      EXPECT_EQ(f.band, nullptr) << c.text;
    }
    EXPECT_EQ(f.mode, c.mode) << c.text;
  }
  EXPECT_TRUE(parse_frq_mode("7.050_CW").has_hz);
  EXPECT_EQ(parse_frq_mode("7.050_CW").hz, 7050000);
  // A band name sets the band but no frequency, so has_hz is what tells the two forms apart.
  EXPECT_FALSE(parse_frq_mode("40m_CW").has_hz);
}

// Uses the default width of 12. Longer modes push decimals out one by one: "10368.1_RTTY" and
// "10368_PKTUSB" both fill it exactly, and "10368_DIGITALVOICE" with 18 bytes gives an empty text.
TEST(Band, FrqAndModeTextKeepsTheMhzAndModeWholeAndCutsDecimals) {
  EXPECT_EQ(format_frq_mode(7050000, "CW"), "7.050_CW");
  EXPECT_EQ(format_frq_mode(14074999, "SSB"), "14.074_SSB");  // cut, not rounded
  EXPECT_EQ(format_frq_mode(1296100000, "SSB"), "1296.100_SSB");
  EXPECT_EQ(format_frq_mode(10368100000LL, "SSB"), "10368.10_SSB");
  EXPECT_EQ(format_frq_mode(10368100000LL, "RTTY"), "10368.1_RTTY");
  EXPECT_EQ(format_frq_mode(145000000, "PKTFM"), "145.00_PKTFM");
  EXPECT_EQ(format_frq_mode(10368100000LL, "PKTUSB"), "10368_PKTUSB");
  EXPECT_EQ(format_frq_mode(10368100000LL, "DIGITALVOICE"), "");
  EXPECT_EQ(format_frq_mode(7050000, ""), "7.050");
}

}  // namespace
