#include "zaro/interchange/adif.h"

#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/cp932.h"
#include "common/cp932_check.h"

namespace zaro {
namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool ieq_at(std::string_view s, size_t at, std::string_view word) {
  if (at + word.size() > s.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    if (upper(s[at + i]) != upper(word[i])) return false;
  }
  return true;
}

size_t ifind(std::string_view s, std::string_view word, size_t from) {
  for (size_t i = from; i + word.size() <= s.size(); ++i) {
    if (ieq_at(s, i, word)) return i;
  }
  return std::string_view::npos;
}

// Bytes of the first n UTF-8 characters from at (stopping at the end or at
// a byte that is not UTF-8); npos when the text is not UTF-8 there.
size_t utf8_bytes(std::string_view s, size_t at, size_t n) {
  size_t i = at;
  for (size_t k = 0; k < n; ++k) {
    if (i >= s.size()) return std::string_view::npos;
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) return std::string_view::npos;
    for (size_t j = 1; j < len; ++j) {
      if ((static_cast<unsigned char>(s[i + j]) & 0xC0) != 0x80) return std::string_view::npos;
    }
    i += len;
  }
  return i - at;
}

bool valid_utf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    size_t n = utf8_bytes(s, i, 1);
    if (n == std::string_view::npos) return false;
    i += n;
  }
  return true;
}

// True when at is where the next tag may begin: blanks, then "<" or the end.
bool tag_follows(std::string_view s, size_t at) {
  while (at < s.size() && (s[at] == ' ' || s[at] == '\t' || s[at] == '\r' || s[at] == '\n')) ++at;
  return at >= s.size() || s[at] == '<';
}

// True when no byte is zero or above 0x7F.
bool plain_ascii(const char* p, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    unsigned long long w;
    std::memcpy(&w, p + i, 8);
    constexpr unsigned long long kLow = 0x0101010101010101ULL, kHigh = 0x8080808080808080ULL;
    if ((w | ((w - kLow) & ~w)) & kHigh) return false;
  }
  for (; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(p[i]);
    if (c == 0 || c >= 0x80) return false;
  }
  return true;
}

std::string as_utf8(std::string_view v) {
  if (valid_utf8(v)) return std::string(v);
  if (cp932_well_formed(v.data(), v.size())) return cp932_to_utf8(v);
  std::string out;
  for (unsigned char c : v) out += c < 0x80 && c != 0 ? static_cast<char>(c) : '?';
  return out;
}

// What a tag says: <NAME>, or <NAME:LEN> and <NAME:LEN:TYPE> before a value.
struct Tag {
  size_t gt = 0;                // where its ">" is
  const char* name = nullptr;   // the name as the text has it
  size_t name_len = 0;
  bool colon = false;           // a length follows the name
  bool len_ok = false;          // and it is one to read by: 1 to 9 digits
  size_t len = 0;
  int slot = -1;
  bool lotw = false;            // a LoTW report's field (APP_LOTW_...)
  char end = 0;                 // 'H' for <EOH>, 'R' for <EOR>
};

std::string upper_name(const char* name, size_t len) {
  std::string n(name, len);
  for (char& c : n) c = upper(c);
  return n;
}

// Whether a byte may stand in a name: not "<", a blank, a line end or the
// zero byte (a tab may).
bool name_byte(char c) { return c != '<' && c != ' ' && c != '\n' && c != '\r' && c != 0; }

// The tag at lt read as it comes, whatever its shape; false when it is no
// tag but a "<" in text between fields.
bool read_tag(std::string_view s, size_t lt, Tag* t) {
  size_t gt = s.find('>', lt + 1);
  std::string_view tag = s.substr(lt + 1, gt - lt - 1);
  size_t c1 = tag.find(':');
  std::string_view name = tag.substr(0, c1);
  if (name.empty()) return false;
  for (char c : name) {
    if (!name_byte(c)) return false;
  }
  t->gt = gt;
  t->name = name.data();
  t->name_len = name.size();
  std::string upper = upper_name(name.data(), name.size());
  t->slot = adif_slot(upper);
  t->lotw = adif_lotw_name(upper);
  t->end = upper == "EOH" ? 'H' : upper == "EOR" ? 'R' : 0;
  t->colon = c1 != std::string_view::npos;
  if (t->colon) {
    std::string_view len_text = tag.substr(c1 + 1);
    len_text = len_text.substr(0, len_text.find(':'));
    t->len = 0;
    t->len_ok = !len_text.empty() && len_text.size() <= 9;
    for (char c : len_text) {
      if (c < '0' || c > '9') t->len_ok = false;
      if (t->len_ok) t->len = t->len * 10 + static_cast<size_t>(c - '0');
    }
  }
  return true;
}

