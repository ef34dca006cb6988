#include "zaro/list_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 12;  // a small record: a 4-byte field at 2, an 6-byte field at 6

FileSystem& files = posix_files();

// Writes the records to a new file and opens it as the lookups do.
int list_of(const std::vector<std::string>& recs, std::string* path) {
  char name[] = "/tmp/zaro-listfile-XXXXXX";
  int fd = mkstemp(name);
  *path = name;
  std::string bytes;
  for (const std::string& r : recs) bytes += r;
  if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
  close(fd);
  return zaro::list_open(files, *path);
}

// The record-by-record test that list_find_text stands for.
bool holds(const unsigned char* rec, zaro::ListField f, const std::string& text) {
  size_t len = strnlen(reinterpret_cast<const char*>(rec + f.at), f.width);
  std::string field(reinterpret_cast<const char*>(rec + f.at), len);
  return f.whole ? field == text : field.find(text) != std::string::npos;
}

// Random records over a small alphabet (zero bytes included), so that the
// text often occurs across field edges, after a field's zero byte and across
// records: the block search must find exactly the record the plain one finds,
// and leave the same record in the buffer.
TEST(ListFile, BlockSearchFindsTheRecordTheRecordByRecordTestFinds) {
  std::mt19937 rng(7);
  const char alphabet[] = {'a', 'b', '\0', 'a'};
  const zaro::ListField fields[] = {{2, 4, false}, {6, 6, false}, {2, 4, true}, {0, 12, false}};
  for (int round = 0; round < 400; ++round) {
    int count = 1 + static_cast<int>(rng() % 12000);  // more than one block at times
    std::vector<std::string> recs;
    for (int i = 0; i < count; ++i) {
      std::string r(kSize, '\0');
      for (char& c : r) c = alphabet[rng() % 4];
      recs.push_back(r);
    }
    std::string text;
    for (size_t i = rng() % 4; i > 0; --i) text.push_back(rng() % 2 ? 'a' : 'b');
    zaro::ListField f = fields[rng() % 4];
    std::string path;
    int fd = list_of(recs, &path);
    unsigned char plain[kSize], fast[kSize];
    bool want = zaro::list_find<kSize>(files, fd, plain, [&](const unsigned char* rec) { return holds(rec, f, text); });
    bool got = zaro::list_find_text<kSize>(files, fd, fast, f, text.data(), text.size());
    files.close(fd);
    unlink(path.c_str());
    ASSERT_EQ(got, want) << "round " << round << " text '" << text << "'";
    ASSERT_EQ(std::string(reinterpret_cast<char*>(fast), kSize), std::string(reinterpret_cast<char*>(plain), kSize))
        << "round " << round;
  }
}

TEST(ListFile, ATornLastRecordIsNoRecord) {
  std::string path;
  int fd = list_of({std::string("xxab\0\0zzzzzz", kSize), "xxcd"}, &path);
  unsigned char out[kSize] = {};
  EXPECT_FALSE(zaro::list_find_text<kSize>(files, fd, out, {2, 4, false}, "cd", 2));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 4), "xxab");  // the last whole record
  files.close(fd);
  unlink(path.c_str());
}

}  // namespace
