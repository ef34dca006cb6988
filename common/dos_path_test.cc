/*
 * Builds small directories on disk and checks which path dos_find hands back, for names with a
 * directory and for a bare name.
 */
#include "common/dos_path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/helpers/run_process.h"

namespace {

TEST(DosPath, FindsAFileWhoseNameDiffersOnlyInCase) {
  std::string dir = make_temp_dir("dospath");
  std::filesystem::create_directory(dir + "/Sub");
  write_file(dir + "/Sub/zaro.dbc", "");
  // These two names can exist side by side only where the file system tells case apart.
  write_file(dir + "/Sub/Exact.CFG", "");
  write_file(dir + "/Sub/EXACT.cfg", "");

  EXPECT_EQ(dos_find(dir + "/Sub/ZARO.DBC"), dir + "/Sub/zaro.dbc");
  EXPECT_EQ(dos_find(dir + "/Sub/Exact.CFG"), dir + "/Sub/Exact.CFG");  // the exact name first
  EXPECT_EQ(dos_find(dir + "/Sub/ZARO.DBL"), dir + "/Sub/ZARO.DBL");    // none: unchanged
  EXPECT_EQ(dos_find(dir + "/sub/zaro.dbc"), dir + "/sub/zaro.dbc");    // only the file's own name
  EXPECT_EQ(dos_find(""), "");
  std::filesystem::remove_all(dir);
}

TEST(DosPath, NameWithoutDirectoryIsLookedUpInTheWorkingDirectory) {
  std::string dir = make_temp_dir("dospath");
  write_file(dir + "/club.dbl", "");
  std::string old = std::filesystem::current_path();
  // The working directory belongs to the whole process, so it is put back before the temporary one
  // is removed.
  std::filesystem::current_path(dir);
  // The result has no "./" in front, although "." is the directory scanned.
  EXPECT_EQ(dos_find("CLUB.DBL"), "club.dbl");
  std::filesystem::current_path(old);
  std::filesystem::remove_all(dir);
}

}  // namespace