// The bytes from a "<" on that read_quick may look at.
constexpr size_t kQuickRoom = 64;

unsigned long long word_at(const char* p) {
  unsigned long long w;
  std::memcpy(&w, p, 8);
  return w;
}

// The names of up to 24 bytes met in a text, each looked at once: its bytes
// and the ":" or ">" after them, and what read_tag would make of it. Most
// programs write a record's fields in the same order every time, so each
// name also keeps the one that came after it last, to be compared first.
class NameMemo {
 public:
  struct Name {
    char bytes[32];        // the name and its ":" or ">", zero past them
    unsigned others;       // bit i for each byte i past them
    unsigned len;          // of the name
    bool colon;            // ":" after it
    bool lotw;
    char end;
    int slot;
    Name* next;  // the name after this one last time
  };

  // names_[0], where the guesses begin, is <EOR> (a record begins after
  // one).
  NameMemo() : names_(kMost) {
    const char eor[32] = "EOR>";
    names_[0] = make(eor, 3);
    last_ = &names_[0];
    for (unsigned short& i : places_) i = 0;
  }

  // The name at p (32 bytes there to be read) with its ":" or ">": the one
  // after the last name found when it is that, else looked up. Null where
  // the text holds no name of 1 to 24 bytes ended so, or one with a byte no
  // name can hold.
  [[gnu::always_inline]] const Name* find(const char* p) {
    Name* guess = last_->next;
#if defined(__SSE2__)
    __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    unsigned same =
        static_cast<unsigned>(_mm_movemask_epi8(
            _mm_cmpeq_epi8(lo, _mm_loadu_si128(reinterpret_cast<const __m128i*>(guess->bytes))))) |
        static_cast<unsigned>(_mm_movemask_epi8(
            _mm_cmpeq_epi8(hi, _mm_loadu_si128(reinterpret_cast<const __m128i*>(guess->bytes + 16)))))
            << 16;
#else
    unsigned same = 0;
    for (unsigned i = 0; i < 32; ++i) same |= static_cast<unsigned>(p[i] == guess->bytes[i]) << i;
#endif
    if ((same | guess->others) == ~0u) {
      last_ = guess;
      return guess;
    }
    return look_up(p);
  }

  // For a tag read otherwise: nothing to guess from.
  void forget_last() { last_ = &names_[0]; }

 private:
  static constexpr unsigned kMost = 256;     // names held; the rest are read each time
  static constexpr unsigned kPlaces = 1024;  // 2^10, for at most kMost names

  static unsigned place(const char* bytes) {
    unsigned long long h = word_at(bytes) * 0xC2B2AE3D27D4EB4FULL + word_at(bytes + 8) * 0xFF51AFD7ED558CCDULL +
                           word_at(bytes + 16) * 0x9E3779B97F4A7C15ULL + word_at(bytes + 24);
    return static_cast<unsigned>(h >> 54);
  }

  [[gnu::noinline]] Name* look_up(const char* p) {
    unsigned len = 0;
    while (len < 32 && p[len] != ':' && p[len] != '>') ++len;
    if (len == 0 || len > 24) return nullptr;
    for (unsigned i = 0; i < len; ++i) {
      if (!name_byte(p[i])) return nullptr;
    }
    char bytes[32] = {};
    std::memcpy(bytes, p, len + 1);
    unsigned at = place(bytes);
    for (; places_[at] != 0; at = (at + 1) % kPlaces) {
      Name& o = names_[places_[at]];
      if (std::memcmp(o.bytes, bytes, sizeof bytes) == 0) return remember(&o);
    }
    Name n = make(p, len);
    if (count_ + 1 >= kMost) {  // no room: kept for this once
      spare_ = n;
      last_ = &names_[0];
      return &spare_;
    }
    ++count_;
    names_[count_] = n;
    places_[at] = static_cast<unsigned short>(count_);
    return remember(&names_[count_]);
  }

