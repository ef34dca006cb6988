// The club lookup against small club lists written from the record layout:
// the match rule on the Call, missing and damaged lists.
#include "zaro/club_lookup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "common/cp932.h"
#include "platform/speech.h"
#include "tests/helpers/no_wait.h"
#include "tests/helpers/run_process.h"
#include "tests/helpers/global_state.h"
#include "zaro/state.h"

namespace fs = std::filesystem;
using zaro::g;

namespace {

// One 81-byte record: call 9, code 8, place 32, memo 32; a text of the full
// width has no zero byte.
std::string club_rec(const std::string& call, const std::string& code, const std::string& place = "",
                     const std::string& memo = "") {
  auto slot = [](std::string t, size_t w) {
    t.resize(w, '\0');
    return t;
  };
  return slot(call, 9) + slot(code, 8) + slot(place, 32) + slot(memo, 32);
}

std::string club_code() { return std::string(reinterpret_cast<const char*>(g.club + 9), strnlen(reinterpret_cast<const char*>(g.club + 9), 8)); }

class ClubLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = make_temp_dir("club");
    setenv("ZARO_SPEECH", "none", 1);
    setenv("ZARO_TRACE", (dir_ + "/trace").c_str(), 1);
    zaro::state_reset();
    speech_start();
    g.cfg.database1 = dir_ + "/club.dbl";
  }
  void TearDown() override {
    speech_end();
    unsetenv("ZARO_TRACE");
    fs::remove_all(dir_);
  }
  int lookup(const char* call) {
    std::strcpy(g.log.entry[zaro::kFieldCall], call);
    return zaro::club_lookup(*g.files, g.cfg, g.log.entry[zaro::kFieldCall], g.club);
  }
  std::string trace() { return fs::exists(dir_ + "/trace") ? without_voice_lines(read_file(dir_ + "/trace")) : ""; }
  std::string dir_;
};

TEST_F(ClubLookup, CallMustBeEqualInFullWithoutRegardToCase) {
  write_file(g.cfg.database1, club_rec("ja1abc", "101", "TOKYO", "MEMBER") + club_rec("JA1ABC", "102") +
                                  club_rec("JH1ABC/1", "103") + club_rec("JA1ABCDEF", "104") +
                                  club_rec("7K1XYZ", "105"));
  struct Case {
    const char* call;
    int answer;
    const char* code;
  } cases[] = {
      {"JA1ABC", 0, "101"},      // written ja1abc; the first of two equal ones
      {"ja1abc", 0, "101"},
      {"JA1AB", -1, nullptr},    // a prefix is not enough
      {"JA1ABC/1", -1, nullptr}, // nor is the call sign with more after it
      {"JH1ABC/1", 0, "103"},
      {"JH1ABC", -1, nullptr},
      {"JA1ABCDEF", 0, "104"},   // nine bytes, no zero byte in the record
      {"JA1ABCDEFG", -1, nullptr},  // ten bytes never match: a record holds nine
      {"7K1XYZ", 0, "105"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_EQ(lookup(c.call), c.answer);
    if (c.code) {
      EXPECT_EQ(club_code(), c.code);
    }
  }
  EXPECT_EQ(trace(), "");  // a miss is spoken by the caller, not here
}

// Only a-z are the same as A-Z: the bytes next to the letters, and bytes of
// double-byte characters, are compared as they are, wherever they stand.
TEST_F(ClubLookup, OnlyLettersAreFoldedAtEveryPosition) {
  write_file(g.cfg.database1, club_rec("JA1`X", "201") + club_rec("JA1{", "202") +
                                  club_rec("\xE1\x40", "203") + club_rec("ja1abcde", "204") +
                                  club_rec("ja1abcdez", "205") + club_rec("", "206"));
  struct Case {
    const char* call;
    int answer;
    const char* code;
  } cases[] = {
      {"JA1@X", -1, nullptr},   // '@' is not a capital of '`'
      {"JA1`X", 0, "201"},
      {"JA1[", -1, nullptr},    // '[' is not a capital of '{'
      {"\xC1\x40", -1, nullptr}, // 0xE1 is no letter
      {"\xE1\x40", 0, "203"},
      {"JA1ABCDE", 0, "204"},   // eight bytes, a zero byte after them
      {"JA1ABCDEZ", 0, "205"},  // nine, the last one folded too
      {"JA1ABCDEY", -1, nullptr},
      {"", 0, "206"},           // an empty Call finds an empty call sign
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_EQ(lookup(c.call), c.answer);
    if (c.code) {
      EXPECT_EQ(club_code(), c.code);
    }
  }
}

TEST_F(ClubLookup, FoundRecordIsLeftWhole) {
  write_file(g.cfg.database1, club_rec("JA1ZZZ", "100") + club_rec("JA1ABC", "12345678", std::string(32, 'P'), "MEMO"));
  ASSERT_EQ(lookup("JA1ABC"), 0);
  EXPECT_EQ(std::memcmp(g.club, "JA1ABC\0\0\0", 9), 0);
  EXPECT_EQ(std::memcmp(g.club + 9, "12345678", 8), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(g.club + 17), 32), std::string(32, 'P'));
  EXPECT_STREQ(reinterpret_cast<const char*>(g.club + 49), "MEMO");
}

