/*
 * Checks the screen against a headless console: a test gives start its key script, calls the
 * screen functions, then compares the dumped rows, the attributes and the trace of speech and
 * beeps. The expected frames, field places and help lines are written out here a second time, so a
 * change to the layout or the help texts in zaro/screen.cc must be made in these tables too. Rows
 * and columns count from 1 as on the console, while the dumped strings count from 0.
 */
#include "zaro/screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/helpers/headless_console.h"
#include "zaro/keys.h"
#include "tests/helpers/global_state.h"
#include "zaro/state.h"

using zaro::g;

namespace {

using Screen = Headless;
using Lines = std::vector<std::string>;

// The PC-98 line-drawing code of a box character; "" for a blank.
std::string box(const std::string& glyph) {
  static const struct {
    const char* glyph;
    const char* code;
  } kBox[] = {{"─", "\x86\xA2"}, {"│", "\x86\xA4"}, {"┌", "\x86\xAE"}, {"┐", "\x86\xB2"},
              {"└", "\x86\xB6"}, {"┘", "\x86\xBA"}, {"├", "\x86\xBE"}, {"┤", "\x86\xC6"},
              {"┬", "\x86\xCE"}, {"┴", "\x86\xD6"}, {"┼", "\x86\xDE"}};
  for (const auto& b : kBox)
    if (glyph == b.glyph) return b.code;
  return "";
}

// Both ends are included and a box character takes two columns, so a piece always covers an even
// number of columns: {"─", 6, 17} is six characters, at columns 6, 8, 10, 12, 14 and 16.
struct Piece {
  const char* glyph;  // a box character, or " " for blanks
  int from, to;       // the columns it covers
};
struct FrameRow {
  int row;
  std::vector<Piece> pieces;
};

// The frame rows piece by piece, with the columns each piece covers.
const FrameRow kFrames[] = {
    {4, {{"┌", 4, 5}, {"─", 6, 17}, {"┬", 18, 19}, {"─", 20, 37}, {"┬", 38, 39}, {"─", 40, 49},
         {"┬", 50, 51}, {"─", 52, 65}, {"┐", 66, 67}}},
    {5, {{"│", 4, 5}, {" ", 6, 17}, {"│", 18, 19}, {" ", 20, 37}, {"│", 38, 39}, {" ", 40, 49},
         {"│", 50, 51}, {" ", 52, 65}, {"│", 66, 67}}},
    {6, {{"└", 4, 5}, {"─", 6, 17}, {"┴", 18, 19}, {"─", 20, 37}, {"┴", 38, 39}, {"─", 40, 49},
         {"┴", 50, 51}, {"─", 52, 65}, {"┘", 66, 67}}},
    {7, {{"┌", 4, 5}, {"─", 6, 19}, {"┬", 20, 21}, {"─", 22, 53}, {"┬", 54, 55}, {"─", 56, 65},
         {"┐", 66, 67}}},
    {8, {{"│", 4, 5}, {" ", 6, 19}, {"│", 20, 21}, {" ", 22, 53}, {"│", 54, 55}, {" ", 56, 65},
         {"│", 66, 67}}},
    {9, {{"├", 4, 5}, {"─", 6, 19}, {"┴", 20, 21}, {"─", 22, 37}, {"┬", 38, 39}, {"─", 40, 53},
         {"┼", 54, 55}, {"─", 56, 65}, {"┤", 66, 67}}},
    {10, {{"│", 4, 5}, {" ", 6, 37}, {"│", 38, 39}, {" ", 40, 53}, {"│", 54, 55}, {" ", 56, 65},
          {"│", 66, 67}}},
    {11, {{"└", 4, 5}, {"─", 6, 37}, {"┴", 38, 39}, {"─", 40, 53}, {"┴", 54, 55}, {"─", 56, 65},
          {"┘", 66, 67}}},
};

// The 80 bytes a frame row must hold.
std::string expected_frame_row(const FrameRow& fr) {
  // Column c is byte c - 1 of the row. Blank pieces write nothing, because the row starts as 80
  // spaces.
  std::string r(80, ' ');
  int next = 4;
  for (const Piece& p : fr.pieces) {
    // A gap or an overlap in the table would give a wrong expected row without notice, so the
    // pieces are checked here as they are used. The first must start at column 4, and the last
    // must end at 67, which leaves next at 68.
    EXPECT_EQ(p.from, next) << "row " << fr.row;  // the pieces join up
    std::string code = box(p.glyph);
    for (int c = p.from; c <= p.to; c += 2) {
      if (!code.empty()) r.replace(c - 1, 2, code);
    }
    next = p.to + 1;
  }
  EXPECT_EQ(next, 68) << "row " << fr.row;
  return r;
}

// Marks all 25 rows, so that a "#" still in the dump after draw_screen shows a cell that was
// neither cleared nor drawn over.
void fill_screen_with_marks() {
  for (int r = 1; r <= 25; ++r) con_show(1, r, std::string(80, '#').c_str());
}

TEST_F(Screen, InputModeScreen) {
  start("");
  fill_screen_with_marks();
  zaro::draw_screen(zaro::kModeInput, zaro::g.log.count);
  Lines rows = dump();
  ASSERT_EQ(rows.size(), 25u);
  const std::string blank(80, ' ');
  EXPECT_EQ(rows[0], blank);
  EXPECT_EQ(rows[1], blank);
  // Three blanks, the 17 characters of the title in columns 4-20, five blanks, then the count from
  // column 26. With a one-digit count that makes 36 columns, and 44 blanks fill the row to 80.
  EXPECT_EQ(rows[2], "   Zaro   Input mode     Data_Max: 0" + std::string(44, ' '));
  for (const FrameRow& fr : kFrames) EXPECT_EQ(rows[fr.row - 1], expected_frame_row(fr));
  for (int r = 12; r <= 25; ++r) EXPECT_EQ(rows[r - 1], blank) << "row " << r;

  // The reverse attribute must cover the title alone: draw_screen goes back to white before it
  // writes the count and the frames.
  for (int c = 4; c <= 20; ++c) EXPECT_EQ(attr_at(c, 3), attr::kWhiteReverse) << c;
  for (int c = 26; c <= 36; ++c) EXPECT_EQ(attr_at(c, 3), attr::kWhite) << c;
  for (int r = 4; r <= 11; ++r)
    for (int c = 4; c <= 67; ++c) EXPECT_EQ(attr_at(c, r), attr::kWhite) << c << "," << r;
  EXPECT_EQ(con_screen().attr(), attr::kWhite);  // fields are shown white, normal
  EXPECT_TRUE(trace().empty());                 // drawing says nothing
}

TEST_F(Screen, ViewModeScreen) {
  start("");
  // A count of five digits makes the count text end at column 40 instead of 36, so 40 blanks
  // remain to its right.
  g.log.count = 32767;
  zaro::draw_screen(zaro::kModeView, zaro::g.log.count);
  Lines rows = dump();
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[2], "   Zaro    View mode     Data_Max: 32767" + std::string(40, ' '));
  for (const FrameRow& fr : kFrames) EXPECT_EQ(rows[fr.row - 1], expected_frame_row(fr));
  for (int c = 4; c <= 20; ++c) EXPECT_EQ(attr_at(c, 3), attr::kGreenReverse) << c;
  for (int c = 26; c <= 40; ++c) EXPECT_EQ(attr_at(c, 3), attr::kWhite) << c;
  EXPECT_EQ(attr_at(4, 4), attr::kWhite);
}

