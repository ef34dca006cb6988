#include "zaro/phonetic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/helpers/headless_console.h"
#include "zaro/message_line.h"

namespace {

using Phonetic = Headless;
using Lines = std::vector<std::string>;

Lines spoken(std::initializer_list<const char*> words) {
  Lines l;
  for (const char* w : words) l.push_back(std::string("speak ") + w);
  return l;
}

TEST_F(Phonetic, ReadOuts) {
  struct Case {
    std::string call;
    Lines heard;
  } cases[] = {
      {"JA1ABC", spoken({"ｼﾞｭﾘｴｯﾄ", "ｱﾙﾌｧ", "ﾜﾝ", "ｱﾙﾌｧ", "ﾌﾞﾗﾎﾞｰ", "ﾁｬｰﾘｰ"})},
      {"JA1ABC/2", spoken({"ｼﾞｭﾘｴｯﾄ", "ｱﾙﾌｧ", "ﾜﾝ", "ｱﾙﾌｧ", "ﾌﾞﾗﾎﾞｰ", "ﾁｬｰﾘｰ", "ﾂｰ"})},
      {"ja1abc", spoken({"ﾜﾝ"})},
      {"*", {}},
      {"", {}},
      {"7J1 -X", spoken({"ｾﾌﾞﾝ", "ｼﾞｭﾘｴｯﾄ", "ﾜﾝ", "ｴｯｸｽﾚｲ"})},
      // A double-byte character is silent, though its second byte reads as a
      // capital letter: ア is 0x83 0x41 ('A'), the full-width ０ 0x82 0x4F ('O').
      {"\x83\x41" "1\x82\x4F", spoken({"ﾜﾝ"})},
      // A lead byte at the very end has no second byte to take with it.
      {"K\x83", spoken({"ｷﾛ"})},
      {"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ",
       spoken({"ｾﾞﾛ",   "ﾜﾝ",     "ﾂｰ",       "ｽﾘｰ",   "ﾌｫｰ",     "ﾌｧｲﾌﾞ",  "ｼｯｸｽ",
               "ｾﾌﾞﾝ",  "ｴｲﾄ",    "ﾅｲﾝ",      "ｱﾙﾌｧ",  "ﾌﾞﾗﾎﾞｰ", "ﾁｬｰﾘｰ",  "ﾃﾞﾙﾀ",
               "ｴｺｰ",   "ﾌｫｸｽﾄﾛｯﾄ", "ｺﾞﾙﾌ",   "ﾎﾃﾙ",   "ｲﾝﾃﾞｨｱ",  "ｼﾞｭﾘｴｯﾄ", "ｷﾛ",
               "ﾘﾏ",    "ﾏｲｸ",    "ﾉﾍﾞﾝﾊﾞｰ",  "ｵｽｶｰ",  "ﾊﾟﾊﾟ",    "ｹﾍﾞｯｸ",  "ﾛﾐｵ",
               "ｼｱﾗ",   "ﾀﾝｺﾞ",   "ﾕﾆﾌｫｰﾑ",   "ﾋﾞｸﾀｰ", "ｳｲｽｷｰ",   "ｴｯｸｽﾚｲ", "ﾔﾝｷｰ",
               "ｽﾞﾙ"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    start("");
    zaro::read_out_call(c.call.c_str());
    EXPECT_EQ(trace(), c.heard);
    TearDown();
    SetUp();
  }
}

TEST_F(Phonetic, ShowsNothing) {
  start("");
  zaro::message_line("Call:", zaro::kMessageShow);
  Lines before = dump();
  int col = con_cursor_col(), r = con_cursor_row();
  zaro::read_out_call("JA1ABC");
  EXPECT_EQ(dump(), before);
  EXPECT_EQ(con_cursor_col(), col);
  EXPECT_EQ(con_cursor_row(), r);
}

}  // namespace
