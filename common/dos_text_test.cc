#include "common/dos_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<std::string> lines_one_by_one(const std::string& bytes, std::vector<bool>* ends) {
  FILE* f = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
  std::vector<std::string> out;
  std::string line;
  bool had_end;
  while (dos_read_line(f, line, &had_end)) {
    out.push_back(line);
    if (ends) ends->push_back(had_end);
  }
  std::fclose(f);
  return out;
}

std::vector<std::string> lines_by_block(const std::string& bytes, size_t block, std::vector<bool>* ends) {
  FILE* f = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
  DosLineReader in(f, block);
  std::vector<std::string> out;
  std::string_view line;
  bool had_end;
  while (in.next(&line, &had_end)) {
    out.emplace_back(line);
    if (ends) ends->push_back(had_end);
  }
  EXPECT_FALSE(in.error());
  std::fclose(f);
  return out;
}

// The lines of bytes, read both ways: a line at a time, and a block at a
// time with blocks of 1, 2, 3, 7 bytes and the default (lines that cross a
// block's end at every place); every way must give the same lines.
std::vector<std::string> lines_of(const std::string& bytes, std::vector<bool>* ends = nullptr) {
  if (bytes.empty()) return {};
  std::vector<bool> e;
  std::vector<std::string> out = lines_one_by_one(bytes, &e);
  for (size_t block : {size_t{1}, size_t{2}, size_t{3}, size_t{7}, size_t{256 * 1024}}) {
    std::vector<bool> eb;
    EXPECT_EQ(lines_by_block(bytes, block, &eb), out) << "block " << block;
    EXPECT_EQ(eb, e) << "block " << block;
  }
  if (ends) *ends = e;
  return out;
}

TEST(DosText, OnlyTheRealLineEndIsRemoved) {
  std::vector<bool> ends;
  EXPECT_EQ(lines_of("RSNUM=57\r\nMEMO=a\rb\nRSNUM=599", &ends),
            (std::vector<std::string>{"RSNUM=57", "MEMO=a\rb", "RSNUM=599"}));
  EXPECT_EQ(ends, (std::vector<bool>{true, true, false}));
  EXPECT_EQ(lines_of("A\n\r\n\nB\r\n"), (std::vector<std::string>{"A", "", "", "B"}));
  EXPECT_EQ(lines_of("X\r"), (std::vector<std::string>{"X\r"}));  // a CR alone is no line end
}

TEST(DosText, LongLinesAreReadWhole) {
  std::string longline(100000, 'x');
  longline += "RSNUM=599";
  EXPECT_EQ(lines_of(longline + "\r\nNEXT\r\n"), (std::vector<std::string>{longline, "NEXT"}));
}

TEST(DosText, BinaryBytesPassThrough) {
  std::string bin("A\0B\xFF\x1A", 5);
  EXPECT_EQ(lines_of(bin + "\r\n"), (std::vector<std::string>{bin}));
}

TEST(DosText, AReadThatFailsIsReported) {
  FILE* dir = std::fopen("/", "rb");  // opened, but every read fails (EISDIR)
  ASSERT_NE(dir, nullptr);
  DosLineReader in(dir);
  std::string_view line;
  EXPECT_FALSE(in.next(&line));
  EXPECT_TRUE(in.error());
  std::fclose(dir);
}

TEST(DosText, WriteLineEndsWithCrLf) {
  char buf[32] = {};
  FILE* f = fmemopen(buf, sizeof buf, "wb");
  ASSERT_TRUE(dos_write_line(f, "AB", 2));
  ASSERT_TRUE(dos_write_line(f, "", 0));
  std::fclose(f);
  EXPECT_EQ(std::string(buf), "AB\r\n\r\n");
  FILE* full = std::fopen("/dev/full", "wb");
  ASSERT_NE(full, nullptr);
  setvbuf(full, nullptr, _IONBF, 0);
  EXPECT_FALSE(dos_write_line(full, "AB", 2));
  std::fclose(full);
}

}  // namespace

#include "common/dos_text_end.h"

namespace {

TEST(DosText, ACtrlZEndsTheText) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"A\r\nB\x1A" "C\r\nD\r\n", {"A", "B"}},  // cut before the mark; nothing after it
      {"A\r\n\x1A\r\nB\r\n", {"A"}},            // a line beginning with it is none
      {"\x1A", {}},
      {"A\x81\x40\r\nB", {"A\x81\x40", "B"}},   // without a mark, every line
  };
  for (const Case& c : cases) {
    FILE* f = fmemopen(const_cast<char*>(c.bytes.data()), c.bytes.size(), "rb");
    DosTextReader in(f);
    std::vector<std::string> got;
    std::string_view line;
    while (in.next(&line)) got.emplace_back(line);
    EXPECT_FALSE(in.next(&line));
    std::fclose(f);
    EXPECT_EQ(got, c.lines) << c.bytes;
  }
}

}  // namespace
