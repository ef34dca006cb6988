/*
 * Reads the same .adx texts with both readers and compares what they give. Each reader's records
 * are turned into one string as they arrive, since their values live only until the callback
 * returns, and the two strings are then compared whole. A table of small texts also says which
 * ones the own reader must take and which it must leave to expat. A second test puts a freshly
 * exported log through the same comparison, so the writer and the readers are held together.
 */
#include "zaro/interchange/adx.h"

#include <gtest/gtest.h>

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

Read by_own(const std::string& text) {
  Read r;
  AdifFile file;
  // `dump` appends copies of the values, which are gone after the callback. Should reading start
  // over, records already dumped would stay in the string.
  r.read = adx_read_own(text, &file, [&](const AdifFields& f) { dump(f, &r.records); });
  // The reader's own count follows the last record's line, so a count that disagrees with the
  // other reader's shows even where the records match. Two records with the LoTW mark end the
  // string in "2 lotw".
  r.records += std::to_string(file.records) + (file.lotw ? " lotw" : "");
  return r;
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

// Wherever the own reader reads a text, expat reads it the same; where expat
// refuses one, so does the own reader. The texts the own reader reads are
// the forms .adx files take; the others (which it hands to expat) are XML
// that it would read otherwise than expat, or that is not well-formed.
TEST(AdxOwnReader, ReadsWhatExpatReadsTheSameAndHandsOverTheRest) {
  // In these literals a hex escape runs on over all hex digits that follow it, so the character
  // after one must not be a hex digit; here it is the "<" of the end tag.
  const struct {
    std::string text;
    // What `adx_read_own` must return. False says nothing about expat, which may well read the
    // text, as with a comment or CDATA.
    bool own_reads;
    const char* what;
  } kCases[] = {
      {adx(record("<CALL>JA1ABC</CALL>") + record("<CALL>W1AW</CALL>")), true, "plain fields"},
      {adx(record("<call>JA1ABC</call><Qth>tokyo</Qth>")), true, "names in any letter case"},
      {adx(record("<CALL>JA1ABC</CALL><QSO_DATE>20261221</QSO_DATE><CALL>W1AW</CALL>")), true,
       "a field twice: the first counts"},
      {adx(record("<COMMENT>&amp;&lt;&gt;&quot;&apos;</COMMENT><CALL>JA1ABC</CALL>")), true, "only references"},
      {adx(record("<COMMENT>abcdefg&amp;hijklmn&#x4A;opqrstu&#65;</COMMENT>")), true,
       "references across the bytes the reader takes as one word"},
      {adx(record("<COMMENT>a&#9;b&#10;c&#13;d\te\nf</COMMENT>")), true, "tab, LF, and CR as a reference"},
      {adx(record("<NAME_INTL>山田 太郎 🎉</NAME_INTL><QTH>横浜市</QTH>")), true, "UTF-8 texts"},
      {adx(record("<COMMENT>a ] b ]] c > d</COMMENT>")), true, "brackets and > in a text"},
      {adx(record("<APP PROGRAMID=\"ZARO\" FIELDNAME=\"CALL\" TYPE=\"S\">JA1ABC</APP>"
                  "<APP PROGRAMID=\"ZARO\" FIELDNAME=\"qra_cp932\" TYPE=\"S\">8E52</APP>"
                  "<APP PROGRAMID=\"ZARO\" FIELDNAME=\"NOSUCHFIELD\" TYPE=\"S\">x</APP>"
                  "<APP PROGRAMID=\"ZARO\" FIELDNAME=\"AFIELDNAMEPASTFIFTEEN\" TYPE=\"S\">x</APP>")),
       true, "zaro's own fields, one of them in small letters, and names the import does not read"},
      {adx(record("<APP FIELDNAME=\"CALL\" TYPE=\"S\" PROGRAMID=\"ZARO\">JA1ABC</APP>"
                  "<APP PROGRAMID=\"zaro\" FIELDNAME=\"QTH\">TOKYO</APP>"
                  "<APP  PROGRAMID=\"ZARO\" FIELDNAME=\"MEMO\" TYPE=\"S\">x</APP>")),
       true, "zaro's fields with their attributes in another order, case or spacing"},
      {adx(record("<APP_ZARO_CALL>JA1ABC</APP_ZARO_CALL>") +
           record("<APP PROGRAMID=\"ZARO\" FIELDNAME=\"CALL\" TYPE=\"S\">W1AW</APP>")),
       true, "one of zaro's fields in its two forms, in one place of two records"},
      {adx(record("<CALL>JA1ABC</CALL><QSO_DATE>20261221</QSO_DATE>") +
           record("<QSO_DATE>20261222</QSO_DATE><CALL>W1AW</CALL>") + record("<STATE>13</STATE><CALL>K1ABC</CALL>") +
           record("<APP PROGRAMID=\"ZARO\" FIELDNAME=\"QRA\" TYPE=\"S\">TARO</APP><APP_ZARO_JCCG_CP932>31</APP_ZARO_JCCG_CP932>") +
           record("<APP PROGRAMID=\"ZARO\" FIELDNAME=\"QTH\" TYPE=\"S\">TOKYO</APP><APP_ZARO_JCCG_CP933>31</APP_ZARO_JCCG_CP933>")),
       true, "fields in another order from record to record, names that differ in their later bytes"},
      {adx(record("<ABCDEFGHIJKLMNOPQRSTUVW>x</ABCDEFGHIJKLMNOPQRSTUVW>"
                  "<ABCDEFGHIJKLMNOPQRSTUVWX>x</ABCDEFGHIJKLMNOPQRSTUVWX>"
                  "<A_NAME_WELL_PAST_TWENTY_FOUR_BYTES>x</A_NAME_WELL_PAST_TWENTY_FOUR_BYTES><CALL>JA1ABC</CALL>")),
       true, "names of 23, 24 and more bytes"},
      {adx(record("<USERDEF FIELDNAME=\"call\">JA1ABC</USERDEF><USERDEF FIELDID=\"1\">x</USERDEF>")), true,
       "USERDEF fields"},
      {adx(record("<APP PROGRAMID=\"LoTW\" FIELDNAME=\"MODEGROUP\" TYPE=\"S\">CW</APP><CALL>JA1ABC</CALL>")), true,
       "a LoTW field in a record"},
      {adx(record("<APP_LoTW_RXQSL>2026-12-22</APP_LoTW_RXQSL><CALL>JA1ABC</CALL>")), true,
       "a LoTW field in the other form"},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><ADX><HEADER><APP PROGRAMID=\"LoTW\" FIELDNAME=\"NUMREC\">1</APP>"
       "</HEADER><RECORDS><RECORD><CALL>JA1ABC</CALL></RECORD></RECORDS></ADX>",
       true, "a LoTW field in the header, and a last field close to the end"},
      {adx(record("<STATE>a\r\nb</STATE><CALL>JA1ABC</CALL>")) + "\r\n", true,
       "CR in a field the import does not read"},

      {adx(record("<CALL>JA1\rABC</CALL>")), false, "CR in a field's text, which expat makes LF"},
      {adx(record("<CALL>JA1&nbsp;</CALL>")), false, "an entity XML does not know"},
      {adx(record("<CALL>JA1&#x3042;</CALL>")), false, "a reference past ASCII"},
      {adx(record("<CALL>JA1&#1;</CALL>")), false, "a reference to a control character"},
      {adx(record("<CALL>JA1&amp</CALL>")), false, "a reference without its ;"},
      {adx(record("<CALL>JA1<!-- x --></CALL>")), false, "a comment"},
      {adx(record("<CALL><![CDATA[JA1ABC]]></CALL>")), false, "CDATA"},
      {adx(record("<CALL>JA1 ]]> x</CALL>")), false, "]]> in a text"},
      {adx(record("<CALL>JA<B>1</B>ABC</CALL>")), false, "an element inside a field"},
      {adx(record("<CALL/><QTH>TOKYO</QTH>")), false, "an empty element"},
      {adx(record("<CALL >JA1ABC</CALL >")), false, "a blank inside a tag"},
      {adx(record("<CALL>JA1ABC</call>")), false, "an end tag of another name"},
      {adx(record("<CALL>JA1ABC</CALL")), false, "an end tag without its >"},
      {adx(record("<APP PROGRAMID='ZARO' FIELDNAME='CALL' TYPE='S'>JA1ABC</APP>")), false, "attributes in '"},
      {adx(record("<APP PROGRAMID=\"ZARO\" PROGRAMID=\"ZARO\" FIELDNAME=\"CALL\">JA1ABC</APP>")), false,
       "an attribute twice"},
      {adx(record("<APP PROGRAMID=\"ZARO\" FIELDNAME=\"CALL\" TYPE=\"S\"/>")), false, "zaro's field, empty"},
      {adx(record("<APP PROGRAMID=\"ZARO\" FIELDNAME=\"CA&amp;LL\" TYPE=\"S\">x</APP>")), false,
       "a reference in an attribute"},
      {adx(record("<CALL>JA1\xC0\x81</CALL>")), false, "an overlong UTF-8 character"},
      {adx(record("<CALL>JA1\xED\xA0\x80</CALL>")), false, "a surrogate in UTF-8"},
      {adx(record("<CALL>JA1\xE5\xB1</CALL>")), false, "a UTF-8 character cut short"},
      {adx(record("<CALL>JA1\x01</CALL>")), false, "a control character"},
      {adx(record("<CALL>JA1ABC</CALL>") + "<ITEM>x</ITEM>"), false, "another element among the records"},
      {adx(record("<CALL>JA1ABC</CALL>")) + "<ADX></ADX>", false, "a second root"},
      {adx(record("<CALL>JA1ABC</CALL>")) + "x", false, "text after the root"},
      {adx(record("<CALL>JA1ABC</CALL>")).substr(0, 200), false, "a text cut short in a record"},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE ADX>\n" + adx(record("<CALL>JA1ABC</CALL>")).substr(41),
       false, "a DOCTYPE"},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LOG><RECORDS><RECORD><CALL>JA1ABC</CALL></RECORD></RECORDS></LOG>",
       false, "a root other than ADX"},
  };
  for (const auto& c : kCases) {
    Read own = by_own(c.text), expat = by_expat(c.text);
    EXPECT_EQ(own.read, c.own_reads) << c.what;
    // Goes by what the own reader did, not by what the table expects, so a text it takes against
    // expectation is still compared. After a false its records are void and there is nothing to
    // compare.
    if (own.read) {
      EXPECT_TRUE(expat.read) << c.what;
      EXPECT_EQ(own.records, expat.records) << c.what;
    }
  }
}