// The two label sets are kept apart because they differ in letter case for fields 4 ("hRS:",
// "hRs:") and 8 ("JccG:", "Jccg:").
struct FieldRow {
  int field;
  int col, row;
  size_t blanks;
  const char* input_label;
  const char* view_label;
};
const FieldRow kFields[] = {
    {0, 6, 5, 11, "Call:", "Call:"},          {1, 21, 5, 10, "Date:", "Date:"},
    {2, 33, 5, 4, "Time:", "Time:"},          {3, 41, 5, 9, "Frq&Mode:", "Frq&Mode:"},
    {4, 53, 5, 4, "hRS:", "hRs:"},            {5, 58, 5, 4, "mRS:", "mRS:"},
    {6, 6, 8, 9, "Qra:", "Qra:"},             {7, 23, 8, 30, "Qth:", "Qth:"},
    {8, 60, 8, 7, "JccG:", "Jccg:"},          {9, 6, 10, 31, "ﾒﾓ:", "ﾒﾓ:"},
    {10, 43, 10, 3, "Qsl:", "Qsl:"},          {11, 57, 10, 6, "Grid:", "Grid:"},
};

TEST_F(Screen, FieldPlacesBlankTextsAndLabels) {
  for (const FieldRow& f : kFields) {
    SCOPED_TRACE(f.field);
    start("");
    zaro::draw_screen(zaro::kModeInput, zaro::g.log.count);
    // draw_screen leaves the attribute white, so reverse is set here to prove that show_field
    // writes in the current attribute and chooses none of its own.
    con_attr(attr::kWhiteReverse);
    zaro::show_field(f.field, "XY");
    std::string r = row(f.row);
    EXPECT_EQ(r.substr(f.col - 1, 2), "XY");
    EXPECT_EQ(attr_at(f.col, f.row), attr::kWhiteReverse);
    EXPECT_NE(r[f.col - 2], 'X');  // nothing from the column before
    // The blank text is blanks only and erases the field's cell.
    std::string b = zaro::blank_text(f.field);
    EXPECT_EQ(b, std::string(f.blanks, ' '));
    zaro::show_field(f.field, b.c_str());
    r = row(f.row);
    EXPECT_EQ(r.substr(f.col - 1, f.blanks), std::string(f.blanks, ' '));
    if (f.field != zaro::kFieldJccg) {
      // kFrames starts at screen row 4, so row 5 is its entry 1 and row 10 its entry 6. Comparing
      // the whole row shows that the blank text is not too long and leaves the frame characters
      // beside the cell intact.
      EXPECT_EQ(r, expected_frame_row(kFrames[f.row - 4]));
    } else {
      // Seven blanks from column 60 reach column 66, the first half of the
      // frame's right edge: the table gives it so (an 8-byte JccG text runs
      // over that edge as well).
      EXPECT_EQ(r.substr(0, 59), expected_frame_row(kFrames[f.row - 4]).substr(0, 59));
    }

    EXPECT_EQ(std::string(zaro::label(zaro::kModeInput, f.field)), sj(f.input_label));
    EXPECT_EQ(std::string(zaro::label(zaro::kModeView, f.field)), sj(f.view_label));
    // start is called once per field, so the fixture is taken down and set up by hand between
    // rounds. The last SetUp is matched by the TearDown that the test framework calls itself.
    TearDown();
    SetUp();
  }
}