TEST_F(ClubLookup, MissingListIsSpoken) {
  std::string names[] = {dir_ + "/none.dbl", "", dir_, dir_ + "/no/such/dir/club.dbl"};
  for (const std::string& n : names) {
    g.cfg.database1 = n;
    EXPECT_EQ(lookup("JA1ABC"), -1) << n;
  }
  EXPECT_EQ(trace(), "speak database not found\nspeak database not found\n"
                     "speak database not found\nspeak database not found\n");
}

TEST_F(ClubLookup, AFifoOrADeviceIsRefusedWithoutWaiting) {
  const std::string fifo = dir_ + "/club.dbl";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& n : {fifo, std::string("/dev/zero")}) {
    g.cfg.database1 = n;
    int got = 0;
    EXPECT_TRUE(returns_without_waiting([&] { got = lookup("JA1ABC"); }, {fifo})) << n;
    EXPECT_EQ(got, -1) << n;
  }
  EXPECT_EQ(trace(), "speak database not found\nspeak database not found\n");
}

TEST_F(ClubLookup, NameFoundAsDosWould) {
  write_file(dir_ + "/CLUB.DBL", club_rec("JA1ABC", "101"));
  EXPECT_EQ(lookup("JA1ABC"), 0);
  EXPECT_EQ(trace(), "");
}

TEST_F(ClubLookup, DamagedListsNeitherCrashNorMatchWhatIsNotARecord) {
  // Empty list: -1, nothing spoken.
  write_file(g.cfg.database1, "");
  EXPECT_EQ(lookup("JA1ABC"), -1);
  // A torn last record is not a record.
  write_file(g.cfg.database1, club_rec("JA1XYZ", "1") + club_rec("JA1ABC", "2").substr(0, 40));
  EXPECT_EQ(lookup("JA1ABC"), -1);
  EXPECT_EQ(lookup("JA1XYZ"), 0);
  // Garbage records before a good one.
  std::string junk(81 * 100, '\xFF');
  write_file(g.cfg.database1, junk + club_rec("JA1ABC", "3"));
  EXPECT_EQ(lookup("JA1ABC"), 0);
  EXPECT_EQ(club_code(), "3");
  EXPECT_EQ(trace(), "");
}

TEST_F(ClubLookup, LongListIsSearchedToItsEnd) {
  std::string list;
  for (int i = 0; i < 5000; ++i) list += club_rec("JA" + std::to_string(i), std::to_string(i));
  list += club_rec("JR6LAST", "LAST");
  write_file(g.cfg.database1, list);
  EXPECT_EQ(lookup("jr6last"), 0);
  EXPECT_EQ(club_code(), "LAST");
  EXPECT_EQ(lookup("JA4999"), 0);
  EXPECT_EQ(club_code(), "4999");
  EXPECT_EQ(lookup("JR6NONE"), -1);
}

}  // namespace