// zaro's own export, with texts that take references and kanji, is read by
// the own reader (expat would read it too, several times slower), and the
// same as expat reads it.
class AdxOwnExport : public ixtest::Dir {};

TEST_F(AdxOwnExport, IsReadByTheOwnReaderAsExpatReadsIt) {
  ixtest::TempLog l(dir_);
  l.add({"JA1ABC", "Dec/21/2026", "08:30", "7.050_CW", "599", "579", "TARO", "TOKYO", "1001", "*", "J--", "PM95"});
  // The name and address bytes are not UTF-8, as an .adx text must be, so this entry depends on
  // the export converting them. A control character such as \x01 that reaches the record writer's
  // text goes through `adx_escape`, which writes "?" for it.
  l.add({"JH1XYZ/1", "Jan/06/1994", "08:00", "21.200 SSB", "59", "59", "\x8E\x52\x93\x63",  // 山田
         "\x89\xA1\x95\x6C\x8E\x73", "110103", "\xED\x40 \x01", "N*-", ""});                 // 横浜市
  // Has every character that is written as a reference except CR and LF: `"world" <&>` goes out as
  // `&quot;world&quot; &lt;&amp;&gt;`, and the tab as a character reference.
  l.add({"W1AW", "Dec/21/2026", "09:00", "14.074FT8", "-10", "-12", "", "*", "*", "hello, \"world\" <&>\t", "JL*",
         "FN31"});
  ExportResult e = export_log(l.log(), Format::kAdx, tokyo_, "20261222 000000");
  // Stops here on a failed export, showing its error, as the readers would have no proper text to
  // work on.
  ASSERT_TRUE(e.ok) << e.error;
  Read own = by_own(e.text), expat = by_expat(e.text);
  // The check that matters most: were the own reader to refuse the export, expat could still read
  // it and nothing but the speed would tell.
  ASSERT_TRUE(own.read);
  ASSERT_TRUE(expat.read);
  EXPECT_EQ(own.records, expat.records);
}

}  // namespace
