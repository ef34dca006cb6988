#include "zaro/interchange/adif.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "zaro/state.h"

using namespace zaro;

namespace {

// A record as the reader hands it over: each slot's value, and where it is.
struct Got {
  std::map<int, std::string> values;
  long position;
  long offset;
};

struct Read {
  bool ok;
  std::vector<Got> records;
  std::vector<std::string> notes;
  bool lotw;
};

Read read(const std::string& text) {
  Read r;
  AdifFile file;
  std::string err;
  r.ok = adi_read(text, &file, &err, [&](const AdifFields& f) {
    Got g{{}, f.position, f.offset};
    for (int s = 0; s < kAdifSlotCount; ++s) {
      if (const std::string_view* v = f.find(s)) g.values[s] = std::string(*v);
    }
    r.records.push_back(g);
  });
  r.notes = file.notes;
  r.lotw = file.lotw;
  EXPECT_EQ(file.records, static_cast<long>(r.records.size()));
  return r;
}

using Values = std::map<int, std::string>;

// Texts whose tags the reader takes in its quicker ways: a name met before
// is compared with the one that followed it last time, the usual field
// (one or two digits of length, a plain value) is read in a loop of its
// own, the rest by the tag's own reading. Each text is read as it is, with
// blanks after it (so that every tag is far enough from the end for the
// quick ways), and, where it is whole records, twenty times over (so that
// every name is one met before): the records are the same each time.
TEST(AdiRead, NamesLengthsAndValuesTheSameOnEveryWay) {
  const std::string kanji = "\xE5\xB1\xB1\xE7\x94\xB0";  // 山田 in UTF-8
  std::string many_names;  // more names than the reader holds
  for (int i = 0; i < 300; ++i) many_names += "<F" + std::to_string(i) + ":1>x";
  const struct Case {
    std::string text;
    std::vector<Values> records;
    const char* note;  // a note that must be among the notes, or none at all
    bool padded;       // blanks after the text read the same
  } cases[] = {
      // Names in any case; a name a case bit away from one the import
      // reads, with DEL for "_" or a control byte for a digit, is not it.
      {"<call:4>W1AW<RST\x7FSENT:3>111<Rst_Sent:3>599<rst_rcvd:3>579<APP_ZARO_QRA_CP93\x12:2>42"
       "<APP_zaro_QRA_CP932:2>41<eOr>",
       {{{kAdifCall, "W1AW"}, {kAdifRstSent, "599"}, {kAdifRstRcvd, "579"}, {static_cast<int>(kAdifOwnHex) + kFieldQra, "41"}}},
       nullptr, true},
      // A name ended by ">" once and by ":" after; the first field of a
      // name counts.
      {"<CALL>x <CALL:4>W1AW <CALL:4>K1AB <EOR>", {{{kAdifCall, "W1AW"}}}, nullptr, true},
      // Lengths of one, two, three digits, with a leading zero, with a
      // type of one letter, none or two; values of 16, 17 and 100 bytes.
      {"<CALL:04>W1AW<NAME:16>ABCDEFGHIJKLMNOP<QTH:17>ABCDEFGHIJKLMNOPQ<COMMENT:100>" + std::string(100, 'x') +
           "<BAND:3:E>40m<MODE:2:S>CW<SUBMODE:3:>FT4<GRIDSQUARE:4:GS>PM95<EOR>",
       {{{kAdifCall, "W1AW"}, {kAdifName, "ABCDEFGHIJKLMNOP"}, {kAdifQth, "ABCDEFGHIJKLMNOPQ"},
         {kAdifComment, std::string(100, 'x')}, {kAdifBand, "40m"}, {kAdifMode, "CW"}, {kAdifSubmode, "FT4"},
         {kAdifGridsquare, "PM95"}}},
       nullptr, true},
      // A value that is not ASCII between plain ones: its bytes, or its
      // characters where the length counts those.
      {"<CALL:4>W1AW<NAME:6>" + kanji + "<QTH:5>TOKYO<EOR><CALL:4>K1AB<NAME:2>" + kanji + " <QTH:1>X<EOR>",
       {{{kAdifCall, "W1AW"}, {kAdifName, kanji}, {kAdifQth, "TOKYO"}},
        {{kAdifCall, "K1AB"}, {kAdifName, kanji}, {kAdifQth, "X"}}},
       nullptr, true},
      // Fields in another order from record to record, a field left out.
      {"<CALL:4>W1AW<QTH:1>A<NAME:1>B<EOR>\r\n<QTH:1>C<CALL:4>K1AB<EOR>\r\n<NAME:1>D<EOR>",
       {{{kAdifCall, "W1AW"}, {kAdifQth, "A"}, {kAdifName, "B"}},
        {{kAdifCall, "K1AB"}, {kAdifQth, "C"}},
        {{kAdifName, "D"}}},
       nullptr, true},
      // Names that begin alike, and a name ended by ">" where the name
      // before was followed by it with ":" last time.
      {"<QTH:1>A<CALL>x<CALL:4>W1AW<APP_ZARO_FRQMODE_CP933:2>41<EOR>"
       "<QTH:1>B<CALL:4>K1AB<APP_ZARO_FRQMODE_CP932:2>42<EOR>",
       {{{kAdifQth, "A"}, {kAdifCall, "W1AW"}},
        {{kAdifQth, "B"}, {kAdifCall, "K1AB"}, {static_cast<int>(kAdifOwnHex) + kFieldFrq, "42"}}},
       nullptr, true},
      // More names than are held.
      {many_names + "<CALL:4>W1AW<EOR>" + many_names + "<CALL:4>K1AB<EOR>",
       {{{kAdifCall, "W1AW"}}, {{kAdifCall, "K1AB"}}}, nullptr, true},
      // A name with a tab (a name may hold one) and one with a blank (no
      // tag: text between fields).
      {"<CA\tLL:1>x<CA LL:1>y<CALL:4>W1AW<EOR>", {{{kAdifCall, "W1AW"}}}, nullptr, true},
      // The text's last bytes: a value to the very end, its tag, a length
      // past the end, a tag without its ">".
      {"<CALL:4>W1AW<EOR><CALL:4>K1AB", {{{kAdifCall, "W1AW"}}}, "a record without <EOR>", true},
      {"<CALL:4>W1AW<EOR><CALL:5>K1AB", {{{kAdifCall, "W1AW"}}}, "says 5 bytes, past the end of the file", false},
      {"<CALL:4>W1AW<EOR><CALL:4", {{{kAdifCall, "W1AW"}}}, "a tag without its \">\"", true},
      {"<CALL:4>W1AW<EOR><CALL:", {{{kAdifCall, "W1AW"}}}, "a tag without its \">\"", true},
      {"<CALL:4>W1AW<EOR><CALL:>", {{{kAdifCall, "W1AW"}}}, "has no length it can be read by", true},
      {"<CALL:1234567890>W1AW<CALL:4>K1AB<EOR>", {{{kAdifCall, "K1AB"}}}, "has no length it can be read by", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto check = [&](const Read& r, size_t copies, size_t copy_size) {
      ASSERT_TRUE(r.ok);
      ASSERT_EQ(r.records.size(), c.records.size() * copies);
      const Read once = read(c.text);
      for (size_t i = 0; i < r.records.size(); ++i) {
        const size_t copy = i / c.records.size();
        EXPECT_EQ(r.records[i].values, c.records[i % c.records.size()]) << "record " << i;
        EXPECT_EQ(r.records[i].position, static_cast<long>(i + 1));
        EXPECT_EQ(r.records[i].offset, once.records[i % c.records.size()].offset + static_cast<long>(copy * copy_size));
      }
      if (c.note == nullptr) {
        EXPECT_TRUE(r.notes.empty()) << r.notes[0];
      } else {
        std::string notes;
        for (const std::string& n : r.notes) notes += n + "\n";
        EXPECT_NE(notes.find(c.note), std::string::npos) << notes;
      }
    };
    const Read once = read(c.text);
    check(once, 1, 0);
    if (c.padded) {
      const Read padded = read(c.text + std::string(200, ' '));
      check(padded, 1, 0);
      EXPECT_EQ(padded.notes, once.notes);
    }
    if (c.note == nullptr) {
      std::string twenty;
      for (int i = 0; i < 20; ++i) twenty += c.text;
      check(read(twenty), 20, c.text.size());
    }
  }
}

// Where each record begins, and what is said of damage, byte for byte.
TEST(AdiRead, OffsetsAndNotes) {
  using namespace std::string_literals;
  const std::string text = "zaro ADIF export\r\n<PROGRAMID:4>zaro\r\n<EOH>\r\n"s +
                           "<CALL:4>W1AW <EOR>\r\n"                  // byte 44
                           "<CALL:4>K1AB <EOR>\r\n"s +               // byte 64
                           "<CALL:4>JA1\0 <QSO_DATE:x>1 <eor>\r\n"s +  // 84: a zero byte; 97: no length
                           std::string(150, ' ') + "<CALL:9>W1";     // 268
  const Read r = read(text);
  ASSERT_EQ(r.records.size(), 3u);
  EXPECT_EQ(r.records[0].offset, 42);  // right after the tag before: <EOH>
  EXPECT_EQ(r.records[1].offset, 62);
  EXPECT_EQ(r.records[2].offset, 82);
  EXPECT_EQ(r.records[2].values, (Values{{kAdifCall, "JA1"}}));
  EXPECT_EQ(r.notes, (std::vector<std::string>{
                         "byte 84: field CALL holds a zero byte; taken up to it",
                         "byte 97: field QSO_DATE has no length it can be read by",
                         "byte 268: field CALL says 9 bytes, past the end of the file",
                     }));
  EXPECT_FALSE(r.lotw);
}

// A LoTW report's fields in the header or a record, in any case; an <EOR>
// in the header ends nothing.
TEST(AdiRead, LotwMark) {
  const struct {
    std::string text;
    bool lotw;
    size_t records;
  } cases[] = {
      {"LoTW report\r\n<app_lotw_numrec:1>1 <eoh><CALL:4>W1AW<EOR>", true, 1},
      {"<CALL:4>W1AW<APP_LoTW_RXQSL:3>abc<EOR>", true, 1},
      {"<CALL:4>W1AW<APP_LOTWX:3>abc<APP_LOT_W:1>x<EOR>", false, 1},
      {"header\r\n<APP_LOTW_X:1>1<EOR><EOH><CALL:4>W1AW<EOR>", false, 1},
      {"<CALL:4>W1AW<EOR><APP_LOTW_X:1>1", false, 1},  // its record never ends
  };
  for (const auto& c : cases) {
    for (const std::string& text : {c.text, c.text + std::string(200, ' ')}) {
      const Read r = read(text);
      EXPECT_EQ(r.lotw, c.lotw) << text;
      EXPECT_EQ(r.records.size(), c.records) << text;
    }
  }
}

}  // namespace
