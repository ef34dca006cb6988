/*
 * Builds the log files that the benchmarks work on and times the plain file access they are
 * compared with. write_full_log fills both files in memory and hands them to write_bytes;
 * use_full_log then opens them through the program-wide g, after fresh_state_once has reset it.
 * Scratch directories are collected in one list that an exit handler empties from the disk. Failed
 * set-up steps abort rather than let a benchmark measure the wrong thing.
 */
#include "bench/full_log.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "zaro/log_report.h"
#include "zaro/log_store.h"
#include "tests/helpers/global_state.h"

namespace bench {

using namespace zaro;

const char* const kPlainTexts[kFieldCount] = {
    "", "Jan/05/1994", "12:34", "7.050CW", "599", "579", "TARO", "TOKYO", "100101", "*", "J--", "PM95",
};

namespace {

std::vector<std::string> g_scratch_dirs;

void remove_scratch_dirs() {
  for (const std::string& d : g_scratch_dirs) {
    // With an error code, a failed removal does not throw, and the remaining directories are still
    // tried.
    std::error_code ec;
    std::filesystem::remove_all(d, ec);
  }
}

}  // namespace

void write_bytes(const std::string& path, const std::vector<char>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
  std::fclose(f);
}

std::string make_scratch_dir(const char* prefix) {
  std::string tmpl = std::string("/tmp/") + prefix + "-XXXXXX";
  // mkdtemp replaces the X's in place, so tmpl then holds the real name.
  if (!mkdtemp(tmpl.data())) std::abort();
  // Registered with the first directory, so that it runs after every
  // clean-up a benchmark registers later (which may still use the files).
  if (g_scratch_dirs.empty()) std::atexit(remove_scratch_dirs);
  g_scratch_dirs.push_back(tmpl);
  return tmpl;
}

void write_full_log(const std::string& dir, const char* base,
                    void (*call)(int i, char* out, size_t size),
                    const char* (*text)(int i, int f)) {
  std::vector<char> idx(static_cast<size_t>(kFullLog) * kIndexEntrySize, 0);
  std::vector<char> dat(static_cast<size_t>(kFullLog) * kDataRecordSize, 0);
  for (int i = 0; i < kFullLog; ++i) {
    char* e = &idx[static_cast<size_t>(i) * kIndexEntrySize];
    // Low byte first: record 32000 (0x7D00) is stored as 00 7D.
    e[0] = static_cast<char>(i & 0xFF);
    e[1] = static_cast<char>(i >> 8);
    call(i, e + 2, 12);
    char* r = &dat[static_cast<size_t>(i) * kDataRecordSize];
    for (int f = kFieldDate; f < kFieldCount; ++f) {
      const char* t = text ? text(i, f) : nullptr;
      // strcpy checks no length, so a text and its terminating zero must fit the field's slot.
      std::strcpy(r + kFieldSlots[f].offset, t ? t : kPlainTexts[f]);
    }
  }
  write_bytes(dir + "/" + base + ".DBC", idx);
  write_bytes(dir + "/" + base + ".DBL", dat);
}

void plain_read_write(benchmark::State& state, const std::vector<std::string>& inputs, size_t out_bytes,
                      const std::string& out_path, PlainSync sync) {
  std::vector<char> buf(65536);
  for (auto _ : state) {
    for (const std::string& in : inputs) {
      int fd = open(in.c_str(), O_RDONLY);
      while (read(fd, buf.data(), buf.size()) > 0) {
      }
      close(fd);
    }
    int w = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // 100000 bytes go out as 65536 and then 34464.
    for (size_t left = out_bytes; left > 0;) {
      size_t n = left < buf.size() ? left : buf.size();
      if (write(w, buf.data(), n) != static_cast<ssize_t>(n)) std::abort();
      left -= n;
    }
    if (sync != PlainSync::kNone && fdatasync(w) != 0) std::abort();
    close(w);
    if (sync == PlainSync::kFileAndFolder) {
      // "/tmp/x/plain.out" gives "/tmp/x/."; a name without a slash gives ".", the current
      // directory.
      const std::string folder = out_path.substr(0, out_path.rfind('/') + 1) + ".";
      int d = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
      if (d < 0 || fsync(d) != 0) std::abort();
      close(d);
    }
    benchmark::DoNotOptimize(buf.data());
  }
}

void fresh_state_once() {
  static bool done = false;
  if (done) return;
  state_reset();
  done = true;
}

void use_full_log(const std::string& dir, const char* control, void (*configure)()) {
  fresh_state_once();
  // Only the control name is compared, so logs in different directories need different names; on a
  // match configure is not run again.
  if (g.log.idx_fd >= 0 && g.run.control_name == control) return;
  log_close(zaro::g.log);
  g.cfg.data_path = dir + "/";
  if (configure) configure();
  g.run.control_name = control;
  log_open(zaro::g);
  if (g.log.count != kFullLog) std::abort();
}

}  // namespace bench
