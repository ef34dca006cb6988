#include "common/dos_text.h"

#include <cstring>

bool dos_read_line(FILE* f, std::string& line, bool* had_end) {
  line.clear();
  if (had_end) *had_end = false;
  int c;
  bool any = false;
  // Byte by byte, without taking the stream's lock for each one.
  while ((c = getc_unlocked(f)) != EOF) {
    any = true;
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (had_end) *had_end = true;
      return true;
    }
    line.push_back(static_cast<char>(c));
  }
  return any;
}

bool dos_write_line(FILE* f, const char* s, size_t n) {
  if (n && std::fwrite(s, 1, n, f) != n) return false;
  return std::fwrite("\r\n", 1, 2, f) == 2;
}

bool DosLineReader::next(std::string_view* line, bool* had_end) {
  if (had_end) *had_end = false;
  size_t searched = at_;
  for (;;) {
    // (memchr is not to be given the null pointer of a buffer not yet filled)
    const char* nl =
        end_ > searched ? static_cast<const char*>(std::memchr(buf_.data() + searched, '\n', end_ - searched)) : nullptr;
    if (nl) {
      size_t len = static_cast<size_t>(nl - (buf_.data() + at_));
      if (len > 0 && buf_[at_ + len - 1] == '\r') --len;
      *line = std::string_view(buf_.data() + at_, len);
      at_ = static_cast<size_t>(nl - buf_.data()) + 1;
      if (had_end) *had_end = true;
      return true;
    }
    if (eof_) {
      if (at_ == end_) return false;
      *line = std::string_view(buf_.data() + at_, end_ - at_);  // the last line, without its end
      at_ = end_;
      return true;
    }
    // The line goes on past the bytes held: what is left moves to the front,
    // and the next block follows it (the buffer grows for a long line).
    const size_t left = end_ - at_;
    if (at_ > 0 && left > 0) std::memmove(buf_.data(), buf_.data() + at_, left);
    at_ = 0;
    end_ = left;
    searched = left;
    if (buf_.size() < left + block_) buf_.resize(left + block_);
    size_t got = std::fread(buf_.data() + end_, 1, block_, f_);
    end_ += got;
    if (got < block_) {
      eof_ = true;
      error_ = std::ferror(f_) != 0;
    }
  }
}
