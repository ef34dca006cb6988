/*
 * Holds index entries in a short form and rebuilds their exact bytes on request. Append and set
 * test whether an entry can be rebuilt from its place and head; one that cannot also gets a bit in
 * odd_bits_ and a full copy in whole_. Bit and copy must change together, since reading looks up
 * the copy on the bit's word alone.
 */
#include "zaro/index_copy.h"

#include <algorithm>

namespace zaro {

namespace {

// Entry i as its place and the first eight bytes of its Call give it: its
// record number i (the lowest byte first), nothing after the eighth byte.
bool plain_entry(const unsigned char* e, long i) {
  // Only the low 16 bits of the place are compared: place 300 needs bytes 0x2C, 0x01.
  if (e[0] != static_cast<unsigned char>(i & 0xFF) || e[1] != static_cast<unsigned char>((i >> 8) & 0xFF)) return false;
  return (e[10] | e[11] | e[12] | e[13]) == 0;
}

}  // namespace

void IndexCopy::clear() {
  // Swapping with an empty vector frees the memory; vector::clear() would keep the capacity.
  std::vector<uint64_t>().swap(head_);
  std::vector<uint64_t>().swap(odd_bits_);
  std::vector<Whole>().swap(whole_);
}

size_t IndexCopy::find_whole(long i) const {
  auto it = std::lower_bound(whole_.begin(), whole_.end(), i, [](const Whole& w, long at) { return w.at < at; });
  return static_cast<size_t>(it - whole_.begin());
}

void IndexCopy::mark(long i, bool whole) {
  uint64_t& w = odd_bits_[static_cast<size_t>(i) >> 6];
  const uint64_t bit = 1ULL << (i & 63);
  w = whole ? w | bit : w & ~bit;
}

void IndexCopy::append(const unsigned char* entries, long n) {
  for (long k = 0; k < n; ++k) {
    const unsigned char* e = entries + static_cast<size_t>(k) * kEntrySize;
    const long i = size();
    uint64_t h;
    std::memcpy(&h, e + 2, 8);
    head_.push_back(h);
    // Entry 64 brings the second word; it must exist before mark() writes to it.
    if (odd_bits_.size() * 64 < head_.size()) odd_bits_.push_back(0);
    if (!plain_entry(e, i)) {
      mark(i, true);
      Whole w;
      w.at = static_cast<int32_t>(i);
      std::memcpy(w.entry, e, kEntrySize);
      whole_.push_back(w);  // past every one held: the order stays
    }
  }
}

void IndexCopy::set(long i, const unsigned char* entry) {
  std::memcpy(&head_[static_cast<size_t>(i)], entry + 2, 8);
  const bool whole = !plain_entry(entry, i);
  const size_t at = find_whole(i);
  const bool held = at < whole_.size() && whole_[at].at == i;
  if (whole && held) {
    std::memcpy(whole_[at].entry, entry, kEntrySize);
  } else if (whole) {
    Whole w;
    w.at = static_cast<int32_t>(i);
    std::memcpy(w.entry, entry, kEntrySize);
    whole_.insert(whole_.begin() + static_cast<long>(at), w);
  } else if (held) {
    whole_.erase(whole_.begin() + static_cast<long>(at));
  }
  mark(i, whole);
}

void IndexCopy::cut(long n) {
  if (n >= size()) return;
  head_.resize(static_cast<size_t>(n));
  odd_bits_.resize((static_cast<size_t>(n) + 63) / 64);
  // Append sets bits but does not clear them, so a bit left past n would make a later plain entry
  // look whole. For n = 70 the second word keeps its low 6 bits.
  if (n % 64) odd_bits_.back() &= (1ULL << (n % 64)) - 1;
  whole_.resize(find_whole(n));
}

void IndexCopy::entry(long i, unsigned char out[kEntrySize]) const {
  if (is_whole(i)) {
    std::memcpy(out, whole_[find_whole(i)].entry, kEntrySize);
    return;
  }
  out[0] = static_cast<unsigned char>(i & 0xFF);
  out[1] = static_cast<unsigned char>((i >> 8) & 0xFF);
  std::memcpy(out + 2, &head_[static_cast<size_t>(i)], 8);
  out[10] = out[11] = out[12] = out[13] = 0;
}

}  // namespace zaro
