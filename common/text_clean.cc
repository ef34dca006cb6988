/*
 * Scans, blanks, widens or escapes the bytes of a text, with no state kept between calls. Blanking
 * and widening change the caller's string and count the replacements; escaping builds a new
 * string. The UTF-8 variants look for a two-byte C1 control before the single-byte test, which
 * would let both of its bytes through.
 */
#include "common/text_clean.h"

#include <cstdint>
#include <cstring>

namespace {

// A UTF-8 C1 control at s[i]: U+0080-U+009F, the bytes C2 80 to C2 9F.
bool c1_at(std::string_view s, size_t i) {
  return i + 1 < s.size() && static_cast<unsigned char>(s[i]) == 0xC2 &&
         (static_cast<unsigned char>(s[i + 1]) & 0xE0) == 0x80;
}

void put_escape(unsigned char b, std::string* out) {
  static const char kHex[] = "0123456789abcdef";
  out->push_back('\\');
  out->push_back('x');
  out->push_back(kHex[b >> 4]);
  out->push_back(kHex[b & 15]);
}

bool kept(unsigned char b, bool keep_line_ends) { return keep_line_ends && (b == '\n' || b == '\t'); }

}  // namespace

bool text_has_controls(std::string_view s, bool commas) {
  // Eight bytes a step: a byte below 0x20, a DEL or a comma in the word
  // (each test exact for "any").
  constexpr uint64_t kOnes = 0x0101010101010101ULL, kHigh = 0x8080808080808080ULL;
  // Nonzero when some byte of w is zero. A borrow can also mark a byte above the zero one, so only
  // the whole result counts, not which bit is set.
  auto zero_byte = [](uint64_t w) { return (w - kOnes) & ~w & kHigh; };
  // Without commas the third test repeats the DEL one, so the loop needs no branch for it.
  const uint64_t comma = commas ? kOnes * ',' : kOnes * 0x7F;
  size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    uint64_t v;
    std::memcpy(&v, s.data() + i, 8);
    // 0x1B - 0x20 borrows and sets the high bit, a hit; ~v rules out bytes from 0x80 up, such as
    // 0x83.
    if (((v - kOnes * 0x20) & ~v & kHigh) | zero_byte(v ^ (kOnes * 0x7F)) | zero_byte(v ^ comma)) return true;
  }
  for (; i < s.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    if (text_is_control(b) || (commas && b == ',')) return true;
  }
  return false;
}

size_t text_blank_controls(std::string* s, bool keep_zero) {
  size_t n = 0;
  for (char& c : *s) {
    if (text_is_control(static_cast<unsigned char>(c)) && !(keep_zero && c == 0)) {
      c = ' ';
      ++n;
    }
  }
  return n;
}

size_t text_blank_controls_utf8(std::string* s) {
  size_t n = 0, to = 0;
  std::string& t = *s;
  // to never passes i, so the text shrinks in place: A, C2, 9B, 5 becomes A, blank, 5.
  for (size_t i = 0; i < t.size(); ++i) {
    if (c1_at(t, i)) {
      t[to++] = ' ';
      ++i;
      ++n;
    } else if (text_is_control(static_cast<unsigned char>(t[i]))) {
      t[to++] = ' ';
      ++n;
    } else {
      t[to++] = t[i];
    }
  }
  t.resize(to);
  return n;
}

size_t text_widen_commas(std::string* s) {
  size_t n = 0;
  for (char c : *s) n += c == ',';
  if (n == 0) return 0;
  std::string out;
  // Each comma grows from one byte to two.
  out.reserve(s->size() + n);
  for (char c : *s) {
    if (c == ',') {
      out += kFullWidthComma;
    } else {
      out.push_back(c);
    }
  }
  *s = std::move(out);
  return n;
}

std::string text_escaped(std::string_view s, bool keep_line_ends) {
  std::string out;
  out.reserve(s.size());
  for (unsigned char b : s) {
    if (text_is_control(b) && !kept(b, keep_line_ends)) {
      put_escape(b, &out);
    } else {
      out.push_back(static_cast<char>(b));
    }
  }
  return out;
}

std::string text_escaped_utf8(std::string_view s, bool keep_line_ends) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    if (c1_at(s, i)) {
      put_escape(b, &out);
      // Steps over the second byte, which the next turn would otherwise copy unescaped.
      put_escape(static_cast<unsigned char>(s[++i]), &out);
    } else if (text_is_control(b) && !kept(b, keep_line_ends)) {
      put_escape(b, &out);
    } else {
      out.push_back(static_cast<char>(b));
    }
  }
  return out;
}
