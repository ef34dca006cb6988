// Replacing a file whole, and opening files without waiting.
#include "platform/file_replace.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "tests/helpers/forwarding_files.h"
#include "tests/helpers/run_process.h"

namespace fs = std::filesystem;

namespace {

class FileReplace : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = make_temp_dir("file-replace"); }
  void TearDown() override { fs::remove_all(dir_); }
  std::string path(const std::string& n) const { return dir_ + "/" + n; }
  std::vector<std::string> names() const {
    std::vector<std::string> v;
    for (const auto& e : fs::directory_iterator(dir_)) v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
  }
  static bool write(FileReplacement& r, const std::string& bytes) {
    return posix_files().write_at(r.fd(), 0, bytes.data(), bytes.size());
  }
  std::string dir_;
};

TEST_F(FileReplace, TheOldFileStaysWholeUntilTheNewOneTakesItsNameAndMode) {
  write_file(path("T.TXT"), "old");
  chmod(path("T.TXT").c_str(), 0640);
  fs::create_symlink("T.TXT", path("LINK.TXT"));
  for (const char* name : {"T.TXT", "LINK.TXT"}) {
    SCOPED_TRACE(name);
    FileReplacement r;
    ASSERT_TRUE(r.begin(path(name)));
    ASSERT_TRUE(write(r, std::string("new ") + name));
    EXPECT_EQ(read_file(path("T.TXT")), name[0] == 'T' ? "old" : "new T.TXT");
    EXPECT_EQ(names().size(), 3u);  // the new file beside the old one
    ASSERT_TRUE(r.commit());
    EXPECT_EQ(read_file(path("T.TXT")), std::string("new ") + name);
    struct stat st;
    ASSERT_EQ(stat(path("T.TXT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_TRUE(fs::is_symlink(path("LINK.TXT")));  // a link stays a link
    EXPECT_EQ(names(), (std::vector<std::string>{"LINK.TXT", "T.TXT"}));
  }
  // A new file gets what the umask leaves.
  const mode_t mask = umask(027);
  FileReplacement r;
  ASSERT_TRUE(r.begin(path("NEW.TXT")));
  ASSERT_TRUE(r.commit());
  umask(mask);
  struct stat st;
  ASSERT_EQ(stat(path("NEW.TXT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(FileReplace, ARunThatFailsLeavesTheOldFileAndNothingBesideIt) {
  write_file(path("T.TXT"), "old");
  struct FailingSync : ForwardingFiles {
    bool sync(int) override {
      errno = ENOSPC;
      return false;
    }
  } failing;
  {
    FileReplacement r(failing);
    ASSERT_TRUE(r.begin(path("T.TXT")));
    ASSERT_TRUE(write(r, "new"));
    const char* step = nullptr;
    EXPECT_FALSE(r.commit(&step));
    EXPECT_STREQ(step, "write");
  }
  {
    FileReplacement r;  // given up: ends with its object
    ASSERT_TRUE(r.begin(path("T.TXT")));
    ASSERT_TRUE(write(r, "new"));
  }
  EXPECT_EQ(read_file(path("T.TXT")), "old");
  EXPECT_EQ(names(), std::vector<std::string>{"T.TXT"});
  // Folders and sockets are not replaced; a device is written in place.
  fs::create_directory(path("ADIR"));
  FileReplacement r;
  EXPECT_FALSE(r.begin(path("ADIR")));
  EXPECT_TRUE(fs::is_directory(path("ADIR")));
  ASSERT_TRUE(r.begin("/dev/null"));
  EXPECT_TRUE(write(r, "x"));
  EXPECT_TRUE(r.commit());
  ASSERT_TRUE(r.begin("/dev/full"));
  EXPECT_FALSE(write(r, "x"));
}

TEST_F(FileReplace, NothingUnderTheNewFilesNameIsWrittenThrough) {
  // The new file is made where nothing is: a link or a file planted under
  // the name is never opened, so its target keeps its bytes and mode.
  write_file(path("VICTIM"), "keep");
  chmod(path("VICTIM").c_str(), 0600);
  fs::create_symlink("VICTIM", path("PLANTED"));
  write_file(path("FILE"), "keep");
  for (const char* name : {"PLANTED", "FILE"}) {
    EXPECT_EQ(posix_files().open(path(name), FileMode::kCreateNew), -1) << name;
    EXPECT_EQ(errno, EEXIST) << name;
  }
  EXPECT_EQ(read_file(path("VICTIM")), "keep");
  EXPECT_EQ(fs::status(path("VICTIM")).permissions(), fs::perms(0600));
  // Two replacements at once never share a name.
  FileReplacement a, b;
  ASSERT_TRUE(a.begin(path("T.TXT")));
  ASSERT_TRUE(b.begin(path("T.TXT")));
  EXPECT_NE(a.temp_name(), b.temp_name());
  EXPECT_EQ(a.temp_name().rfind(replacement_prefix(path("T.TXT")), 0), 0u) << a.temp_name();
}

TEST_F(FileReplace, WhatKilledRunsLeftIsRemovedButNotWhatARunningOneWrites) {
  // A process number no process has: a child that has ended.
  pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  const std::string dead = std::to_string(gone), alive = std::to_string(getppid());
  const std::string left = "T.TXT.zaro-new-" + dead + "-0123456789abcdef";
  const std::string running = "T.TXT.zaro-new-" + alive + "-0123456789abcdef";
  const std::string locked = "T.TXT.zaro-new-" + dead + "-fedcba9876543210";
  const std::string other = "U.TXT.zaro-new-" + dead + "-0123456789abcdef";
  const std::string not_ours = "T.TXT.zaro-new-notanumber";
  for (const std::string& n : {left, running, locked, other, not_ours}) write_file(path(n), "part");
  // A run on another machine sharing the folder holds its lock.
  int held = open(path(locked).c_str(), O_RDONLY);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  FileReplacement r;
  ASSERT_TRUE(r.begin(path("T.TXT")));
  ASSERT_TRUE(r.commit());
  close(held);
  std::vector<std::string> kept = {"T.TXT", locked, running, not_ours, other};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(names(), kept);
}

TEST(FileOpen, AFifoOrADeviceIsRefusedWithoutWaiting) {
  const std::string dir = make_temp_dir("file-open");
  const std::string fifo = dir + "/LIST.DBL";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& name : {fifo, std::string("/dev/zero"), dir}) {
    // A wait would be for ever: a writer opened after the bound ends it.
    auto opened = std::async(std::launch::async, [&] { return posix_files().open(name, FileMode::kRead); });
    if (opened.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
      int w = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      ADD_FAILURE() << name << ": the open waited";
      opened.wait();
      close(w);
      continue;
    }
    EXPECT_EQ(opened.get(), -1) << name;
  }
  // A file is read as ever.
  write_file(dir + "/FILE", "abc");
  int fd = posix_files().open(dir + "/FILE", FileMode::kRead);
  ASSERT_GE(fd, 0);
  char buf[4] = {};
  EXPECT_EQ(posix_files().read_at(fd, 0, buf, 3), 3);
  EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
  posix_files().close(fd);
  fs::remove_all(dir);
}

}  // namespace
