#include "zaro/interchange/adx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/helpers/interchange_log.h"
#include "zaro/interchange/export.h"

using namespace zaro;

namespace {

// What one reader made of a text. The string is filled even where the reader returned false, so it
// is fit for comparison only once `read` has been checked.
struct Read {
  bool read = false;
  std::string records;  // each record's position, first byte and slots with values; then the count and LoTW mark
};

// Copies a record into text. Slots go out in rising number, so the order of the fields in the file
// does not show, and a field that has no slot is not compared at all. A record of position 1 at
// byte 108 with "CW" in slot 3 gives "1@108|3=CW".
void dump(const AdifFields& r, std::string* out) {
  out->append(std::to_string(r.position)).append("@").append(std::to_string(r.offset));
  for (int s = 0; s < kAdifSlotCount; ++s) {
    // A slot without a value is left out, while one holding an empty value would still write its
    // number and "=", so the two stay distinct in the comparison.
    if (const std::string_view* v = r.find(s)) out->append("|").append(std::to_string(s)).append("=").append(*v);
  }
  out->append("\n");
}

// Calls expat's reader directly rather than `adx_read`, which could answer with the own reader and
// leave it compared with itself.
Read by_expat(const std::string& text) {
  Read r;
  AdifFile file;
  std::string err;
  // The error text is dropped: the tests look only at whether the text was read.
  r.read = adx_read_expat(text, &file, &err, [&](const AdifFields& f) { dump(f, &r.records); });
  r.records += std::to_string(file.records) + (file.lotw ? " lotw" : "");
  return r;
}

// These are 108 bytes, so the first record starts at byte 108. The case that cuts its text to 200
// bytes counts on this: with a CALL of six letters the cut falls inside the </BAND> of `kMore`. A
// longer or shorter head moves that cut.
const std::string kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ADX>\r\n<HEADER>\r\n<PROGRAMID>zaro</PROGRAMID>\r\n"
                          "</HEADER>\r\n<RECORDS>\r\n";
const std::string kTail = "</RECORDS>\r\n</ADX>\r\n";
// Fields that put what is tried far enough from the end of the text for the
// reader's word-wide reads.
const std::string kMore = "<QSO_DATE>20261220</QSO_DATE><TIME_ON>2330</TIME_ON><BAND>40m</BAND><MODE>CW</MODE>"
                          "<COMMENT>a comment that is long enough</COMMENT>";

// The fields of a case come before those of `kMore`, so a case that gives QSO_DATE or COMMENT
// itself holds that name twice, its own first.
std::string record(const std::string& fields) { return "<RECORD>" + fields + kMore + "</RECORD>\r\n"; }
// Puts the records in unchanged, so a case can slip another element between them. Whatever is
// appended to the result stands after the root's end tag.
std::string adx(const std::string& records) { return kHead + records + kTail; }

// The forms .adx files take, read field by field: names in any letter case,
// the first of a field twice, references, UTF-8, zaro's own application
// fields; and texts that are no ADX refused.
TEST(AdxReader, ReadsTheFormsOfAdxAndRefusesWhatIsNone) {
  const struct {
    std::string text;
    const char* records;  // nullptr: refused
  } kCases[] = {
      {adx(record("<call>JA1ABC</call>")), "1@"},
      {adx(record("<CALL>JA1ABC</CALL><CALL>W1AW</CALL>")), "JA1ABC"},
      {adx(record("<COMMENT>&amp;&lt;&#65;</COMMENT><CALL>JA1ABC</CALL>")), "&<A"},
      {adx(record("<NAME_INTL>山田 太郎</NAME_INTL><CALL>JA1ABC</CALL>")), "山田 太郎"},
      {adx(record("<APP PROGRAMID=\"ZARO\" FIELDNAME=\"CALL\" TYPE=\"S\">JA1ABC</APP>")), "JA1ABC"},
      {adx(record("<CALL>JA1ABC</CALL>")).substr(0, 200), nullptr},
      {"<?xml version=\"1.0\"?><LOG><RECORDS><RECORD><CALL>JA1ABC</CALL></RECORD></RECORDS></LOG>", nullptr},
  };
  for (const auto& c : kCases) {
    Read r = by_expat(c.text);
    EXPECT_EQ(r.read, c.records != nullptr) << c.text;
    if (c.records) {
      EXPECT_NE(r.records.find(c.records), std::string::npos) << r.records;
    }
  }
}

// A text nested far deeper than ADX nests is refused at once, and a field
// text of many megabytes is kept only in part: memory follows neither.
TEST(AdxReader, DeepNestingAndHugeTextsAreBounded) {
  std::string deep = "<?xml version=\"1.0\"?><ADX><RECORDS><RECORD>";
  for (int i = 0; i < 200000; ++i) deep += "<X>";
  AdifFile file;
  std::string err;
  EXPECT_FALSE(adx_read_expat(deep, &file, &err, [](const AdifFields&) {}));
  EXPECT_NE(err.find("nested more than"), std::string::npos) << err;
  const std::string big = adx(record("<CALL>JA1ABC</CALL><COMMENT>" + std::string(8 << 20, 'x') + "</COMMENT>"));
  size_t longest = 0;
  EXPECT_TRUE(adx_read_expat(big, &file, &err, [&](const AdifFields& f) {
    for (int s = 0; s < kAdifSlotCount; ++s) {
      if (const std::string_view* v = f.find(s)) longest = std::max(longest, v->size());
    }
  }));
  EXPECT_LT(longest, size_t{1} << 20);
  EXPECT_GT(longest, 1000u);
}

}  // namespace
