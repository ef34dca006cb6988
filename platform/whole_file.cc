#include "platform/whole_file.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/stretches.h"

namespace zaro {
namespace {

// The first size bytes of the file into `into`: how many came (fewer where
// the file ended first), or -1. A long file is read in pieces side by side,
// each by a thread of its own (a full log's .adx is tens of megabytes, and
// one thread copies them at well under the memory's speed).
long read_start(FileSystem& files, int fd, char* into, size_t size) {
  constexpr size_t kLeast = size_t{4} << 20;
  const size_t k = std::min<size_t>(std::min<size_t>(usable_processors(), 8), size / kLeast);
  if (k < 2) return files.read_at(fd, 0, into, size);
  // Stretches of whole pages (the last may end inside one), each read on a
  // thread of its own.
  constexpr size_t kPage = 4096;
  struct Piece {
    size_t from = 0, size = 0, got = 0;
    bool failed = false;
  };
  std::vector<Piece> pieces(k);
  in_stretches((size + kPage - 1) / kPage, k, [&](size_t i, size_t first, size_t end) {
    Piece& p = pieces[i];
    p.from = first * kPage;
    p.size = std::min(size, end * kPage) - p.from;
    while (p.got < p.size) {
      long n = files.read_at(fd, static_cast<long long>(p.from + p.got), into + p.from + p.got, p.size - p.got);
      if (n < 0) p.failed = true;
      if (n <= 0) return;
      p.got += static_cast<size_t>(n);
    }
  });
  // The bytes up to the first piece that came short.
  size_t got = 0;
  for (const Piece& p : pieces) {
    if (p.failed) return -1;
    got += p.got;
    if (p.got < p.size) break;
  }
  return static_cast<long>(got);
}

}  // namespace

bool read_whole(FileSystem& files, int fd, WholeFile* out, size_t most) {
  long long size = files.length(fd);
  if (size > 0 && static_cast<unsigned long long>(size) > most) {
    out->past_most = true;
    files.close(fd);
    return true;
  }
  if (size > 0) {
    if (!out->data.make(static_cast<size_t>(size))) {
      files.close(fd);
      return false;
    }
    long n = read_start(files, fd, out->data.data(), static_cast<size_t>(size));
    out->size = n > 0 ? static_cast<size_t>(n) : 0;
    // Read on from where it ended: a file that grew since its size was taken.
    long long got = static_cast<long long>(out->size);
    char buf[65536];
    while (n > 0 && (n = files.read_at(fd, got, buf, sizeof buf)) > 0) {
      if (out->gathered.empty()) out->gathered.assign(out->data.data(), out->size);
      out->gathered.append(buf, static_cast<size_t>(n));
      got += n;
      if (out->gathered.size() > most) {
        out->past_most = true;
        out->gathered.clear();
        break;
      }
    }
    files.close(fd);
    return n >= 0;
  }
  FILE* f = file_stream(files, fd, "rb");
  if (!f) return false;
  // Room for the most at once, so that the text does not grow past it on
  // its way there (the pages not written take no memory).
  if (most != SIZE_MAX) out->gathered.reserve(most + 65536);
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    out->gathered.append(buf, n);
    if (out->gathered.size() > most) {
      out->past_most = true;
      out->gathered.clear();
      out->gathered.shrink_to_fit();
      break;
    }
  }
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

}  // namespace zaro