TEST_F(Screen, ALongTextRunsOverTheFrame) {
  start("");
  zaro::draw_screen(zaro::kModeInput, zaro::g.log.count);
  // The cell is 7 columns wide, so the eighth byte lands on column 67 and both halves of the right
  // edge, 66 and 67, are overwritten.
  zaro::show_field(zaro::kFieldJccg, "10010203");  // 8 bytes: columns 60-67
  std::string r = row(8);
  EXPECT_EQ(r.substr(59, 8), "10010203");
  EXPECT_EQ(r.substr(67), std::string(13, ' '));
  // Up to column 80 and no further.
  zaro::show_field(zaro::kFieldGrid, std::string(40, 'G').c_str());
  // From column 57 there is room for 24 of the 40 letters. The unchanged row 11 shows that the
  // other 16 do not wrap onto the next row.
  EXPECT_EQ(row(10).substr(56), std::string(24, 'G'));
  EXPECT_EQ(row(11), expected_frame_row(kFrames[7]));
}

TEST_F(Screen, FieldNumbersOutsideTheTable) {
  start("");
  zaro::draw_screen(zaro::kModeView, zaro::g.log.count);
  Lines before = dump();
  // 12 and -1 are the nearest numbers outside 0-11, one on either side.
  zaro::show_field(12, "XXXX");
  zaro::show_field(-1, "XXXX");
  EXPECT_EQ(dump(), before);
  EXPECT_STREQ(zaro::blank_text(12), "");
  EXPECT_STREQ(zaro::blank_text(-1), "");
  EXPECT_STREQ(zaro::label(zaro::kModeInput, 12), "");
  EXPECT_STREQ(zaro::label(zaro::kModeView, -1), "");
}

const char* kIntro = "speak ｻﾞﾛﾍﾙﾌﾟ ｳｴｼﾀｶｰｿﾙﾃﾞ ﾍﾙﾌﾟﾉﾅｲﾖｰｦｶｸﾆﾝ ﾘﾀｰﾝﾃﾞﾓﾄﾆﾓﾄﾞﾙ";
const char* kInputHelp[] = {
    "←→: 項目移動", "↑↓: CALL/QRAに移動", "F5:  AJA検索", "F6:　CLUBﾃﾞｰﾀ検索",
    "F7: ｺｰﾙｻｲﾝのﾎﾈﾃｨｸｽ読み", "F10: 書き込み", "TAB: ｵｰﾙｸﾘｱ 現在の内容をすべてｸﾘｱ",
    "HOME: VIEW_ﾓｰﾄﾞへ", "ESC: DOSに戻る", "SHIFT+F9: 現在位置と件数", "F9: もう一度",
    "F8: 無線機の周波数とﾓｰﾄﾞ", "F3: DXｸﾗｽﾀのｽﾎﾟｯﾄ一覧"};
