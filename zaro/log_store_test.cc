#include "zaro/log_report.h"
#include "zaro/log_store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/helpers/temp_log_dir.h"
#include "tests/helpers/global_state.h"
#include "zaro/interchange/log_records.h"
#include "zaro/state.h"

using zaro::g;
namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

class LogStore : public Headless {
 protected:
  void SetUp() override {
    Headless::SetUp();
    configure();
  }
  void TearDown() override {
    // Close without the empty-log rule, so that each test sees its own files.
    if (g.log.idx_fd >= 0) close(g.log.idx_fd);
    if (g.log.dat_fd >= 0) close(g.log.dat_fd);
    Headless::TearDown();
  }
  void configure() {
    g.cfg.data_path = dir_ + "/";
    g.run.control_name = "ZARO.CFG";
    g.run.switch_run = true;
  }
  // Speech and the trace without a console, as in a switch run.
  void start_silent() { start_silent_speech(dir_); }
  // Runs f; returns the exit code it ended the program with, or -1. Standard
  // output lands in out_.
  template <class F>
  int ends(F f) {
    return exit_code_of(f, &out_);
  }
  int open_log() { return ends([] { zaro::log_open(zaro::g); }); }
  // Log files of 32767 records (zero bytes), as a full log leaves them.
  void make_full_log_files() {
    int fi = open(idx().c_str(), O_RDWR | O_CREAT, 0644), fd = open(dat().c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_EQ(ftruncate(fi, 32767L * 14), 0);
    ASSERT_EQ(ftruncate(fd, 32767L * 131), 0);
    close(fi);
    close(fd);
  }
  void reopen() {
    zaro::log_close(zaro::g.log);
    zaro::state_reset();
    configure();
    ASSERT_EQ(open_log(), -1) << out_;
  }
  // Appends a contact with this Call and these texts in Date .. Grid.
  void append(const std::string& call, const std::vector<std::string>& rest = {}) {
    std::memset(g.log.entry, 0, sizeof g.log.entry);
    std::strcpy(g.log.entry[0], call.c_str());
    for (size_t i = 0; i < rest.size() && i < 11; ++i) std::strcpy(g.log.entry[i + 1], rest[i].c_str());
    g.log.current = g.log.count;
    ASSERT_EQ(zaro::log_append(zaro::g), 0);
  }
  std::string idx() const { return dir_ + "/ZARO.DBC"; }
  std::string dat() const { return dir_ + "/ZARO.DBL"; }
  std::string field(int f) const {
    char t[33];
    zaro::record_field_get(zaro::g.log, f, t);
    return t;
  }
  int16_t entry_number() const {
    return static_cast<int16_t>(g.log.index_entry[0] | (g.log.index_entry[1] << 8));
  }
  std::string out_;
};

const char kNewLog[] = "新規ﾃﾞｰﾀ作成しました";

TEST_F(LogStore, NewLogInASwitchRunIsSpokenAndPrinted) {
  start_silent();
  ASSERT_EQ(open_log(), -1);
  EXPECT_TRUE(fs::exists(idx()));
  EXPECT_TRUE(fs::exists(dat()));
  EXPECT_EQ(fs::file_size(idx()), 0u);
  EXPECT_EQ(g.log.count, 0);
  EXPECT_EQ(g.log.current, 0);
  EXPECT_EQ(trace(), Lines{std::string("speak ") + kNewLog});
  EXPECT_EQ(out_, std::string(kNewLog) + "\n");
}

TEST_F(LogStore, NewLogInAnOrdinaryRunGoesOnTheMessageLine) {
  start("");
  g.run.switch_run = false;
  ASSERT_EQ(open_log(), -1);
  EXPECT_EQ(cp932_to_utf8(row(12).substr(3, 20)), kNewLog);
  EXPECT_EQ(trace(), Lines{std::string("speak ") + kNewLog});
  EXPECT_EQ(out_, "");
}

TEST_F(LogStore, AppendsWriteBothFilesAndCountOnReopening) {
  start_silent();
  ASSERT_EQ(open_log(), -1);
  append("JA1ABC", {"Jan/05/1994", "12:34", "7.050CW", "599", "579", "TARO", "TOKYO", "*", "*", "J--", "PM95"});
  append("JH1XYZ");
  append("JA2AAA");
  EXPECT_EQ(g.log.count, 3);
  EXPECT_EQ(g.log.current, 2);  // append leaves the current record number alone
  std::string ix = read_file(idx());
  ASSERT_EQ(ix.size(), 42u);
  EXPECT_EQ(fs::file_size(dat()), 393u);
  for (int n = 0; n < 3; ++n) {
    EXPECT_EQ(static_cast<unsigned char>(ix[n * 14]), n);
    EXPECT_EQ(ix[n * 14 + 1], 0);
  }
  EXPECT_EQ(ix.substr(2, 12), std::string("JA1ABC\0\0\0\0\0\0", 12));

  reopen();
  EXPECT_EQ(g.log.count, 3);
  EXPECT_EQ(g.log.current, 0);
  EXPECT_EQ(entry_number(), 2);  // the last entry was read
  zaro::log_read_entry(zaro::g.log, 0);
  zaro::log_read_record(zaro::g.log, 0);
  const char* want[] = {"JA1ABC", "Jan/05/1994", "12:34", "7.050CW", "599", "579",
                        "TARO",   "TOKYO",       "*",     "*",       "J--", "PM95"};
  for (int f = 0; f < zaro::kFieldCount; ++f) EXPECT_EQ(field(f), want[f]) << f;
  // A read at the end leaves both buffers as they were.
  zaro::log_read_entry(zaro::g.log, 3);
  zaro::log_read_record(zaro::g.log, 3);
  EXPECT_EQ(field(0), "JA1ABC");
  EXPECT_EQ(field(11), "PM95");
}

TEST_F(LogStore, FieldsAreHeldWithinTheirWidths) {
  start_silent();
  ASSERT_EQ(open_log(), -1);
  std::string qth;
  for (int i = 0; i < 16; ++i) qth += "\x93\x8C";  // 16 kanji: 32 bytes
  std::string memo = std::string(31, 'm') + "\x8A\xBF";
  append("JA1ABCDEFGHIJ", {"", "", "", "", "", "", qth, "25009", memo});
  zaro::log_read_entry(zaro::g.log, 0);
  zaro::log_read_record(zaro::g.log, 0);
  EXPECT_EQ(field(zaro::kFieldCall), "JA1ABCDEFGHI");  // cut to 12
  EXPECT_EQ(field(zaro::kFieldQth), qth);              // full width, no zero byte
  EXPECT_EQ(field(zaro::kFieldJccg), "25009");
  EXPECT_EQ(field(zaro::kFieldMemo), std::string(31, 'm'));  // the kanji would be split: dropped
  EXPECT_EQ(std::string(reinterpret_cast<char*>(g.log.record) + 48, 32), qth);

  // A field changed in the record buffer and rewritten at the current record.
  g.log.current = 0;
  zaro::record_field_put(zaro::g.log, zaro::kFieldQsl, "J*-");
  zaro::log_rewrite_record(zaro::g);
  zaro::record_field_put(zaro::g.log, zaro::kFieldCall, "JA1ZZZ");
  zaro::log_rewrite_entry(zaro::g);
  std::memset(g.log.record, 0, sizeof g.log.record);
  zaro::log_read_entry(zaro::g.log, 0);
  zaro::log_read_record(zaro::g.log, 0);
  EXPECT_EQ(field(zaro::kFieldQsl), "J*-");
  EXPECT_EQ(field(zaro::kFieldCall), "JA1ZZZ");
  EXPECT_EQ(field(zaro::kFieldQth), qth);
  EXPECT_EQ(fs::file_size(dat()), 131u);
}

TEST_F(LogStore, AnEmptyLogLeavesNoFiles) {
  start_silent();
  ASSERT_EQ(open_log(), -1);
  zaro::log_close(zaro::g.log);
  EXPECT_FALSE(fs::exists(idx()));
  EXPECT_FALSE(fs::exists(dat()));

  // Files left empty by an earlier run give the count 0 and go at the end.
  write_file(idx(), "");
  write_file(dat(), "");
  zaro::state_reset();
  configure();
  ASSERT_EQ(open_log(), -1);
  EXPECT_EQ(g.log.count, 0);
  EXPECT_EQ(out_, "");  // nothing new was made
  zaro::log_close(zaro::g.log);
  EXPECT_FALSE(fs::exists(idx()));

  // A log with records keeps its files.
  zaro::state_reset();
  configure();
  ASSERT_EQ(open_log(), -1);
  append("JA1ABC");
  zaro::log_close(zaro::g.log);
  EXPECT_TRUE(fs::exists(idx()));
  EXPECT_TRUE(fs::exists(dat()));
}

struct TornCase {
  size_t idx_bytes, dat_bytes;
  int count;
  bool noticed;
};

TEST_F(LogStore, CountIsWholeEntriesButNeverMoreThanWholeRecords) {
  const TornCase cases[] = {
      {42, 393, 3, false}, {49, 393, 3, true},  {42, 262, 2, true}, {42, 300, 2, true},
      {28, 393, 2, true},  {42, 574, 3, true},  {14, 0, 0, true},   {0, 0, 0, false},
  };
  start_silent();
  for (const TornCase& c : cases) {
    zaro::state_reset();
    configure();
    write_file(idx(), std::string(c.idx_bytes, 'I'));
    write_file(dat(), std::string(c.dat_bytes, 'D'));
    ASSERT_EQ(open_log(), -1) << c.idx_bytes << "/" << c.dat_bytes;
    EXPECT_EQ(g.log.count, c.count) << c.idx_bytes << "/" << c.dat_bytes;
    EXPECT_EQ(out_.find("ﾌｶﾝｾﾞﾝﾅ ﾃﾞｰﾀｦ ﾑｼｼﾏｽ") != std::string::npos, c.noticed) << out_;
    close(g.log.idx_fd);
    close(g.log.dat_fd);
  }
}

TEST_F(LogStore, TornAppendIsWrittenOverByTheNextOne) {
  start_silent();
  ASSERT_EQ(open_log(), -1);
  append("JA1AAA");
  append("JA1BBB");
  // A crash between the two writes of the third append: its entry without its record.
  std::string ix = read_file(idx());
  write_file(idx(), ix + std::string("\x02\x00JA1TORN\0\0\0\0\0", 14));
  reopen();
  EXPECT_EQ(g.log.count, 2);
  append("JA1CCC");
  EXPECT_EQ(fs::file_size(idx()), 42u);
  EXPECT_EQ(fs::file_size(dat()), 393u);
  reopen();
  EXPECT_EQ(g.log.count, 3);
  zaro::log_read_entry(zaro::g.log, 2);
  EXPECT_EQ(field(0), "JA1CCC");
}

TEST_F(LogStore, MissingIndexBesideDataRefusesToStartAndTouchesNothing) {
  start_silent();
  std::string data(262, 'D');
  write_file(dat(), data);
  EXPECT_EQ(open_log(), 1);
  EXPECT_NE(out_.find("ZARO.DBC is missing"), std::string::npos) << out_;
  EXPECT_FALSE(fs::exists(idx()));
  EXPECT_EQ(read_file(dat()), data);
  EXPECT_EQ(trace(), Lines{"speak ｲﾝﾃﾞｯｸｽﾌｧｲﾙｶﾞ ｱﾘﾏｾﾝ"});

  // An empty data file holds nothing: a new log is made.
  write_file(dat(), "");
  zaro::state_reset();
  configure();
  EXPECT_EQ(open_log(), -1);
  EXPECT_TRUE(fs::exists(idx()));
}

TEST_F(LogStore, FilesThatCannotBeOpenedOrCreated) {
  start_silent();
  write_file(idx(), "");
  EXPECT_EQ(open_log(), 1);  // index without data file
  EXPECT_NE(out_.find("ZARO.DBL"), std::string::npos) << out_;
  fs::remove(idx());

  zaro::state_reset();
  configure();
  g.cfg.data_path = dir_ + "/no/such/dir/";
  EXPECT_EQ(open_log(), 1);

  zaro::state_reset();
  configure();
  fs::create_directory(idx());  // an index that is a directory
  EXPECT_EQ(open_log(), 1);
  fs::remove(idx());

  zaro::state_reset();
  configure();
  fs::create_directory(dat());  // a data file that is a directory: the new index goes again
  EXPECT_EQ(open_log(), 1);
  EXPECT_FALSE(fs::exists(idx()));
  EXPECT_EQ(trace(), (Lines{"speak ﾛｸﾞﾌｧｲﾙｶﾞﾂｸﾚﾏｾﾝ", "speak ﾛｸﾞﾌｧｲﾙｶﾞ ﾂｸﾚﾏｾﾝ", "speak ﾛｸﾞﾌｧｲﾙｶﾞ ﾂｸﾚﾏｾﾝ",
                            "speak ﾛｸﾞﾌｧｲﾙｶﾞ ﾂｸﾚﾏｾﾝ"}));
}

TEST_F(LogStore, ASecondOpeningOfTheSameLogIsRefused) {
  start_silent();
  ASSERT_EQ(open_log(), -1);
  int first_idx = g.log.idx_fd, first_dat = g.log.dat_fd;
  zaro::state_reset();
  configure();
  EXPECT_EQ(open_log(), 1);
  EXPECT_NE(out_.find("in use by another zaro"), std::string::npos) << out_;
  EXPECT_EQ(trace().back(), "speak ﾛｸﾞﾌｧｲﾙｶﾞ ｼﾖｳﾁｭｳﾃﾞｽ");
  close(first_idx);
  close(first_dat);
  zaro::state_reset();
  configure();
  EXPECT_EQ(open_log(), -1);  // free again once the first has closed
}

TEST_F(LogStore, FilesAreFoundWhateverTheCaseOfTheirNames) {
  start_silent();
  write_file(dir_ + "/zaro.dbc", std::string("\x00\x00JA1ABC\0\0\0\0\0\0", 14));
  write_file(dir_ + "/Zaro.Dbl", std::string(131, '\0'));
  ASSERT_EQ(open_log(), -1);
  EXPECT_EQ(g.log.count, 1);
  EXPECT_FALSE(fs::exists(idx()));
  EXPECT_FALSE(fs::exists(dat()));
  append("JA1XYZ");
  EXPECT_EQ(fs::file_size(dir_ + "/Zaro.Dbl"), 262u);
}

TEST_F(LogStore, Search) {
  start_silent();
  ASSERT_EQ(open_log(), -1);
  const char* calls[] = {"JA1ABC", "JH1ABC", "JA1XYZ/1", "JA", "JA1ABCD", "ja2def", ""};
  for (const char* c : calls) append(c, {"d", "t", "f", "h", "m", "q", "qth", "j", c});
  struct Case {
    const char* pattern;
    int16_t start;
    bool all;
    int16_t want;
  };
  const Case cases[] = {
      {"JA1", 0, false, 0},     {"JA1", 1, false, 2},     {"JA1", 0, true, 4},
      {"??1ABC", 0, true, 4},   {"??1ABC", 1, false, 1},  {"ja1abc", 0, false, 0},
      {"JA2DEF", 0, false, 5},  {"?", 0, false, 0},       {"?", 0, true, 6},
      {"", 0, true, 6},         {"JA?ABC", 0, true, 4},   {"J?1?BC", 1, false, 1},
      {"JA1ABC?", 0, true, 4},  {"JA1AB?D", 0, true, 4}, {"JA1ABC?X", 0, true, -1},
      {"JA1A", 7, false, -1},   {"JA1", 5, false, -1},    {"JA1ABCDEFGHIJ", 0, true, -1},
      {"?A", 0, true, 5},       {"JA?", 0, true, 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zaro::log_search(zaro::g.log, c.pattern, c.start, c.all), c.want) << c.pattern << " from " << c.start;
  }
  // The record buffer holds the last match, the entry buffer the last entry read.
  ASSERT_EQ(zaro::log_search(zaro::g.log, "JA1", 0, true), 4);
  EXPECT_EQ(field(zaro::kFieldMemo), "JA1ABCD");
  EXPECT_EQ(entry_number(), 6);
  ASSERT_EQ(zaro::log_search(zaro::g.log, "JH1", 0, false), 1);
  EXPECT_EQ(field(zaro::kFieldMemo), "JH1ABC");
  EXPECT_EQ(field(zaro::kFieldCall), "JH1ABC");
  // Nothing found: the record buffer stays.
  ASSERT_EQ(zaro::log_search(zaro::g.log, "W1AW", 0, true), -1);
  EXPECT_EQ(field(zaro::kFieldMemo), "JH1ABC");
}

TEST_F(LogStore, SearchPatternsLongerThanACall) {
  start_silent();
  ASSERT_EQ(open_log(), -1);
  append("JA1ABCDEFGHI");  // 12 bytes: no zero byte in the entry
  append("JA1");
  EXPECT_EQ(zaro::log_search(zaro::g.log, "JA1ABCDEFGHI", 0, true), 0);
  EXPECT_EQ(zaro::log_search(zaro::g.log, "JA1ABCDEFGHI?", 0, true), 0);
  EXPECT_EQ(zaro::log_search(zaro::g.log, "JA1ABCDEFGHIJ", 0, true), -1);
  EXPECT_EQ(zaro::log_search(zaro::g.log, std::string(70, '?').c_str(), 0, true), 1);
  EXPECT_EQ(zaro::log_search(zaro::g.log, (std::string(69, '?') + "X").c_str(), 0, true), -1);
  EXPECT_EQ(zaro::log_search(zaro::g.log, "JA1?????????", 0, false), 0);
  EXPECT_EQ(zaro::log_search(zaro::g.log, "JA1?????????", 1, false), 1);
}

TEST_F(LogStore, SearchGoesOnAcrossBlocksOfTheIndex) {
  start_silent();
  ASSERT_EQ(open_log(), -1);
  for (int i = 0; i < 9000; ++i) {
    std::string call = i == 0 || i == 4500 || i == 8999 ? "JA1HIT" : "JA1N" + std::to_string(i);
    append(call, {"", "", "", "", "", "", "", "", std::to_string(i)});
  }
  EXPECT_EQ(zaro::log_search(zaro::g.log, "JA1HIT", 0, true), 8999);
  EXPECT_EQ(field(zaro::kFieldMemo), "8999");
  EXPECT_EQ(zaro::log_search(zaro::g.log, "JA1HIT", 1, false), 4500);
  EXPECT_EQ(field(zaro::kFieldMemo), "4500");
  EXPECT_EQ(entry_number(), 4500);
  EXPECT_EQ(zaro::log_search(zaro::g.log, "JA1N8998", 0, true), 8998);
  EXPECT_EQ(entry_number(), 8999);
  EXPECT_EQ(zaro::log_search(zaro::g.log, "JA1HIT", 4501, true), 8999);
  EXPECT_EQ(zaro::log_search(zaro::g.log, "JA1N4097", 4097, false), 4097);
}

// The Call match rule, record by record: every position of the pattern that
// is not '?' is there and equal (a-z as A-Z), and the Call has not ended
// before it; bytes after a Call's zero byte never count.
bool call_matches_by_rule(const unsigned char* call, const std::string& pattern) {
  for (size_t j = 0; j < pattern.size(); ++j) {
    if (j >= 12 || call[j] == 0) {
      for (size_t k = j; k < pattern.size(); ++k) {
        if (pattern[k] != '?') return false;
      }
      return true;
    }
    auto up = [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; };
    if (pattern[j] != '?' && up(call[j]) != up(static_cast<unsigned char>(pattern[j]))) return false;
  }
  return true;
}

// Index entries written byte by byte, with bytes after the zero that ends a
// Call (as an older program may have left them), letters of both cases and
// the signs next to them: the search finds what the rule finds.
TEST_F(LogStore, SearchFindsWhatTheRuleFindsInEntriesOfAnyBytes) {
  start_silent();
  std::mt19937 rng(11);
  const unsigned char bytes[] = {'J', 'j', 'A', 'a', '1', 0, '[', '{', '@', '`', 0xC1, 0xE1};
  const char pattern_chars[] = {'J', 'a', '1', '?', '[', '@', 'A'};
  constexpr int kEntries = 3000;
  std::string index, data(kEntries * 131, '\0');
  for (int i = 0; i < kEntries; ++i) {
    index.push_back(static_cast<char>(i & 0xFF));
    index.push_back(static_cast<char>(i >> 8));
    for (int b = 0; b < 12; ++b) index.push_back(static_cast<char>(bytes[rng() % sizeof bytes]));
  }
  write_file(idx(), index);
  write_file(dat(), data);
  ASSERT_EQ(open_log(), -1);
  ASSERT_EQ(g.log.count, kEntries);
  for (int round = 0; round < 300; ++round) {
    std::string pattern;
    for (size_t n = rng() % 14; n > 0; --n) pattern.push_back(pattern_chars[rng() % sizeof pattern_chars]);
    int16_t start = static_cast<int16_t>(rng() % kEntries);
    bool all = rng() % 2;
    int16_t want = -1;
    for (int i = start; i < kEntries; ++i) {
      if (!call_matches_by_rule(reinterpret_cast<const unsigned char*>(index.data()) + i * 14 + 2, pattern)) continue;
      want = static_cast<int16_t>(i);
      if (!all) break;
    }
    ASSERT_EQ(zaro::log_find(g.log, pattern.c_str(), start, all).n, want)
        << "'" << pattern << "' from " << start << (all ? " all" : "");
  }
}

TEST_F(LogStore, AFullLogTakesNoMore) {
  start_silent();
  ASSERT_NO_FATAL_FAILURE(make_full_log_files());
  ASSERT_EQ(open_log(), -1);
  EXPECT_EQ(g.log.count, 32767);
  std::strcpy(g.log.entry[0], "JA1ABC");
  g.log.current = g.log.count;
  int r = -2;
  EXPECT_EQ(ends([&] { r = zaro::log_append(zaro::g); }), -1);
  EXPECT_EQ(r, -1);
  EXPECT_EQ(g.log.count, 32767);
  EXPECT_EQ(fs::file_size(idx()), 32767u * 14);
  EXPECT_EQ(fs::file_size(dat()), 32767u * 131);
  EXPECT_EQ(trace(), Lines{"speak ﾃﾞｰﾀｶﾞ ｲｯﾊﾟｲﾃﾞｽ"});
  EXPECT_EQ(out_, "ﾃﾞｰﾀｶﾞ ｲｯﾊﾟｲﾃﾞｽ\n");
}

TEST_F(LogStore, AFullLogInAnOrdinaryRunSaysSoOnTheMessageLine) {
  start("");
  g.run.switch_run = false;
  ASSERT_NO_FATAL_FAILURE(make_full_log_files());
  ASSERT_EQ(open_log(), -1);
  g.log.current = g.log.count;
  EXPECT_EQ(zaro::log_append(zaro::g), -1);
  EXPECT_EQ(cp932_to_utf8(row(12).substr(3, 15)), "ﾃﾞｰﾀｶﾞ ｲｯﾊﾟｲﾃﾞｽ");
  EXPECT_EQ(trace(), Lines{"speak ﾃﾞｰﾀｶﾞ ｲｯﾊﾟｲﾃﾞｽ"});
}

TEST_F(LogStore, AFailedWriteEndsTheProgramWithWriteError) {
  start_silent();
  ASSERT_EQ(open_log(), -1);
  append("JA1ABC");
  g.log.current = -1;  // a refused position
  EXPECT_EQ(ends([] { zaro::log_rewrite_record(zaro::g); }), 1);
  EXPECT_EQ(ends([] { zaro::log_rewrite_entry(zaro::g); }), 1);
  // A write the file refuses (here: a data file open for reading only).
  int ro = open(dat().c_str(), O_RDONLY);
  close(g.log.dat_fd);
  g.log.dat_fd = ro;
  g.log.current = g.log.count;
  EXPECT_EQ(ends([] { zaro::log_append(zaro::g); }), 1);
  EXPECT_NE(out_.find("ZARO.DBL: write error"), std::string::npos) << out_;
  EXPECT_EQ(g.log.count, 1);  // not counted
  EXPECT_EQ(trace(), (Lines{std::string("speak ") + kNewLog, "speak ｶｷｺﾐｴﾗｰ", "speak ｶｷｺﾐｴﾗｰ", "speak ｶｷｺﾐｴﾗｰ"}));
}

TEST_F(LogStore, TruncateCutsBothFiles) {
  start_silent();
  ASSERT_EQ(open_log(), -1);
  for (const char* c : {"A", "B", "C", "D", "E"}) append(c);
  zaro::log_truncate(zaro::g, 3);
  EXPECT_EQ(g.log.count, 3);
  EXPECT_EQ(fs::file_size(idx()), 42u);
  EXPECT_EQ(fs::file_size(dat()), 393u);
}

// The searches look at the store's copy of the index, read at the first
// search: after every kind of write through the store it holds what the file
// holds, and a search finds what the file says. Each case starts from a log of
// three contacts whose index has a fourth, torn-off entry beyond its data.
TEST_F(LogStore, TheCopyOfTheIndexStaysEqualToTheFileAfterEveryWrite) {
  struct Case {
    const char* what;
    void (*write)();
    const char* call;  // a Call the search must then find (as the file says), or null
    int16_t found;
  };
  const Case cases[] = {
      {"an append over the torn entry", [] {
         std::strcpy(g.log.entry[0], "JA1NEW");
         g.log.current = g.log.count;
         zaro::log_append(zaro::g);
       }, "JA1NEW", 3},
      {"two appends, the second past the torn entry", [] {
         for (const char* c : {"JA1NEW", "JA1NEXT"}) {
           std::strcpy(g.log.entry[0], c);
           g.log.current = g.log.count;
           zaro::log_append(zaro::g);
         }
       }, "JA1NEXT", 4},
      {"a correction of a Call", [] {
         g.log.current = 1;
         zaro::log_read_entry(zaro::g.log, 1);
         zaro::record_field_put(zaro::g.log, zaro::kFieldCall, "JA1FIX");
         zaro::log_rewrite_entry(zaro::g);
       }, "JA1FIX", 1},
      {"a cut to one record", [] { zaro::log_truncate(zaro::g, 1); }, "JA1BBB", -1},
      {"a cut to none, then an append (an overwriting restore)", [] {
         zaro::log_truncate(zaro::g, 0);
         std::strcpy(g.log.entry[0], "JA1RES");
         g.log.current = 0;
         zaro::log_append(zaro::g);
       }, "JA1AAA", -1},
      {"the import's append", [] {
         zaro::LogTexts t;
         t[zaro::kFieldCall] = "JA1IMP";
         std::string err;
         ASSERT_TRUE(zaro::log_records_append(zaro::g.log, t, &err)) << err;
       }, "JA1IMP", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zaro::log_close(zaro::g.log);
    std::filesystem::remove(idx());
    std::filesystem::remove(dat());
    zaro::state_reset();
    configure();
    start_silent();
    ASSERT_EQ(open_log(), -1) << out_;
    append("JA1AAA");
    append("JA1BBB");
    append("JA1CCC");
    write_file(idx(), read_file(idx()) + std::string("\x03\x00JA1TORN\0\0\0\0\0", 14));
    reopen();
    ASSERT_EQ(g.log.count, 3);
    ASSERT_EQ(zaro::log_search(zaro::g.log, "JA1CCC", 0, true), 2);  // the copy is read here
    ASSERT_TRUE(g.log.index_held);
    c.write();
    // Held still, equal to the file, without being read again.
    ASSERT_TRUE(g.log.index_held);
    const std::string file = read_file(idx());
    std::string copy(static_cast<size_t>(g.log.index_copy.size()) * 14, '\0');
    g.log.index_copy.entries(0, g.log.index_copy.size(), reinterpret_cast<unsigned char*>(copy.data()));
    EXPECT_EQ(copy, file.substr(0, file.size() / 14 * 14));
    if (c.call) {
      EXPECT_EQ(zaro::log_search(zaro::g.log, c.call, 0, true), c.found) << c.call;
    }
  }
}

TEST(LogNames, FromDataPathAndControlFileName) {
  struct Case {
    const char *path, *control, *want;
  };
  std::string deep(200, 'n');
  const Case cases[] = {
      {"C:\\LOG\\", "ZARO.CFG", "C:\\LOG\\ZARO"},
      {"./", "ZARO.CFG", "./ZARO"},
      {"", "MYLOG", "MYLOG"},
      {"", ".hidden.cfg", ".hidden"},
      {"", "../logs/A.B.CFG", "../logs/A"},
      {"", "/home/op/.config/zaro.d/STATION.CFG", "/home/op/.config/zaro.d/STATION"},
  };
  for (const Case& c : cases) {
    std::string i, d;
    zaro::log_names(c.path, c.control, &i, &d);
    EXPECT_EQ(i, std::string(c.want) + ".DBC") << c.control;
    EXPECT_EQ(d, std::string(c.want) + ".DBL") << c.control;
  }
  std::string i, d;
  zaro::log_names("./", deep, &i, &d);
  EXPECT_EQ(i, "./" + deep + ".DBC");
}

}  // namespace
