#include "common/dos_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<std::string> lines_of(const std::string& bytes, std::vector<bool>* ends = nullptr) {
  FILE* f = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
  std::vector<std::string> out;
  if (bytes.empty()) return out;
  std::string line;
  bool had_end;
  while (dos_read_line(f, line, &had_end)) {
    out.push_back(line);
    if (ends) ends->push_back(had_end);
  }
  std::fclose(f);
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
