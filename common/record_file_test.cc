/*
 * Exercises fixed-length record reads and writes on a real file in a temporary directory. SetUp
 * makes the directory and opens the descriptor each test works through; TearDown closes it and
 * removes the directory. One test reads around a torn tail, the other provokes writes that must
 * return -1.
 */
#include "common/record_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "tests/helpers/run_process.h"

namespace {

class RecordFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = make_temp_dir("recfile");
    fd_ = open((dir_ + "/f").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd_, 0);
  }
  void TearDown() override {
    close(fd_);
    std::filesystem::remove_all(dir_);
  }
  std::string dir_;
  int fd_ = -1;
};

TEST_F(RecordFile, WholeRecordsOnly) {
  ASSERT_EQ(rec_write(fd_, 0, 5, "AAAAA"), 0);
  ASSERT_EQ(rec_write(fd_, 1, 5, "BBBBB"), 0);
  ASSERT_EQ(pwrite(fd_, "CC", 2, 10), 2);  // a torn third record
  EXPECT_EQ(rec_count(fd_, 5), 2);
  // Two records of 5 bytes and 2 torn bytes make 12, and the count is 12 / 5 = 2.
  EXPECT_EQ(file_length(fd_), 12);

  char buf[6] = "zzzzz";
  EXPECT_TRUE(rec_read(fd_, 1, 5, buf));
  EXPECT_EQ(std::string(buf), "BBBBB");
  EXPECT_FALSE(rec_read(fd_, 2, 5, buf));  // torn: the buffer stays as it was
  EXPECT_FALSE(rec_read(fd_, 3, 5, buf));
  EXPECT_FALSE(rec_read(fd_, -1, 5, buf));
  EXPECT_EQ(std::string(buf), "BBBBB");

  char block[20] = {};
  // Four records are asked for and two are whole, so the return value is what was read.
  EXPECT_EQ(rec_read_block(fd_, 0, 5, block, 4), 2);
  EXPECT_EQ(std::string(block, 10), "AAAAABBBBB");
  EXPECT_EQ(rec_read_block(fd_, 2, 5, block, 4), 0);
}

TEST_F(RecordFile, FailedWritesAreReported) {
  EXPECT_EQ(rec_write(fd_, -1, 5, "AAAAA"), -1);
  // /dev/full opens normally but fails writes with ENOSPC, which gives a disk-full error on
  // demand.
  int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  EXPECT_EQ(rec_write(full, 0, 5, "AAAAA"), -1);
  close(full);
  int ro = open((dir_ + "/f").c_str(), O_RDONLY);
  EXPECT_EQ(rec_write(ro, 0, 5, "AAAAA"), -1);
  close(ro);
}

}  // namespace
