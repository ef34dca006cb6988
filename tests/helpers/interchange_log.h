// What the interchange tests share: a log of their own in a temporary
// directory, opened on a LogStore of the test's own (no program-wide state),
// contacts appended from their twelve texts, and the files' bytes.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file.h"
#include "tests/helpers/run_process.h"
#include "zaro/interchange/log_records.h"
#include "zaro/interchange/station_time.h"

namespace ixtest {

inline zaro::LogTexts texts(const std::vector<std::string>& v) {
  zaro::LogTexts t;
  for (size_t i = 0; i < t.size() && i < v.size(); ++i) t[i] = v[i];
  return t;
}

class TempLog {
 public:
  explicit TempLog(const std::string& dir, const std::string& base = "T") {
    log_.idx_name = dir + "/" + base + ".DBC";
    log_.dat_name = dir + "/" + base + ".DBL";
    log_.idx_fd = log_.files->open(log_.idx_name, FileMode::kCreate);
    log_.dat_fd = log_.files->open(log_.dat_name, FileMode::kCreate);
    long long n = log_.files->length(log_.idx_fd) / zaro::kIndexEntrySize;
    log_.count = static_cast<int16_t>(n);
    log_.current = 0;
  }
  ~TempLog() {
    log_.files->close(log_.idx_fd);
    log_.files->close(log_.dat_fd);
  }
  TempLog(const TempLog&) = delete;
  TempLog& operator=(const TempLog&) = delete;

  zaro::LogStore& log() { return log_; }
  void add(const std::vector<std::string>& v) {
    std::string err;
    ASSERT_TRUE(zaro::log_records_append(log_, texts(v), &err)) << err;
  }
  std::vector<zaro::LogTexts> records() {
    std::vector<zaro::LogTexts> all;
    std::string err;
    EXPECT_TRUE(zaro::log_records_read(log_, &all, &err)) << err;
    return all;
  }
  // Both files' bytes, index then data.
  std::string bytes() const { return read_file(log_.idx_name) + "|" + read_file(log_.dat_name); }

 private:
  zaro::LogStore log_{};
};

class Dir : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = make_temp_dir("zaro-ix");
    std::string err;
    ASSERT_TRUE(tokyo_.set("Asia/Tokyo", &err)) << err;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string dir_;
  zaro::StationZone tokyo_;
};

}  // namespace ixtest
