// zaro killed (kill -9) at random moments while it writes a file as a whole:
// a backup text (/t), an export (/e), or the log itself in an overwriting
// restore (/b). Each is run 200 times on a log large enough that most kills
// fall inside the run. After every kill the file is the old one whole or
// the new one whole, never anything else; the log a killed restore leaves
// is the old one, the new one, or marked as a restore that did not finish,
// so that the next start says so and writes nothing. What killed runs left
// beside the file is removed by the next run that replaces it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/helpers/run_process.h"

namespace fs = std::filesystem;

namespace {

const std::string kZaro = std::string(ZARO_BINARY_DIR) + "/zaro";
constexpr int kTrials = 200;

std::string lines(int n, const char* memo) {
  std::string t;
  for (int i = 0; i < n; ++i) {
    t += "JA" + std::to_string(i) + ",Jan/05/1994,12:34,7.050CW,599,579,TARO,TOKYO," + memo + ",*,J--,PM95\r\n";
  }
  return t;
}

std::string or_none(const std::string& name) { return fs::exists(name) ? read_file(name) : std::string("(none)"); }

// The names in dir that a replacement of `file` makes beside it.
std::vector<std::string> leftovers(const std::string& dir, const std::string& file) {
  std::vector<std::string> found;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string n = e.path().filename().string();
    if (n.rfind(file + ".zaro-new-", 0) == 0) found.push_back(n);
  }
  return found;
}

class KillTrials : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = make_temp_dir("kill-trials");
    env_ = program_env();
    write_file(path("ZARO.CFG"), "DATA_PATH=./\r\nTIMEZONE=Asia/Tokyo\r\n");
    write_file(path("answer"), "1\n");
    write_file(path("keys"), "key ESC\n");
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir_);
  }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  // zaro with these arguments, its answers from the file "answer"; killed
  // after `delay` (negative: left to end). Returns the time it took, and
  // whether it had ended before the kill.
  double run(const std::vector<std::string>& args, std::chrono::microseconds delay, bool* ended) {
    std::vector<std::string> argv = {kZaro};
    argv.insert(argv.end(), args.begin(), args.end());
    ExecArrays a(argv, env_);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
      if (chdir(dir_.c_str()) != 0) _exit(127);
      int in = open("answer", O_RDONLY), out = open("/dev/null", O_WRONLY);
      dup2(in, 0);
      dup2(out, 1);
      dup2(out, 2);
      execve(kZaro.c_str(), a.argv.data(), a.envp.data());
      _exit(127);
    }
    int status = 0;
    if (delay.count() >= 0) {
      std::this_thread::sleep_for(delay);
      kill(pid, SIGKILL);
    }
    waitpid(pid, &status, 0);
    *ended = !(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    if (*ended) EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  // The shortest of three whole runs: a busy machine makes the trials slower
  // than that, never faster, so that more of them are cut, not fewer.
  double run_whole(const std::vector<std::string>& args) {
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
      bool ended = false;
      best = std::min(best, run(args, std::chrono::microseconds(-1), &ended));
      EXPECT_TRUE(ended);
    }
    return best;
  }
  // A log of n records, restored from a text.
  void make_log(int n, const char* memo) {
    write_file(path("setup.txt"), lines(n, memo));
    run_whole({"/b", "ZARO.CFG", "setup.txt"});
    ASSERT_EQ(fs::file_size(path("ZARO.DBC")), static_cast<uintmax_t>(n) * 14);
  }

  // The trials of one switch run writing `file`: killed at a moment drawn
  // from 0 to 1.5 times the time a whole run takes; after each, check().
  template <class Check>
  void trials(const std::vector<std::string>& args, double whole_seconds, Check check) {
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<long> moment(0, static_cast<long>(whole_seconds * 1.5e6));
    int cut = 0;
    for (int i = 0; i < kTrials && !HasFailure(); ++i) {
      bool ended = false;
      const long us = moment(random);
      run(args, std::chrono::microseconds(us), &ended);
      if (!ended) ++cut;
      SCOPED_TRACE("trial " + std::to_string(i) + ", killed after " + std::to_string(us) + " us");
      check(ended);
    }
    std::printf("%s: %d runs, %d killed before their end (a whole run: %.1f ms)\n", args[0].c_str(), kTrials, cut,
                whole_seconds * 1e3);
    // Most trials must have cut a run, or they showed nothing.
    EXPECT_GT(cut, kTrials / 4);
  }

  std::string dir_;
  std::map<std::string, std::string> env_;
};

