#include "common/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf8, WholeCharactersAndWhatIsNone) {
  const struct {
    std::string text;
    size_t at, bytes;
  } cases[] = {
      {"A", 0, 1},
      {"\xC3\xA9", 0, 2},            // é
      {"\xE5\xB1\xB1\xE7\x94\xB0", 3, 3},  // 田, the second of two
      {"\xF0\x9F\x8E\x89", 0, 4},    // 🎉
      {"\xE5\xB1", 0, 0},            // cut short
      {"\xB1\xB1", 0, 0},            // a continuation byte first
      {"\xE5" "A\xB1", 0, 0},        // a lead byte without its continuation
      {"\xF8\x80\x80\x80\x80", 0, 0},  // no lead byte of UTF-8
      {"A", 1, 0},                   // past the end
  };
  for (const auto& c : cases) EXPECT_EQ(utf8_char_at(c.text, c.at), c.bytes) << c.text;
}

}  // namespace
