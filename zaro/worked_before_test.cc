#include "zaro/worked_before.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/cp932.h"
#include "tests/helpers/global_state.h"
#include "tests/helpers/temp_log_dir.h"

namespace {

using zaro::WorkedVerdict;

TEST(WorkedBefore, JudgedByBandAndModeGroup) {
  struct Case {
    const char* now;
    std::vector<std::string> earlier;
    WorkedVerdict want;
  } cases[] = {
      // The operator's three forms give band and mode alike.
      {"7.050_CW", {"7.010CW"}, WorkedVerdict::kBandMode},
      {"7.050CW", {"7.020 CW"}, WorkedVerdict::kBandMode},
      {"7.050 cw", {"7.199_CWR"}, WorkedVerdict::kBandMode},
      // Same band, another mode group; another band.
      {"7.050_CW", {"7.150_SSB"}, WorkedVerdict::kBandNewMode},
      {"7.050_CW", {"14.050_CW", "3.5CW"}, WorkedVerdict::kNewBand},
      // Phone modes are one group, data modes another.
      {"14.200_SSB", {"14.300_FM", "14.074_FT8"}, WorkedVerdict::kBandMode},
      {"14.074_DATA", {"14.074_FT8"}, WorkedVerdict::kBandMode},
      {"14.074_DATA", {"14.200_SSB"}, WorkedVerdict::kBandNewMode},
      // Image modes are a group of their own.
      {"14.230_SSTV", {"14.230_FAX"}, WorkedVerdict::kBandMode},
      {"14.230_SSTV", {"14.230_SSB", "14.074_FT8"}, WorkedVerdict::kBandNewMode},
      // A mode the table does not know (a misspelling) matches by its letters,
      // and never a mode the table knows.
      {"14.230_SSTVX", {"14.230_sstvx"}, WorkedVerdict::kBandMode},
      {"14.230_SSTVX", {"14.230_SSTV", "14.230_FAXX"}, WorkedVerdict::kBandNewMode},
      // A band name counts as the band.
      {"7.050_CW", {"40m_CW"}, WorkedVerdict::kBandMode},
      // No mode in the contact's own text: the band alone.
      {"7.050", {"7.000_CW"}, WorkedVerdict::kBand},
      {"7.050", {"21.0_CW"}, WorkedVerdict::kNewBand},
      // An earlier text without a mode is the band, never the mode.
      {"7.050_CW", {"7.050"}, WorkedVerdict::kBandNewMode},
      // An earlier text that gives no band is claimed as neither.
      {"7.050_CW", {"", "*", "CW", "7.5_CW", "abc"}, WorkedVerdict::kNewBand},
      // The contact's own band unknown: nothing more is said.
      {"", {"7.050_CW"}, WorkedVerdict::kNotJudged},
      {"CW", {"7.050_CW"}, WorkedVerdict::kNotJudged},
      {"7.5_CW", {"7.5_CW"}, WorkedVerdict::kNotJudged},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zaro::judge_worked_before(c.now, c.earlier), c.want) << c.now << " / " << c.earlier[0];
  }
}

TEST(WorkedBefore, Texts) {
  EXPECT_EQ(cp932_to_utf8(zaro::worked_before_text(WorkedVerdict::kBandMode)), "ﾊﾞﾝﾄﾞﾄ ﾓｰﾄﾞﾓ ｵﾅｼﾞﾃﾞｽ");
  EXPECT_EQ(cp932_to_utf8(zaro::worked_before_text(WorkedVerdict::kBandNewMode)), "ﾊﾞﾝﾄﾞﾊ ｵﾅｼﾞ ﾓｰﾄﾞﾊ ﾊｼﾞﾒﾃﾃﾞｽ");
  EXPECT_EQ(cp932_to_utf8(zaro::worked_before_text(WorkedVerdict::kBand)), "ﾊﾞﾝﾄﾞﾊ ｵﾅｼﾞﾃﾞｽ");
  EXPECT_EQ(cp932_to_utf8(zaro::worked_before_text(WorkedVerdict::kNewBand)), "ｺﾉﾊﾞﾝﾄﾞﾊ ﾊｼﾞﾒﾃﾃﾞｽ");
  EXPECT_EQ(zaro::worked_before_text(WorkedVerdict::kNotJudged), nullptr);
}

class WorkedBeforeLog : public TempLogDir {};

TEST_F(WorkedBeforeLog, TheMatchesAndTheirFrqTextsOnly) {
  start_silent_speech(dir_);
  open_plain_log(dir_);
  append_csv("JA1ABC,Jan/01/1994,09:00,7.050CW,599,579,A,B,1,*,J--,PM95");
  append_csv("JR2XYZ,Jan/01/1994,09:10,14.074_FT8,599,579,A,B,1,*,J--,PM95");
  append_csv("JA1ABC/1,Jan/02/1994,09:20,21.2 SSB,599,579,A,B,1,*,J--,PM95");
  append_csv("JA1ABC,Jan/03/1994,09:30,123456789012,599,579,A,B,1,*,J--,PM95");
  std::vector<int16_t> matches;
  EXPECT_EQ(zaro::log_search(zaro::g.log, "ja1abc", 0, true, &matches), 3);
  EXPECT_EQ(matches, (std::vector<int16_t>{0, 2, 3}));
  // The whole width of the field, and nothing of the next one.
  EXPECT_EQ(zaro::frq_texts_of(zaro::g.log, matches),
            (std::vector<std::string>{"7.050CW", "21.2 SSB", "123456789012"}));
  // A record past the end gives an empty text.
  EXPECT_EQ(zaro::frq_texts_of(zaro::g.log, {9}), (std::vector<std::string>{""}));
  // The first match only, as View mode searches.
  matches.clear();
  EXPECT_EQ(zaro::log_search(zaro::g.log, "JA1ABC", 1, false, &matches), 2);
  EXPECT_EQ(matches, (std::vector<int16_t>{2}));
}

}  // namespace
