/*
 * Checks the mapping between log texts and ADIF fields in both directions, with a Tokyo station.
 * Two tests export a contact and compare ADIF's own fields, in order, with one line of text. The
 * other two import records of other programs: one that has to be cut and changed, with notes that
 * say so, and several that must be refused with a reason.
 */
#include "zaro/interchange/contact_map.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/helpers/interchange_log.h"

using namespace zaro;

namespace {

// Joins the fields as "NAME=value " in their order, so a changed order fails too. Each field ends
// in a space, so the expected strings need one at the end. The application fields are left out,
// and without adx those meant for .adx alone.
std::string fields_of(const ExportedContact& e, bool adx) {
  std::string s;
  for (const AdifField& f : e.fields) {
    if (f.name.compare(0, 9, "APP_ZARO_") == 0 || (!adx && f.adx_only)) continue;
    s += f.name + "=" + f.value + " ";
  }
  return s;
}

class ContactMap : public ixtest::Dir {};

TEST_F(ContactMap, FrqModeAndQslInAdifsOwnFields) {
  const struct {
    const char* frq;
    const char* qsl;
    const char* want;  // ADIF's fields after TIME_ON, before the application fields
  } cases[] = {
      {"7.050_CW", "J--", "FREQ=7.050 BAND=40m MODE=CW QSL_SENT_VIA=B QSL_SENT=N QSL_RCVD=N "},
      {"7.050CW", "J*-", "FREQ=7.050 BAND=40m MODE=CW QSL_SENT_VIA=B QSL_SENT=N QSL_RCVD=Y "},
      {"430.10 FM", "J-*", "FREQ=430.100 BAND=70cm MODE=FM QSL_SENT_VIA=B QSL_SENT=Y QSL_RCVD=N "},
      {"14.074_FT8", "JL-", "FREQ=14.074 BAND=20m MODE=FT8 QSL_SENT_VIA=B QSL_SENT=N QSL_RCVD=N LOTW_QSL_RCVD=Y "},
      {"14.080_FT4", "JE-", "FREQ=14.080 BAND=20m MODE=MFSK SUBMODE=FT4 QSL_SENT_VIA=B QSL_SENT=N QSL_RCVD=N EQSL_QSL_RCVD=Y "},
      {"7.100_LSB", "N--", "FREQ=7.100 BAND=40m MODE=SSB SUBMODE=LSB QSL_SENT=I QSL_RCVD=I "},
      {"14.2_SSB", "n--", "FREQ=14.200 BAND=20m MODE=SSB QSL_SENT=I QSL_RCVD=I "},
      {"40m_CW", "*", "BAND=40m MODE=CW "},
      {"1296.1234", "*", "FREQ=1296.1234 BAND=23cm "},
      {"7.050_XYZ", "*", "FREQ=7.050 BAND=40m "},  // not ADIF's: no MODE, said in a note
  };
  for (const auto& c : cases) {
    // Only Frq&Mode and Qsl change from case to case. 08:30 in Tokyo is 23:30 UTC of the day
    // before, so each expected line begins with 20261220 and 2330.
    LogTexts t = ixtest::texts({"W1AW", "Dec/21/2026", "08:30", c.frq, "*", "*", "*", "*", "*", "*", c.qsl, "*"});
    ExportedContact e = contact_to_adif(t, tokyo_);
    EXPECT_EQ(fields_of(e, false), std::string("CALL=W1AW QSO_DATE=20261220 TIME_ON=2330 ") + c.want) << c.frq;
  }
}

TEST_F(ContactMap, JapaneseStationsTextsAndTheirIntlForms) {
  // The name is two kanji in CP932, four bytes. It can appear only as NAME_INTL, in UTF-8, and is
  // the one text counted in adx_only_texts; QTH is ASCII and appears under both names.
  LogTexts t = ixtest::texts({"JA1ABC", "Dec/21/2026", "08:30", "7.050_CW", "599", "579", "\x8E\x52\x93\x63",
                              "TOKYO", "100105", "QSL via bureau", "J--", "PM95ab"});
  ExportedContact e = contact_to_adif(t, tokyo_);
  EXPECT_EQ(fields_of(e, true),
            "CALL=JA1ABC QSO_DATE=20261220 TIME_ON=2330 FREQ=7.050 BAND=40m MODE=CW RST_SENT=599 RST_RCVD=579 "
            "NAME_INTL=\xE5\xB1\xB1\xE7\x94\xB0 QTH=TOKYO QTH_INTL=TOKYO CNTY=100105 STATE=10 DXCC=339 "
            "COMMENT=QSL via bureau COMMENT_INTL=QSL via bureau GRIDSQUARE=PM95ab "
            "QSL_SENT_VIA=B QSL_SENT=N QSL_RCVD=N ");
  EXPECT_EQ(e.adx_only_texts, 1);
  // A station abroad has no city code for ADIF.
  t[kFieldCall] = "W1AW";
  EXPECT_EQ(fields_of(contact_to_adif(t, tokyo_), false).find("CNTY"), std::string::npos);
}

TEST_F(ContactMap, ForeignTextsCutAndReplacedAreSaid) {
  AdifRecord r;
  // The call has 16 bytes and is cut to 12. "_SSB" takes 4 of the 12 bytes of Frq&Mode, which
  // leaves 8 for the frequency: 10368.12. NAME_INTL is preferred to NAME although two of its
  // characters are lost, each giving one "?" whatever its length in UTF-8.
  r.fields = {{"CALL", "ja1abc/portable9", false},
              {"QSO_DATE", "20261220", false},
              {"TIME_ON", "2330", false},
              {"FREQ", "10368.123456", false},
              {"MODE", "SSB", false},
              {"NAME_INTL", "\xC3\xA9ric \xF0\x9F\x93\xBB", false},  // é has no CP932 form, nor does the emoji
              {"NAME", "Eric", false}};
  ImportedContact c;
  std::string why;
  ASSERT_TRUE(adif_to_contact(r, false, tokyo_, &c, &why)) << why;
  EXPECT_EQ(c.texts[kFieldCall], "JA1ABC/PORTA");
  EXPECT_EQ(c.texts[kFieldFrq], "10368.12_SSB");
  EXPECT_EQ(c.texts[kFieldQra], "?ric ?");
  std::string notes;
  for (const std::string& n : c.notes) notes += n + "\n";
  EXPECT_NE(notes.find("Call cut to 12 bytes"), std::string::npos) << notes;
  EXPECT_NE(notes.find("Qra: \"?\" for characters CP932 cannot hold"), std::string::npos) << notes;
}

TEST_F(ContactMap, RecordsThatAreNoContact) {
  // Each case has a single fault, so the reason cannot come from another check. 2026 is not a leap
  // year, which makes 20260229 eight good digits but no day.
  const struct {
    std::vector<AdifField> fields;
    const char* why;
  } cases[] = {
      {{{"QSO_DATE", "20261220"}, {"TIME_ON", "2330"}}, "no CALL"},
      {{{"CALL", "W1AW"}, {"TIME_ON", "2330"}}, "no QSO_DATE"},
      {{{"CALL", "W1AW"}, {"QSO_DATE", "20261220"}}, "no TIME_ON"},
      {{{"CALL", "W1AW"}, {"QSO_DATE", "2026-12-20"}, {"TIME_ON", "2330"}}, "QSO_DATE 2026-12-20 is not a date"},
      {{{"CALL", "W1AW"}, {"QSO_DATE", "20260229"}, {"TIME_ON", "2330"}}, "not a day of the calendar"},
      {{{"CALL", "W1AW"}, {"QSO_DATE", "20261220"}, {"TIME_ON", "2360"}}, "TIME_ON 2360 is not a time"},
      {{{"CALL", "W1AW"}, {"QSO_DATE", "20261220"}, {"TIME_ON", "23:30"}}, "TIME_ON 23:30 is not a time"},
  };
  for (const auto& c : cases) {
    AdifRecord r;
    r.fields = c.fields;
    ImportedContact out;
    std::string why;
    EXPECT_FALSE(adif_to_contact(r, false, tokyo_, &out, &why));
    // The reason is searched for as a part, since the full message may go on to name the form that
    // was expected.
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
  }
}

}  // namespace
