#include "zaro/interchange/log_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "common/field.h"
#include "tests/helpers/interchange_log.h"
#include "tests/helpers/watched_files.h"
#include "zaro/log_store.h"

using namespace zaro;
using ixtest::TempLog;

namespace {

class LogRecords : public ixtest::Dir {};

// The readers give each record's texts as the layout holds them (each
// field's bytes up to its zero byte, or its whole width), over records of any
// bytes (zero bytes anywhere, none in a field, fields full to their width) in
// more than one block; a data file shorter than its index is a read error,
// named at the first record it lacks, after the records before it.
TEST_F(LogRecords, TheReadersGiveEachFieldsTextAsTheLayoutHoldsIt) {
  std::mt19937 rng(15);
  std::string idx, dat;
  const int n = 2500;
  for (int i = 0; i < n; ++i) {
    for (int b = 0; b < kIndexEntrySize + kDataRecordSize; ++b) {
      unsigned v = rng() % 4 == 0 ? 0u : rng() % 256;
      (b < kIndexEntrySize ? idx : dat) += static_cast<char>(i % 7 == 0 ? 'x' : v);  // every 7th without zeros
    }
  }
  std::vector<LogTexts> layout(n);
  for (int i = 0; i < n; ++i) {
    for (int f = 0; f < kFieldCount; ++f) {
      const std::string& file = f == kFieldCall ? idx : dat;
      const size_t at = static_cast<size_t>(i) * (f == kFieldCall ? kIndexEntrySize : kDataRecordSize) +
                        static_cast<size_t>(kFieldSlots[f].offset);
      std::string field = file.substr(at, static_cast<size_t>(kFieldSlots[f].width));
      layout[static_cast<size_t>(i)][f] = field.substr(0, field.find('\0'));
    }
  }
  write_file(dir_ + "/T.DBC", idx);
  write_file(dir_ + "/T.DBL", dat);
  for (long cut : {0L, 1300L * kDataRecordSize + 5}) {
    if (cut) {
      ASSERT_EQ(truncate((dir_ + "/T.DBL").c_str(), cut), 0);
    }
    TempLog l(dir_);
    std::vector<LogTexts> read;
    std::string read_err, scan_err;
    bool read_ok = log_records_read(l.log(), &read, &read_err);
    std::vector<LogTexts> scanned;
    bool scan_ok = log_records_scan(
        l.log(),
        [&](const LogTextViews& v) {
          LogTexts t;
          for (int f = 0; f < kFieldCount; ++f) t[f] = std::string(v[f]);
          scanned.push_back(t);
        },
        &scan_err);
    if (!cut) {
      ASSERT_TRUE(read_ok) << read_err;
      ASSERT_TRUE(scan_ok) << scan_err;
      EXPECT_TRUE(read == layout);
      EXPECT_TRUE(scanned == layout);
    } else {
      EXPECT_FALSE(read_ok);
      EXPECT_FALSE(scan_ok);
      EXPECT_NE(scan_err.find("T.DBL: read error at record 1300"), std::string::npos) << scan_err;
      EXPECT_EQ(read_err, scan_err);
      ASSERT_EQ(scanned.size(), 1300u);  // the records before the one it lacks
      EXPECT_TRUE(std::equal(scanned.begin(), scanned.end(), layout.begin()));
    }
  }
}

// A record held for writing stores each text as field_put stores it in the
// files (tried first as plain ASCII, as plain ASCII in one 16-byte copy, or
// neither), leaves every other field's bytes as they were, and gives back
// the text the files would read: over texts of any bytes (ASCII, CP932 lead
// bytes alone or paired, zero bytes) of every length from nothing to past
// the widest field, set over earlier texts in any order.
TEST(RecordImage, HoldsEachTextAsTheFilesHoldIt) {
  std::mt19937 rng(7);
  const unsigned char kBytes[] = {'A', 'z', '0', ' ', '*', 0, 0x81, 0x8E, 0x9F, 0xE0, 0xFC, 0x52, 0x40, 0xA1, 0x7F, 0x80};
  RecordImage image;
  char entry[kIndexEntrySize] = {}, record[kDataRecordSize] = {};  // as field_put leaves the files
  for (int round = 0; round < 30000; ++round) {
    int f = static_cast<int>(rng() % kFieldCount);
    std::string t(rng() % 40, '\0');
    bool ascii = rng() % 2;
    for (char& c : t) c = static_cast<char>(ascii ? 'A' + rng() % 26 : kBytes[rng() % sizeof kBytes]);
    // As the import stores a text: the plain form tried first, the 16-byte
    // copy (from a text with other bytes after it), or neither.
    std::string read_from = t + "<NEXT:3>ABC <EOR>\x8E";
    switch (rng() % 3) {
      case 0:
        if (!image.try_set_plain(f, t)) image.set(f, t);
        break;
      case 1:
        if (!(ascii && image.set_plain16(f, read_from.data(), t.size()))) image.set(f, t);
        break;
      default: image.set(f, t);
    }
    const size_t w = static_cast<size_t>(kFieldSlots[f].width);
    char* want = (f == kFieldCall ? entry : record) + kFieldSlots[f].offset;
    field_put(want, w, t.data(), t.size());
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(image.entry()) + 2, kIndexEntrySize - 2),
              std::string(entry + 2, kIndexEntrySize - 2))
        << f << " " << t;
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(image.record()), kDataRecordSize),
              std::string(record, kDataRecordSize))
        << f << " " << t;
    ASSERT_EQ(image[f], std::string_view(want, field_len(want, w))) << f << " " << t;
  }
}

