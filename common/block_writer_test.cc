/*
 * Runs BlockWriter on scratch files, once to the end and once into a file size limit, and compares
 * what is left on disk with whole units.
 */
#include "common/block_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

namespace {

// mkstemp creates the file and fills in the X's in place; each test reopens it by path and unlinks
// it.
std::string scratch_file() {
  char path[] = "/tmp/zaro-blockwriter-XXXXXX";
  int fd = mkstemp(path);
  if (fd >= 0) close(fd);
  return path;
}

long long length_of(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

TEST(BlockWriter, WritesEveryUnitInOrderAcrossBlocks) {
  std::string path = scratch_file();
  int fd = open(path.c_str(), O_WRONLY | O_TRUNC);
  ASSERT_GE(fd, 0);
  // Units are 8 or 9 bytes, 890 in all, so 64-byte blocks force many writes before the last flush.
  BlockWriter w(fd, 64);
  std::string want;
  for (int i = 0; i < 100; ++i) {
    std::string unit = "line " + std::to_string(i) + "\r\n";
    want += unit;
    ASSERT_TRUE(w.add(unit.data(), unit.size()));
  }
  ASSERT_TRUE(w.flush());
  close(fd);
  std::string got(static_cast<size_t>(length_of(path)), '\0');
  int in = open(path.c_str(), O_RDONLY);
  ASSERT_EQ(read(in, got.data(), got.size()), static_cast<ssize_t>(got.size()));
  close(in);
  EXPECT_EQ(got, want);
  unlink(path.c_str());
}

// A file size limit stops a block part-way: the file keeps the units that
// reached it whole, and no torn one.
TEST(BlockWriter, AShortWriteLeavesWholeUnitsOnly) {
  struct Case {
    size_t unit;
    long long limit;
  } cases[] = {{7, 1000}, {72, 5000}, {131, 131}, {81, 10}};
  for (const Case& c : cases) {
    std::string path = scratch_file();
    // The limit and the ignored signal belong to the child alone, so the test process keeps
    // writing freely.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // By default SIGXFSZ ends the process; ignored, the write returns an error that the writer
      // can report.
      std::signal(SIGXFSZ, SIG_IGN);
      struct rlimit r = {static_cast<rlim_t>(c.limit), static_cast<rlim_t>(c.limit)};
      setrlimit(RLIMIT_FSIZE, &r);
      int fd = open(path.c_str(), O_WRONLY | O_TRUNC);
      BlockWriter w(fd, 4096);
      std::string unit(c.unit, 'x');
      bool ok = true;
      for (int i = 0; i < 200 && ok; ++i) ok = w.add(unit.data(), unit.size());
      if (ok) ok = w.flush();
      // _exit skips the exit handlers and stdio buffers copied from the parent.
      _exit(ok ? 0 : 3);  // 3: the failure was reported
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << c.unit;
    long long whole = c.limit / static_cast<long long>(c.unit) * static_cast<long long>(c.unit);
    EXPECT_EQ(length_of(path), whole) << c.unit << " " << c.limit;
    unlink(path.c_str());
  }
}

}  // namespace