TEST_F(KillTrials, AKilledBackupOrExportLeavesTheOldFileOrTheNewOneWhole) {
  make_log(32767, "NEW");
  for (const char* file : {"backup.txt", "log.csv"}) {
    SCOPED_TRACE(file);
    const std::vector<std::string> args = {file[0] == 'b' ? "/t" : "/e", "ZARO.CFG", file};
    // The new file as a whole run writes it; then the old one put back.
    const double whole = run_whole(args);
    const std::string new_bytes = read_file(path(file));
    ASSERT_GT(new_bytes.size(), 1000000u);
    const std::string old_bytes = "an older " + std::string(file) + " the operator keeps\r\n";
    write_file(path(file), old_bytes);
    fs::permissions(path(file), fs::perms(0640));
    int old_seen = 0, new_seen = 0;
    trials(args, whole, [&](bool) {
      const std::string now = or_none(path(file));
      if (now == old_bytes) {
        ++old_seen;
      } else if (now == new_bytes) {
        ++new_seen;
        write_file(path(file), old_bytes);  // the next trial replaces the old one again
      } else {
        ADD_FAILURE() << file << " is neither the old file nor the new one: " << now.size() << " bytes";
      }
      EXPECT_EQ(fs::status(path(file)).permissions(), fs::perms(0640));
    });
    std::printf("%s: old file %d times, new file %d times\n", file, old_seen, new_seen);
    // What the killed runs left is removed by the next run that replaces the file.
    run_whole(args);
    EXPECT_EQ(read_file(path(file)), new_bytes);
    EXPECT_EQ(leftovers(dir_, file), std::vector<std::string>{});
  }
}

TEST_F(KillTrials, AKilledOverwritingRestoreLeavesTheOldLogTheNewOneOrAMarkedOne) {
  make_log(20000, "OLD");
  const std::string old_idx = read_file(path("ZARO.DBC")), old_dat = read_file(path("ZARO.DBL"));
  write_file(path("new.txt"), lines(32767, "NEW"));
  const std::vector<std::string> args = {"/b", "ZARO.CFG", "new.txt"};
  const double whole = run_whole(args);
  const std::string new_idx = read_file(path("ZARO.DBC")), new_dat = read_file(path("ZARO.DBL"));
  ASSERT_FALSE(fs::exists(path("ZARO.DBR")));
  auto put_back_old = [&] {
    write_file(path("ZARO.DBC"), old_idx);
    write_file(path("ZARO.DBL"), old_dat);
    fs::remove(path("ZARO.DBR"));
  };
  put_back_old();
  int old_seen = 0, new_seen = 0, marked = 0;
  trials(args, whole, [&](bool ended) {
    const std::string idx = or_none(path("ZARO.DBC")), dat = or_none(path("ZARO.DBL"));
    if (fs::exists(path("ZARO.DBR"))) {
      EXPECT_FALSE(ended);
      ++marked;
      // Every tenth marked log started on: the start says the restore did
      // not finish, and writes nothing.
      if (marked % 10 == 1) {
        ProcessResult r = run_process({kZaro, "ZARO.CFG"}, [&] {
          auto e = env_;
          e["ZARO_KEYS"] = path("keys");
          return e;
        }(), dir_, "");
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_NE(r.out.find("ﾘｽﾄｱｶﾞ ｵﾜｯﾃｲﾏｾﾝ /b ｦ ﾓｳｲﾁﾄﾞ ｼﾞｯｺｳｼﾃｸﾀﾞｻｲ"), std::string::npos) << r.out;
        EXPECT_EQ(or_none(path("ZARO.DBC")), idx);
        EXPECT_EQ(or_none(path("ZARO.DBL")), dat);
      }
    } else if (idx == old_idx && dat == old_dat) {
      ++old_seen;
    } else if (idx == new_idx && dat == new_dat) {
      ++new_seen;
    } else {
      ADD_FAILURE() << "an unmarked log that is neither the old one nor the new one: " << idx.size() << " and "
                    << dat.size() << " bytes";
    }
    put_back_old();
  });
  std::printf("/b: old log %d times, new log %d times, marked %d times\n", old_seen, new_seen, marked);
  EXPECT_GT(marked, 0);
}

}  // namespace
