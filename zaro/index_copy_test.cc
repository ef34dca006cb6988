#include "zaro/index_copy.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using zaro::IndexCopy;

namespace {

constexpr int kSize = IndexCopy::kEntrySize;

// An entry: mostly as zaro writes them (its place as its number, a Call of
// at most eight bytes), now and then one of another number or a longer Call.
std::string an_entry(std::mt19937& rng, long place) {
  std::string e(kSize, '\0');
  long number = rng() % 8 == 0 ? static_cast<long>(rng() % 40000) : place;
  e[0] = static_cast<char>(number & 0xFF);
  e[1] = static_cast<char>((number >> 8) & 0xFF);
  size_t len = rng() % 6 == 0 ? 9 + rng() % 4 : 3 + rng() % 6;
  for (size_t i = 0; i < len; ++i) e[2 + i] = static_cast<char>("JA1/QRPXYZ0123"[rng() % 14]);
  if (rng() % 20 == 0) e[2 + 10] = '\x8E';  // a byte past the Call's zero byte
  return e;
}

// Every change a store makes (appends of one and of many, rewrites that turn
// an entry plain or whole, cuts) leaves the copy giving back the very bytes
// of the file it stands for, and the heads of the Calls, over long runs.
TEST(IndexCopy, GivesBackTheFilesBytesThroughEveryChange) {
  std::mt19937 rng(21);
  for (int run = 0; run < 20; ++run) {
    IndexCopy copy;
    std::string file;
    for (int step = 0; step < 400; ++step) {
      long n = static_cast<long>(file.size() / kSize);
      switch (rng() % 4) {
        case 0: {  // appends
          long m = 1 + static_cast<long>(rng() % (rng() % 3 == 0 ? 300 : 3));
          std::string block;
          for (long k = 0; k < m; ++k) block += an_entry(rng, n + k);
          copy.append(reinterpret_cast<const unsigned char*>(block.data()), m);
          file += block;
          break;
        }
        case 1:
        case 2:
          if (n > 0) {  // a rewrite
            long i = static_cast<long>(rng() % static_cast<unsigned>(n));
            std::string e = an_entry(rng, i);
            copy.set(i, reinterpret_cast<const unsigned char*>(e.data()));
            file.replace(static_cast<size_t>(i) * kSize, kSize, e);
          }
          break;
        default:
          if (n > 0 && rng() % 4 == 0) {  // a cut
            long keep = static_cast<long>(rng() % static_cast<unsigned>(n + 1));
            copy.cut(keep);
            file.resize(static_cast<size_t>(keep) * kSize);
          }
      }
      ASSERT_EQ(copy.size(), static_cast<long>(file.size() / kSize));
      std::string back(file.size(), '\0');
      copy.entries(0, copy.size(), reinterpret_cast<unsigned char*>(back.data()));
      ASSERT_EQ(back, file) << "run " << run << " step " << step;
      for (long i = 0; i < copy.size(); ++i) {
        uint64_t head = 0;
        std::memcpy(&head, file.data() + i * kSize + 2, 8);
        ASSERT_EQ(copy.head(i), head);
      }
    }
  }
}

// A log of zaro's own entries takes 8 bytes an entry; one of longer Calls
// takes them whole besides.
TEST(IndexCopy, AnEntryAPlaceAndAShortCallTakeEightBytes) {
  IndexCopy copy;
  std::string file;
  for (long i = 0; i < 32767; ++i) {
    std::string e(kSize, '\0');
    e[0] = static_cast<char>(i & 0xFF);
    e[1] = static_cast<char>(i >> 8);
    std::string call = "JA" + std::to_string(1000 + i);
    e.replace(2, call.size(), call);
    file += e;
  }
  copy.reserve(32767);
  copy.append(reinterpret_cast<const unsigned char*>(file.data()), 32767);
  EXPECT_LT(copy.bytes(), 32767u * 8 + 4200);
}

}  // namespace