class LogRecordsAppend : public ixtest::Dir {};

std::vector<LogTexts> made(int n, int from = 0) {
  std::vector<LogTexts> all;
  for (int i = from; i < from + n; ++i) {
    all.push_back(ixtest::texts({"JA" + std::to_string(i), "Jan/05/1994", "12:34", "7.050_CW", "599", "579",
                                 i % 3 ? "TARO" : "\x8E\x52\x93\x63", "TOKYO", "", "a memo that is cut at its width" + std::to_string(i),
                                 "J--", "PM95"}));
  }
  return all;
}

// The same texts as the import holds them.
std::vector<RecordImage> images_of(const std::vector<LogTexts>& all) {
  std::vector<RecordImage> out;
  for (const LogTexts& t : all) {
    LogTextViews v;
    for (int f = 0; f < kFieldCount; ++f) v[f] = t[f];
    out.emplace_back(v);
  }
  return out;
}

// Many records at once (more than one block, and a block cut short; more
// than one stretch gathered side by side) leave the very bytes that one
// record at a time leaves, after records already there, and the copy of the
// index stays equal to the file.
TEST_F(LogRecordsAppend, BlocksLeaveTheBytesOfOneAtATime) {
  for (int n : {1, 2047, 2048, 2049, 2 * 2048 + 3}) {
    SCOPED_TRACE(n);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    TempLog one(dir_, "ONE"), all(dir_, "ALL");
    std::vector<LogTexts> first = made(3, 100000), rest = made(n);
    std::string err;
    for (const LogTexts& t : first) {
      ASSERT_TRUE(log_records_append(one.log(), t, &err)) << err;
      ASSERT_TRUE(log_records_append(all.log(), t, &err)) << err;
    }
    long held = 0;
    log_index_copy(all.log(), &held);  // the copy of the index, read before the appends
    for (const LogTexts& t : rest) ASSERT_TRUE(log_records_append(one.log(), t, &err)) << err;
    long appended = 0;
    std::vector<RecordImage> images = images_of(rest);
    ASSERT_TRUE(log_records_append_all(all.log(), n,
                                       [&](long i) -> const RecordImage& { return images[static_cast<size_t>(i)]; },
                                       &appended, &err))
        << err;
    EXPECT_EQ(appended, n);
    EXPECT_EQ(all.log().count, one.log().count);
    EXPECT_EQ(all.bytes(), one.bytes());
    const IndexCopy& index = log_index_copy(all.log(), &held);
    ASSERT_EQ(held, all.log().count);
    std::string copy(static_cast<size_t>(held) * kIndexEntrySize, '\0');
    index.entries(0, held, reinterpret_cast<unsigned char*>(copy.data()));
    EXPECT_EQ(copy, read_file(all.log().idx_name));
  }
}