const char* kViewHelp[] = {
    "←→: 項目移動", "↑↓: CALL/QRAに移動", "F: CALL検索", "S: 検索の継続", "F1: QSL受け取り",
    "F2:　ﾀｯｸｼｰﾙ用 ZARO.TAC作成", "F5: AJAﾃﾞｰﾀ検索/登録", "F6: ｶｰｿﾙ位置のﾃﾞｰﾀ検索",
    "SHIFT+RET: ｶｰｿﾙ位置の項目を修正", "HOME: INPUT_MODEへ", "SHIFT+F9: 現在位置と件数", "F9: もう一度",
    "F8: 無線機の周波数とﾓｰﾄﾞ", "F3: DXｸﾗｽﾀのｽﾎﾟｯﾄ一覧"};

std::string sp(const char* utf8) { return std::string("speak ") + utf8; }

TEST_F(Screen, InputHelpEndsAndWrapAround) {
  // UP on the first line beeps and goes to the last, DOWN there beeps and comes back to the first.
  // The letter and F5 must leave no mark in the trace, and RET ends the list.
  start("key UP\nkey DOWN\ntype a\nkey F5\nkey RET\n");
  zaro::draw_screen(zaro::kModeInput, zaro::g.log.count);
  Lines frames = dump();
  zaro::help_list(zaro::kModeInput);
  EXPECT_EQ(trace(), (Lines{kIntro, sp(kInputHelp[0]), "beep", sp(kInputHelp[12]), "beep",
                            sp(kInputHelp[0])}));
  Lines rows = dump();
  // The text takes columns 4-17. The last help line, shown just before it, is longer, so the three
  // blanks after the text prove that the message line was erased before the new text went in.
  EXPECT_EQ(rows[11].substr(0, 20), "   " + sj(kInputHelp[0]) + "   ");
  // Nothing but the message line changes.
  for (int r = 0; r < 25; ++r) {
    if (r != 11) {
      EXPECT_EQ(rows[r], frames[r]) << "row " << r + 1;
    }
  }
}

TEST_F(Screen, HelpListsLineByLine) {
  struct Case {
    int mode;
    const char* const* lines;
    int n;
  } cases[] = {{zaro::kModeInput, kInputHelp, 13}, {zaro::kModeView, kViewHelp, 14}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // Down through every line, past the last (a beep and the first), then up
    // past the first (a beep and the last), and out with ESC.
    std::string keys;
    for (int i = 0; i < c.n; ++i) keys += "key DOWN\n";
    keys += "key UP\nkey ESC\n";
    start(keys);
    zaro::draw_screen(c.mode, zaro::g.log.count);
    zaro::help_list(c.mode);
    Lines want{kIntro};
    for (int i = 0; i < c.n; ++i) want.push_back(sp(c.lines[i]));
    want.push_back("beep");
    want.push_back(sp(c.lines[0]));
    want.push_back("beep");
    want.push_back(sp(c.lines[c.n - 1]));
    EXPECT_EQ(trace(), want);
    // The help text starts at column 4 of row 12, which is byte 3.
    EXPECT_EQ(row(12).substr(3, sj(c.lines[c.n - 1]).size()), sj(c.lines[c.n - 1]));
    TearDown();
    SetUp();
  }
}

TEST_F(Screen, ViewHelpUpAtTheFirstLine) {
  // RET pressed with SHIFT must close the list as RET alone does.
  start("key UP\nkey SHIFT RET\n");
  zaro::help_list(zaro::kModeView);
  EXPECT_EQ(trace(), (Lines{kIntro, sp(kViewHelp[0]), "beep", sp(kViewHelp[13])}));
}

TEST_F(Screen, HelpListWaitsForRetOrEsc) {
  // Other keys do nothing: the list is still open when the keys run out.
  start("key LEFT\nkey HOME\ntype x\nkey SPACE\nkey F10\n");
  // HOME and F10 have work of their own in the modes, but inside the list they neither leave it
  // nor make it speak the line again.
  EXPECT_TRUE(runs_out_of_keys([] { zaro::help_list(zaro::kModeInput); }));
  EXPECT_EQ(trace(), (Lines{kIntro, sp(kInputHelp[0])}));
}

}  // namespace
