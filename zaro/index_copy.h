// The log index's entries as the searches see them, held in memory for the
// length of a run (zaro holds the log's lock: only its own writes change the
// file, and each is told to the copy). Nearly every entry is given by its
// place and the first eight bytes of its Call (the record number is its
// place, the Call no longer than eight bytes), and only those eight bytes
// are kept for it: 8 bytes an entry where the file takes 14. An entry that
// is not so is kept whole besides.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace zaro {

class IndexCopy {
 public:
  static constexpr int kEntrySize = 14;  // an index entry: 2-byte record number, 12-byte Call

  long size() const { return static_cast<long>(head_.size()); }
  // Holds nothing, its memory given back.
  void clear();
  // Room for n entries in all.
  void reserve(long n) { head_.reserve(static_cast<size_t>(n)); odd_bits_.reserve((static_cast<size_t>(n) + 63) / 64); }
  // n entries (as the file holds them, 14 bytes each) after those held.
  void append(const unsigned char* entries, long n);
  // Entry i (below size) is now this one.
  void set(long i, const unsigned char* entry);
  // Only the first n entries are kept.
  void cut(long n);
  // The first eight bytes of entry i's Call, the lowest byte first.
  uint64_t head(long i) const { return head_[static_cast<size_t>(i)]; }
  // Entry i as the file holds it.
  void entry(long i, unsigned char out[kEntrySize]) const;
  // Entries first .. first + n - 1 as the file holds them, one after another.
  void entries(long first, long n, unsigned char* out) const {
    for (long k = 0; k < n; ++k) entry(first + k, out + static_cast<size_t>(k) * kEntrySize);
  }
  // Bytes the copy takes.
  size_t bytes() const { return head_.capacity() * 8 + odd_bits_.capacity() * 8 + whole_.capacity() * sizeof(Whole); }

 private:
  struct Whole {
    int32_t at;
    unsigned char entry[kEntrySize];
  };
  bool is_whole(long i) const { return odd_bits_[static_cast<size_t>(i) >> 6] >> (i & 63) & 1; }
  void mark(long i, bool whole);
  size_t find_whole(long i) const;  // the place in whole_ of entry i, or where it would go
  std::vector<uint64_t> head_;
  std::vector<uint64_t> odd_bits_;  // bit i: entry i is kept whole
  std::vector<Whole> whole_;        // in the order of their places
};

}  // namespace zaro
