// The import as the switch run reads its file, through the file seam: a file
// that has grown since its size was taken is read to its end, as it stands;
// a long one, read in pieces side by side, is read whole.
#include "zaro/interchange_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/file.h"
#include "zaro/program_exit.h"
#include "tests/helpers/forwarding_files.h"
#include "zaro/state.h"

namespace fs = std::filesystem;
using namespace zaro;

namespace {

// Files that tell a length `short_by` bytes below the real one (a file that
// grows while it is read), give at most `most` bytes a read, and fail every
// read from byte `fails_from` on.
class GrowingFiles : public ForwardingFiles {
 public:
  explicit GrowingFiles(long long short_by, size_t most = ~size_t{0}, long long fails_from = -1)
      : short_by_(short_by), most_(most), fails_from_(fails_from) {}
  long read_at(int fd, long long at, void* buf, size_t n) override {
    if (fails_from_ >= 0 && at + static_cast<long long>(n) > fails_from_) {
      errno = EIO;
      return -1;
    }
    return base_.read_at(fd, at, buf, std::min(n, most_));
  }
  long long length(int fd) override {
    long long n = base_.length(fd);
    return n > short_by_ ? n - short_by_ : n;
  }

 private:
  long long short_by_;
  size_t most_;
  long long fails_from_;
};

// An empty log in dir, base.DBC / base.DBL, imported into from `file`
// through `files`; the log's bytes after.
std::string import_into(const std::string& dir, const char* base, const std::string& file, FileSystem& files,
                        const std::string& report = "300 added") {
  State s{};
  s.cfg.timezone = "Asia/Tokyo";
  s.run.switch_run = true;
  s.files = &files;
  s.log.files = &files;
  s.log.idx_name = dir + "/" + base + ".DBC";
  s.log.dat_name = dir + "/" + base + ".DBL";
  s.log.idx_fd = open(s.log.idx_name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  s.log.dat_fd = open(s.log.dat_name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  testing::internal::CaptureStdout();
  try {
    import_run(s, file.c_str());
  } catch (const ProgramExit&) {
  }
  std::string said = testing::internal::GetCapturedStdout();
  close(s.log.idx_fd);
  close(s.log.dat_fd);
  EXPECT_NE(said.find(report), std::string::npos) << said;
  std::ifstream i(s.log.idx_name, std::ios::binary), d(s.log.dat_name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(i), {}) + "|" + std::string(std::istreambuf_iterator<char>(d), {});
}

TEST(ImportRun, AFileThatGrewWhileReadIsReadToItsEnd) {
  setenv("ZARO_SPEECH", "none", 1);
  const std::string dir = testing::TempDir() + "zaro-import-run";
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string adi = "<EOH>\r\n";
  for (int i = 0; i < 300; ++i) {  // past a 64 KB read as it grows
    adi += "<CALL:6>JA" + std::to_string(1000 + i) + " <QSO_DATE:8>20260101 <TIME_ON:4>" +
           std::to_string(1000 + i % 50) + " <FREQ:5>7.050 <MODE:2>CW <COMMENT:200>" + std::string(200, 'x') +
           " <EOR>\r\n";
  }
  const std::string file = dir + "/in.adi";
  std::ofstream(file, std::ios::binary) << adi;
  GrowingFiles whole(0), grown_small(100), grown_large(70000);
  const std::string want = import_into(dir, "A", file, whole);
  EXPECT_EQ(import_into(dir, "B", file, grown_small), want);
  EXPECT_EQ(import_into(dir, "C", file, grown_large), want);
  fs::remove_all(dir);
}

// A file of megabytes is read in pieces side by side: every byte of it, in
// order, whether it grew, each read gave less than asked, or a read failed.
TEST(ImportRun, ALongFileIsReadWhole) {
  setenv("ZARO_SPEECH", "none", 1);
  const std::string dir = testing::TempDir() + "zaro-import-long";
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string adi = "<EOH>\r\n";
  const int n = 30000;  // about 10 MB
  for (int i = 0; i < n; ++i) {
    adi += "<CALL:7>JA" + std::to_string(10000 + i) + " <QSO_DATE:8>2026" + std::to_string(1001 + i % 28 + 100 * (i / 28 % 2)) +
           " <TIME_ON:4>" + std::to_string(1000 + i % 59) + " <FREQ:5>7.050 <MODE:2>CW <COMMENT:260>" +
           std::string(259, static_cast<char>('a' + i % 26)) + "| <EOR>\r\n";
  }
  ASSERT_GT(adi.size(), size_t{9} << 20);
  const std::string file = dir + "/in.adi";
  std::ofstream(file, std::ios::binary) << adi;
  const std::string added = std::to_string(n) + " added";
  GrowingFiles whole(0), grown(1 << 20), short_reads(0, 300001);
  const std::string want = import_into(dir, "A", file, whole, added);
  EXPECT_EQ(want.size(), static_cast<size_t>(n) * (kIndexEntrySize + kDataRecordSize) + 1);
  EXPECT_EQ(import_into(dir, "B", file, grown, added), want);
  EXPECT_EQ(import_into(dir, "C", file, short_reads, added), want);
  GrowingFiles failing(0, ~size_t{0}, 7 << 20);
  EXPECT_EQ(import_into(dir, "D", file, failing, "cannot be read; the log is unchanged"), "|");
  fs::remove_all(dir);
}

}  // namespace