  // The name of len bytes at p, and the ":" or ">" after it.
  Name make(const char* p, unsigned len) {
    Name n{};
    std::memcpy(n.bytes, p, len + 1);
    n.others = ~0u << (len + 1);
    n.len = len;
    n.colon = p[len] == ':';
    std::string upper = upper_name(p, len);
    n.slot = adif_slot(upper);
    n.lotw = adif_lotw_name(upper);
    n.end = upper == "EOH" ? 'H' : upper == "EOR" ? 'R' : 0;
    n.next = &names_[0];
    return n;
  }

  Name* remember(Name* n) {
    last_->next = n;
    last_ = n;
    return n;
  }

  std::vector<Name> names_;
  Name* last_;
  unsigned short places_[kPlaces];
  unsigned count_ = 0;
  Name spare_{};
};

// The usual tag at lt (kQuickRoom bytes there to be read): a name of up to 24
// bytes, then ">", or ":" with 1 to 9 digits and ">" or ":TYPE>". False for
// anything else, which read_tag reads; where both read a tag they read the
// same.
[[gnu::always_inline]] inline bool read_quick(std::string_view s, size_t lt, NameMemo& memo, Tag* t) {
  const char* p = s.data() + lt + 1;
  const NameMemo::Name* name = memo.find(p);
  if (name == nullptr) return false;
  t->name = p;
  t->name_len = name->len;
  t->slot = name->slot;
  t->lotw = name->lotw;
  t->end = name->end;
  const char* q = p + name->len;
  if (!name->colon) {
    t->gt = static_cast<size_t>(q - s.data());
    t->colon = false;
    return true;
  }
  // ":" and the length: mostly one digit or two.
  auto digit = [](char c) { return static_cast<unsigned>(static_cast<unsigned char>(c)) - static_cast<unsigned>('0'); };
  size_t len = digit(q[1]);
  if (len > 9) return false;
  if (unsigned d = digit(q[2]); d > 9) {
    q += 2;
  } else if (unsigned d2 = digit(q[3]); d2 > 9) {
    len = len * 10 + d;
    q += 3;
  } else {
    size_t digits = 1;
    for (; (d = digit(q[1 + digits])) <= 9; ++digits) {
      if (digits == 9) return false;
      len = len * 10 + d;
    }
    q += 1 + digits;
  }
  if (*q == ':') {
    q = static_cast<const char*>(std::memchr(q + 1, '>', static_cast<size_t>(s.data() + s.size() - q - 1)));
    if (q == nullptr) return false;
  } else if (*q != '>') {
    return false;
  }
  t->gt = static_cast<size_t>(q - s.data());
  t->colon = t->len_ok = true;
  t->len = len;
  return true;
}

// True when the len bytes at p (16 there to be read when len is up to 16)
// hold no zero byte and none above 0x7F.
[[gnu::always_inline]] inline bool plain_value(const char* p, size_t len, bool sixteen) {
#if defined(__SSE2__)
  if (len <= 16 && sixteen) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    unsigned m = static_cast<unsigned>(_mm_movemask_epi8(x)) |
                 static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_setzero_si128())));
    return (m & ((1u << len) - 1)) == 0;
  }
#endif
  return plain_ascii(p, len);
}

}  // namespace