// Many records at once, in a log that syncs only when a run ends (an
// import): when it returns every record and entry is on the disk, and no
// record was ever written while the index on the disk named none (a power
// cut could then leave records beside an index without an entry, which
// keeps zaro from starting), whatever the disk writes first.
TEST_F(LogRecordsAppend, AllEndOnTheDiskAndNoRecordLiesBesideAnIndexWithoutEntries) {
  for (int before : {0, 3}) {
    for (int n : {1, 2049, 9000}) {
      SCOPED_TRACE(std::to_string(before) + " records, then " + std::to_string(n));
      std::filesystem::remove_all(dir_);
      std::filesystem::create_directories(dir_);
      TempLog l(dir_, "W");
      std::string err;
      for (const LogTexts& t : made(before, 100000)) ASSERT_TRUE(log_records_append(l.log(), t, &err)) << err;
      ASSERT_TRUE(log_records_sync(l.log(), &err)) << err;
      WatchedFiles files;
      files.idx = l.log().idx_fd;
      files.dat = l.log().dat_fd;
      files.index.written = files.index.synced = static_cast<long long>(before) * kIndexEntrySize;  // there before
      files.data.written = files.data.synced = static_cast<long long>(before) * kDataRecordSize;
      l.log().files = &files;
      ASSERT_FALSE(l.log().sync);
      std::vector<RecordImage> images = images_of(made(n));
      long appended = 0;
      ASSERT_TRUE(log_records_append_all(l.log(), n,
                                         [&](long i) -> const RecordImage& { return images[static_cast<size_t>(i)]; },
                                         &appended, &err))
          << err;
      l.log().files = &posix_files();
      EXPECT_EQ(appended, n);
      EXPECT_FALSE(files.record_beside_no_entry);
      EXPECT_EQ(files.index.synced, static_cast<long long>(before + n) * kIndexEntrySize);
      EXPECT_EQ(files.data.synced, static_cast<long long>(before + n) * kDataRecordSize);
      EXPECT_EQ(l.records().size(), static_cast<size_t>(before + n));
    }
  }
}

// A log that takes only some of them: those first, then the log full.
TEST_F(LogRecordsAppend, AFullLogTakesWhatFitsAndSaysSo) {
  TempLog l(dir_, "F");
  std::vector<RecordImage> rest = images_of(made(kMaxRecords - 2));
  std::string err;
  long appended = 0;
  ASSERT_TRUE(log_records_append_all(l.log(), kMaxRecords - 2,
                                     [&](long i) -> const RecordImage& { return rest[static_cast<size_t>(i)]; }, &appended,
                                     &err))
      << err;
  std::vector<RecordImage> more = images_of(made(5, 900000));
  EXPECT_FALSE(log_records_append_all(l.log(), 5, [&](long i) -> const RecordImage& { return more[static_cast<size_t>(i)]; },
                                      &appended, &err));
  EXPECT_EQ(appended, 2);
  EXPECT_EQ(err, "the log holds 32767 records and takes no more");
  EXPECT_EQ(l.log().count, kMaxRecords);
  std::vector<LogTexts> back = l.records();
  ASSERT_EQ(back.size(), static_cast<size_t>(kMaxRecords));
  EXPECT_EQ(back[kMaxRecords - 1][kFieldCall], "JA900001");
  EXPECT_EQ(back[kMaxRecords - 3][kFieldCall], "JA32764");
}

}  // namespace
