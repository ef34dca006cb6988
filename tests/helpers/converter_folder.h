// What the tests of both converters share: a fresh working folder per test,
// the built programs run there as a script runs them, and CP932 bytes made
// from readable UTF-8 texts.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/cp932.h"
#include "tests/helpers/run_process.h"

namespace conv_test {

inline std::string program(const char* name) { return std::string(ZARO_BINARY_DIR) + "/" + name; }

// CP932 bytes of a UTF-8 text; the test fails when a character has no CP932 form.
inline std::string sj(const std::string& utf8) {
  std::string out;
  EXPECT_TRUE(utf8_to_cp932(utf8, out)) << utf8;
  return out;
}

class WorkDir {
 public:
  WorkDir() : dir_(make_temp_dir("conv")) {}
  ~WorkDir() { std::filesystem::remove_all(dir_); }
  WorkDir(const WorkDir&) = delete;
  WorkDir& operator=(const WorkDir&) = delete;

  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  void put(const std::string& name, const std::string& bytes) const { write_file(path(name), bytes); }
  std::string get(const std::string& name) const { return read_file(path(name)); }
  bool exists(const std::string& name) const {
    return std::filesystem::exists(std::filesystem::symlink_status(path(name)));
  }
  void mkdir(const std::string& name) const { std::filesystem::create_directory(path(name)); }
  // A file that cannot take a single byte: writes to it fail as on a full disk.
  void full_disk(const std::string& name) const { std::filesystem::create_symlink("/dev/full", path(name)); }

  // Runs a converter here under a UTF-8 locale, stdin_data on its standard input.
  ProcessResult run(const char* prog, const std::vector<std::string>& args, const std::string& stdin_data = "") const {
    std::vector<std::string> argv = {program(prog)};
    argv.insert(argv.end(), args.begin(), args.end());
    auto env = current_env();
    env["LC_ALL"] = "C.UTF-8";
    return run_process(argv, env, dir_, stdin_data, 60);
  }
  // The same under a file size limit of `blocks` 512-byte blocks (its
  // signal ignored), as a disk that runs out of room part way.
  ProcessResult run_limited(int blocks, const char* prog, const std::vector<std::string>& args,
                            const std::string& stdin_data = "") const {
    std::vector<std::string> argv = {"/bin/sh", "-c",
                                     "trap '' XFSZ; ulimit -f " + std::to_string(blocks) + "; exec \"$0\" \"$@\"",
                                     program(prog)};
    argv.insert(argv.end(), args.begin(), args.end());
    auto env = current_env();
    env["LC_ALL"] = "C.UTF-8";
    return run_process(argv, env, dir_, stdin_data, 60);
  }
  // The names in the folder that are not these.
  std::vector<std::string> others(const std::vector<std::string>& known) const {
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) {
      const std::string n = e.path().filename().string();
      bool is_known = false;
      for (const std::string& k : known) is_known = is_known || k == n;
      if (!is_known) found.push_back(n);
    }
    return found;
  }

 private:
  std::string dir_;
};

}  // namespace conv_test