bool adi_read(std::string_view s, AdifFile* file, std::string* err,
              const std::function<void(const AdifFields&)>& each) {
  *file = AdifFile();
  size_t at = 0;
  if (s.substr(0, kUtf8Bom.size()) == kUtf8Bom) at = kUtf8Bom.size();
  // A header: any text that does not begin with "<", up to <EOH>.
  bool in_header = false;
  size_t first = at;
  while (first < s.size() && (s[first] == ' ' || s[first] == '\t' || s[first] == '\r' || s[first] == '\n')) ++first;
  if (first < s.size() && s[first] != '<') {
    size_t eoh = ifind(s, "<EOH>", at);
    if (eoh != std::string_view::npos) in_header = true;
  }
  AdifFields current;
  current.offset = static_cast<long>(at);
  unsigned long long have = 0;  // current.have, held here between records
  size_t current_fields = 0;    // fields in current (the header's too)
  bool current_lotw = false;    // one of them is a LoTW report's
  auto clear = [&] {
    have = 0;
    current_fields = 0;
    current_lotw = false;
    if (!file->owned.empty()) file->owned.clear();
  };
  bool any_tag = false;
  long position = 0;
  const size_t n = s.size();
  NameMemo memo;
  while (at < n) {
    size_t lt = at;
    while (lt < n && lt < at + 4 && s[lt] != '<') ++lt;  // the next tag is mostly a blank or two on
    if (lt >= n || s[lt] != '<') lt = s.find('<', lt);
    if (lt == std::string_view::npos) break;
    Tag t;
    if (!(lt + kQuickRoom <= n && read_quick(s, lt, memo, &t))) {
      memo.forget_last();
      if (s.find('>', lt + 1) == std::string_view::npos) {
        file->notes.push_back("byte " + std::to_string(lt) + ": a tag without its \">\" at the end of the file");
        break;
      }
      Tag other;
      if (!read_tag(s, lt, &other)) {
        at = lt + 1;  // "<" in text between fields
        continue;
      }
      t = other;
    }
    if (!t.colon) {
      at = t.gt + 1;
      any_tag = true;
      if (t.end == 'H') {
        file->lotw = file->lotw || current_lotw;
        clear();
        in_header = false;
      } else if (t.end == 'R') {
        if (!in_header) {
          current.position = ++position;
          ++file->records;
          file->lotw = file->lotw || current_lotw;
          current.have = have;
          each(current);
        }
        clear();
      }
      current.offset = static_cast<long>(at);
      continue;
    }
    if (!t.len_ok) {
      file->notes.push_back("byte " + std::to_string(lt) + ": field " + upper_name(t.name, t.name_len) +
                            " has no length it can be read by");
      at = t.gt + 1;
      continue;
    }
    any_tag = true;
    const size_t from = t.gt + 1, len = t.len;
    if (len > n - from) {
      file->notes.push_back("byte " + std::to_string(lt) + ": field " + upper_name(t.name, t.name_len) + " says " +
                            std::to_string(len) + " bytes, past the end of the file");
      break;
    }
    // Plain ASCII (the usual value) is its own UTF-8 and has no characters
    // to count.
    size_t take = len;
    std::string_view v(s.data() + from, len);
    if (!plain_value(s.data() + from, len, from + 16 <= n)) {
      // Some programs count characters: where the bytes cut a character, or
      // the characters end just before the next tag and the bytes do not,
      // the characters are meant.
      size_t chars = utf8_bytes(s, from, len);
      if (chars != std::string_view::npos && chars != len) {
        bool bytes_cut = !valid_utf8(s.substr(from, len));
        if (bytes_cut || (tag_follows(s, from + chars) && !tag_follows(s, from + len))) take = chars;
      }
      v = s.substr(from, take);
      if (v.find('\0') != std::string_view::npos) {
        file->notes.push_back("byte " + std::to_string(lt) + ": field " + upper_name(t.name, t.name_len) +
                              " holds a zero byte; taken up to it");
        v = v.substr(0, v.find('\0'));
      }
      if (t.slot >= 0 && !(have >> t.slot & 1) && !valid_utf8(v)) {
        file->owned.push_back(as_utf8(v));
        v = file->owned.back();
      }
    }
    // The first field of a slot is the one that counts.
    if (t.slot >= 0 && !(have >> t.slot & 1)) {
      have |= 1ULL << t.slot;
      current.value[t.slot] = v;
    }
    ++current_fields;
    current_lotw = current_lotw || t.lotw;
    at = from + take;
  }
  if (current_fields > 0 && !in_header) {
    file->notes.push_back("byte " + std::to_string(current.offset) + ": a record without <EOR> at the end; left out");
  }
  if (!any_tag) {
    *err = "no ADIF fields in the file";
    return false;
  }
  return true;
}

std::string adi_header(const std::string& created_utc) {
  std::string h = "zaro ADIF export\r\n";
  auto field = [&](const char* n, const std::string& v) {
    h.append("<").append(n).append(":").append(std::to_string(v.size())).append(">").append(v).append("\r\n");
  };
  field("ADIF_VER", "3.1.4");
  field("PROGRAMID", "zaro");
  field("CREATED_TIMESTAMP", created_utc);
  h += "<EOH>\r\n";
  return h;
}

}  // namespace zaro
