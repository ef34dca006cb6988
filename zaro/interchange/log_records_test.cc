#include "zaro/interchange/log_records.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "tests/helpers/interchange_log.h"

using namespace zaro;
using ixtest::TempLog;

namespace {

class LogRecords : public ixtest::Dir {};

// The block reader gives each record's texts as the record reader does, over
// records of any bytes (zero bytes anywhere, none in a field, fields full to
// their width) in more than one block, and fails where it fails.
TEST_F(LogRecords, ScanGivesWhatReadGives) {
  std::mt19937 rng(15);
  std::string idx, dat;
  const int n = 2500;
  for (int i = 0; i < n; ++i) {
    for (int b = 0; b < kIndexEntrySize + kDataRecordSize; ++b) {
      unsigned v = rng() % 4 == 0 ? 0u : rng() % 256;
      (b < kIndexEntrySize ? idx : dat) += static_cast<char>(i % 7 == 0 ? 'x' : v);  // every 7th without zeros
    }
  }
  write_file(dir_ + "/T.DBC", idx);
  write_file(dir_ + "/T.DBL", dat);
  for (long cut : {0L, 1300L * kDataRecordSize + 5}) {
    if (cut) {
      ASSERT_EQ(truncate((dir_ + "/T.DBL").c_str(), cut), 0);
    }
    TempLog l(dir_);
    std::vector<LogTexts> want;
    std::string want_err, got_err;
    bool want_ok = log_records_read(l.log(), &want, &want_err);
    std::vector<LogTexts> got;
    bool got_ok = log_records_scan(
        l.log(),
        [&](const LogTextViews& v) {
          LogTexts t;
          for (int f = 0; f < kFieldCount; ++f) t[f] = std::string(v[f]);
          got.push_back(t);
        },
        &got_err);
    EXPECT_EQ(got_ok, want_ok);
    EXPECT_EQ(got_err, want_err);
    if (want_ok) {
      ASSERT_EQ(got.size(), static_cast<size_t>(n));
      EXPECT_TRUE(got == want);
    } else {
      EXPECT_EQ(got.size(), 1300u);  // the records before the one it lacks
    }
  }
}

}  // namespace
