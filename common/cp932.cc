/*
 * Converts text one character at a time: bytes below 0x80 are copied as they are, PC-98 line
 * drawing comes from a table, and the rest goes through iconv descriptors kept per thread. Towards
 * UTF-8 a bad byte is replaced and the work goes on, while towards CP932 the first bad character
 * ends it. cp932_printf formats first, then converts the whole result for the locale and writes
 * it.
 */
#include "common/cp932.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>

#include "common/utf8.h"

namespace {

struct Box {
  unsigned char trail;
  const char* utf8;
  bool right;
};
// ─ │ ┌ ┐ └ ┘ ├ ┤ ┬ ┴ ┼
constexpr Box kBoxes[] = {
    {0xA2, "\u2500", true},  {0xA4, "\u2502", false}, {0xAE, "\u250C", true},
    {0xB2, "\u2510", false}, {0xB6, "\u2514", true},  {0xBA, "\u2518", false},
    {0xBE, "\u251C", true},  {0xC6, "\u2524", false}, {0xCE, "\u252C", true},
    {0xD6, "\u2534", true},  {0xDE, "\u253C", true},
};

// iconv descriptors are costly to open, and one is not for two threads at
// once: each thread opens one per direction when it first converts that
// way, and keeps it for as long as it runs (the pieces of an import are
// converted side by side).
class Descriptor {
 public:
  Descriptor(const char* to, const char* from) : to_(to), from_(from) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (opened_ && cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  iconv_t get() {
    // A failed open is remembered as well, so it is tried once per thread and not again for each
    // character.
    if (!opened_) {
      cd_ = iconv_open(to_, from_);
      opened_ = true;
    }
    return cd_;
  }

 private:
  const char* to_;
  const char* from_;
  iconv_t cd_ = reinterpret_cast<iconv_t>(-1);
  bool opened_ = false;
};
iconv_t to_utf8() {
  thread_local Descriptor d("UTF-8", "CP932");
  return d.get();
}
iconv_t from_utf8() {
  thread_local Descriptor d("CP932", "UTF-8");
  return d.get();
}

// Converts one character of `len` bytes; false when iconv refuses it.
bool convert_one(iconv_t cd, const char* in, size_t len, std::string& out) {
  char buf[16];
  char* ip = const_cast<char*>(in);
  size_t il = len;
  char* op = buf;
  size_t ol = sizeof buf;
  // The thread's calls share this descriptor: back in its initial state, it carries nothing over
  // from a character refused earlier.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || il != 0) return false;
  // Appended only after success, so a refusal leaves out untouched and cp932_to_utf8 can add its
  // placeholder instead.
  out.append(buf, static_cast<size_t>(op - buf));
  return true;
}

}  // namespace

const char* pc98_box_utf8(unsigned char lead, unsigned char trail, bool* continues_right) {
  if (lead != 0x86) return nullptr;
  for (const Box& b : kBoxes) {
    if (b.trail == trail) {
      if (continues_right) *continues_right = b.right;
      return b.utf8;
    }
  }
  return nullptr;
}

std::string cp932_to_utf8(std::string_view s) {
  std::string out;
  out.reserve(s.size() * 2);
  size_t i = 0;
  while (i < s.size()) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    if (cp932_is_lead(b) && i + 1 < s.size() && cp932_is_trail(static_cast<unsigned char>(s[i + 1]))) {
      const char* box = pc98_box_utf8(b, static_cast<unsigned char>(s[i + 1]), nullptr);
      if (box) {
        out += box;
        i += 2;
        continue;
      }
      if (convert_one(to_utf8(), s.data() + i, 2, out)) {
        i += 2;
        continue;
      }
    } else if (cp932_is_kana(b) && convert_one(to_utf8(), s.data() + i, 1, out)) {
      ++i;
      continue;
    }
    // Only one byte is given up, so the next is looked at afresh: 0x81 0x20 gives U+FFFD and then
    // a blank.
    out += "\uFFFD";
    ++i;
  }
  return out;
}

bool utf8_to_cp932(std::string_view s, std::string& out) {
  out.clear();
  size_t i = 0;
  while (i < s.size()) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    const size_t n = utf8_length(b);
    if (n == 0 || i + n > s.size()) return false;
    if (n == 1) {
      out.push_back(static_cast<char>(b));
    } else if (!convert_one(from_utf8(), s.data() + i, n, out)) {
      return false;
    }
    i += n;
  }
  return true;
}

std::string cp932_to_locale(std::string_view s) {
  const char* cs = nl_langinfo(CODESET);
  // ANSI_X3.4-1968 is glibc's name for plain ASCII, which it also reports when the program has not
  // called setlocale.
  if (cs && (std::strcmp(cs, "UTF-8") == 0 || std::strcmp(cs, "ANSI_X3.4-1968") == 0)) {
    return cp932_to_utf8(s);
  }
  std::string u = cp932_to_utf8(s);
  iconv_t cd = iconv_open((std::string(cs) + "//TRANSLIT").c_str(), "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return u;
  std::string out(u.size() * 4 + 16, '\0');
  char* ip = u.data();
  size_t il = u.size();
  char* op = out.data();
  size_t ol = out.size();
  iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  // ol is the room left unused, so the size less ol is what iconv wrote; if it stopped early, the
  // text converted until then is kept.
  out.resize(out.size() - ol);
  return out;
}

std::string vformat(const char* fmt, va_list ap) {
  // Measuring uses up a va_list, so it works on a copy and ap stays fresh for the second pass.
  va_list ap2;
  va_copy(ap2, ap);
  int n = std::vsnprintf(nullptr, 0, fmt, ap2);
  va_end(ap2);
  std::string buf(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(buf.data(), buf.size() + 1, fmt, ap);
  return buf;
}

void cp932_printf(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string buf = vformat(fmt, ap);
  va_end(ap);
  std::string out = cp932_to_locale(buf);
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
}
