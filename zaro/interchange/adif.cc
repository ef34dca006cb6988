#include "zaro/interchange/adif.h"

#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/ascii_fold.h"
#include "common/cp932.h"
#include "common/cp932_check.h"
#include "common/plain_ascii.h"
#include "common/utf8.h"

namespace zaro {
namespace {

char upper(char c) { return static_cast<char>(ascii_upper(static_cast<unsigned char>(c))); }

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
    const size_t len = utf8_char_at(s, i);
    if (len == 0) return std::string_view::npos;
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
[[gnu::noinline]] bool read_tag(std::string_view s, size_t lt, Tag* t) {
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
    for (unsigned short& i : places_) i = 0;
  }

  // Where the guesses begin, and where they go on after a tag read
  // otherwise.
  Name* first() { return &names_[0]; }

  // The name at p (32 bytes there to be read) with its ":" or ">": the one
  // after last when it is that, else looked up; last becomes the name found.
  // Null where the text holds no name of 1 to 24 bytes ended so, or one with
  // a byte no name can hold.
  [[gnu::always_inline]] const Name* find(const char* p, Name*& last) {
    if (const Name* n = guessed(p, last)) [[likely]] return n;
    Found f = look_up(p, last);
    last = f.last;
    return f.name;
  }

  // The same when the name is the one after last; else null.
  [[gnu::always_inline]] static const Name* guessed(const char* p, Name*& last) {
    Name* guess = last->next;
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
    if ((same | guess->others) != ~0u) return nullptr;
    last = guess;
    return guess;
  }

 private:
  static constexpr unsigned kMost = 256;     // names held; the rest are read each time
  static constexpr unsigned kPlaces = 1024;  // 2^10, for at most kMost names

  static unsigned place(const char* bytes) {
    unsigned long long h = word_at(bytes) * 0xC2B2AE3D27D4EB4FULL + word_at(bytes + 8) * 0xFF51AFD7ED558CCDULL +
                           word_at(bytes + 16) * 0x9E3779B97F4A7C15ULL + word_at(bytes + 24);
    return static_cast<unsigned>(h >> 54);
  }

  struct Found {
    const Name* name;
    Name* last;
  };

  // The name at p, found among those held (it becomes the guess after
  // last), or made.
  [[gnu::noinline]] Found look_up(const char* p, Name* last) {
    unsigned len = 0;
    while (len < 32 && p[len] != ':' && p[len] != '>') ++len;
    if (len == 0 || len > 24) return {nullptr, first()};
    for (unsigned i = 0; i < len; ++i) {
      if (!name_byte(p[i])) return {nullptr, first()};
    }
    char bytes[32] = {};
    std::memcpy(bytes, p, len + 1);
    unsigned at = place(bytes);
    for (; places_[at] != 0; at = (at + 1) % kPlaces) {
      Name& o = names_[places_[at]];
      if (std::memcmp(o.bytes, bytes, sizeof bytes) == 0) {
        last->next = &o;
        return {&o, &o};
      }
    }
    if (count_ + 1 >= kMost) {  // no room: made for this once
      spare_ = make(p, len);
      return {&spare_, first()};
    }
    Name* n = &names_[++count_];
    *n = make(p, len);
    places_[at] = static_cast<unsigned short>(count_);
    last->next = n;
    return {n, n};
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

  std::vector<Name> names_;
  unsigned short places_[kPlaces];
  unsigned count_ = 0;
  Name spare_{};
};

// The length after a name's ":" at q, of 1 to 9 digits, and the ">" that
// ends the tag, right after them or after ":TYPE"; null for any other text.
[[gnu::always_inline]] inline const char* read_length(const char* q, const char* end, size_t* len_out) {
  // Mostly one digit or two.
  auto digit = [](char c) { return static_cast<unsigned>(static_cast<unsigned char>(c)) - static_cast<unsigned>('0'); };
  size_t len = digit(q[1]);
  if (len > 9) return nullptr;
  if (unsigned d = digit(q[2]); d > 9) {
    q += 2;
  } else if (unsigned d2 = digit(q[3]); d2 > 9) {
    len = len * 10 + d;
    q += 3;
  } else {
    size_t digits = 1;
    for (; (d = digit(q[1 + digits])) <= 9; ++digits) {
      if (digits == 9) return nullptr;
      len = len * 10 + d;
    }
    q += 1 + digits;
  }
  if (*q == ':') {
    q = static_cast<const char*>(std::memchr(q + 1, '>', static_cast<size_t>(end - q - 1)));
  } else if (*q != '>') {
    return nullptr;
  }
  *len_out = len;
  return q;
}

// The tag of name at p (the text's bytes from base), ended by the ">" at gt,
// with a length of len.
Tag tag_of(const NameMemo::Name* name, const char* base, const char* p, const char* gt, size_t len) {
  Tag t;
  t.gt = static_cast<size_t>(gt - base);
  t.name = p;
  t.name_len = name->len;
  t.colon = t.len_ok = name->colon;
  t.len = len;
  t.slot = name->slot;
  t.lotw = name->lotw;
  t.end = name->end;
  return t;
}

// True when the len bytes at p (16 there to be read when len is up to 16)
// hold no zero byte and none above 0x7F.
[[gnu::always_inline]] inline bool plain_value(const char* p, size_t len, bool sixteen) {
  return len <= 16 && sixteen ? plain_ascii16(p, len) : plain_ascii(p, len);
}

// The tag at lt (kQuickRoom bytes there to be read) when its name is one
// NameMemo finds and its length one read_length reads; false for any other,
// which read_tag reads (where both read a tag, they read the same).
bool read_quick(std::string_view s, size_t lt, NameMemo& memo, NameMemo::Name*& last, Tag* t) {
  const char* p = s.data() + lt + 1;
  const NameMemo::Name* name = memo.find(p, last);
  if (name == nullptr) return false;
  const char* gt = p + name->len;
  size_t len = 0;
  if (name->colon && (gt = read_length(gt, s.data() + s.size(), &len)) == nullptr) return false;
  *t = tag_of(name, s.data(), p, gt, len);
  return true;
}

// What the reader carries from field to field of a record.
struct Record {
  size_t at;                  // where the text goes on
  unsigned long long have;    // AdifFields::have
  unsigned long long plain16; // AdifFields::plain16
  std::string_view* value;    // AdifFields::value
  NameMemo::Name* last;       // the last name found
  bool any;                   // a field has been read
  bool lotw;                  // a LoTW report's field has been read
};

// Where the usual fields end.
enum class Stop {
  kText,  // at the end of the text
  kSeek,  // where the next "<" is not right there: at is before it
  kRead,  // at the tag at *lt, which read_quick or read_tag reads
  kTag,   // at the tag at *lt, read as *t: not a field with a plain value
};

// The usual fields from r->at on, one after another: each right after the
// one before (a blank or a line end between), its name the one that
// followed the name before last time, a length of one or two digits (a type
// of one letter or none after it) and a plain value, with 2 * kQuickRoom
// bytes of text from its "<". Nothing else
// is done in the loop, so that it stays in registers.
[[gnu::noinline]] Stop usual_fields(std::string_view s, Record* r, size_t* lt_out, Tag* t_out) {
  const char* const base = s.data();
  const size_t n = s.size();
  std::string_view* const value = r->value;
  size_t at = r->at;
  unsigned long long have = r->have, plain16 = r->plain16;
  NameMemo::Name* last = r->last;
  bool any = false, lotw = false;
  Stop stop = Stop::kText;
  while (at < n) {
    size_t lt = at;
    if (base[lt] != '<' && (++lt >= n || base[lt] != '<') && (++lt >= n || base[lt] != '<')) {
      stop = Stop::kSeek;
      break;
    }
    *lt_out = lt;
    stop = Stop::kRead;
    if (lt + 2 * kQuickRoom > n) [[unlikely]] break;
    const char* p = base + lt + 1;
    NameMemo::Name* const before = last;
    const NameMemo::Name* name = NameMemo::guessed(p, last);
    if (name == nullptr) [[unlikely]] {
      // A field left out of this record: the one after it, the guesses
      // left as they are for the records that have it.
      NameMemo::Name* skip = last->next;
      name = NameMemo::guessed(p, skip);
      if (name == nullptr) break;
      last = skip;
    }
    const char* q = p + name->len;  // its ":" or ">"
    if (!name->colon) [[unlikely]] {
      *t_out = tag_of(name, base, p, q, 0);
      stop = Stop::kTag;
      break;
    }
    auto digit = [](char c) { return static_cast<unsigned>(static_cast<unsigned char>(c)) - static_cast<unsigned>('0'); };
    const unsigned d1 = digit(q[1]), d2 = digit(q[2]);
    size_t len = d1;
    if (d2 <= 9) {
      len = 10 * d1 + d2;
      ++q;
    }
    const char* gt = q + 2;
    if (*gt == ':') gt += gt[1] == '>' ? 1 : 2;  // a type, mostly of one letter
    if (d1 > 9 || *gt != '>') [[unlikely]] {
      last = before;  // for read_quick to find it again
      break;
    }
    const char* v = gt + 1;
    const bool plain = len <= 16 ? plain_ascii16(v, len) : plain_ascii16(v, 16) && plain_ascii(v + 16, len - 16);
    if (!plain) [[unlikely]] {
      *t_out = tag_of(name, base, p, gt, len);
      stop = Stop::kTag;
      break;
    }
    // The first field of a slot is the one that counts.
    const int slot = name->slot;
    if (slot >= 0 && !(have >> slot & 1)) {
      have |= 1ULL << slot;
      plain16 |= static_cast<unsigned long long>(len <= 16) << slot;  // (16 bytes at v were read)
      value[slot] = std::string_view(v, len);
    }
    any = true;
    lotw = lotw || name->lotw;
    at = static_cast<size_t>(v - base) + len;
    stop = Stop::kText;
  }
  r->at = at;
  r->have = have;
  r->plain16 = plain16;
  r->last = last;
  r->any = r->any || any;
  r->lotw = r->lotw || lotw;
  return stop;
}

// What is said of a field at byte lt whose name has len bytes at name.
[[gnu::noinline, gnu::cold]] void note_field(AdifFile* file, size_t lt, const char* name, size_t len,
                                             const std::string& what) {
  // The notes of a badly damaged text are counted past those an operator
  // reads (import keeps no more lines than these).
  if (file->notes.size() >= kAdifNotesKept) {
    ++file->notes_left_out;
    return;
  }
  file->notes.push_back("byte " + std::to_string(lt) + ": field " + upper_name(name, len) + " " + what);
}

// A value that is not plain ASCII, of the field at lt with its bytes from
// `from` on: the value meant (*take bytes of the text), as UTF-8.
// `kept_copy`: a copy of it in file->owned may be made where the text's
// bytes are not UTF-8.
[[gnu::noinline]] std::string_view odd_value(std::string_view s, size_t lt, const char* name, size_t name_len,
                                             size_t from, size_t len, bool kept_copy, AdifFile* file, size_t* take) {
  *take = len;
  // Some programs count characters: where the bytes cut a character, or
  // the characters end just before the next tag and the bytes do not, the
  // characters are meant.
  size_t chars = utf8_bytes(s, from, len);
  if (chars != std::string_view::npos && chars != len) {
    bool bytes_cut = !valid_utf8(s.substr(from, len));
    if (bytes_cut || (tag_follows(s, from + chars) && !tag_follows(s, from + len))) *take = chars;
  }
  std::string_view v = s.substr(from, *take);
  if (v.find('\0') != std::string_view::npos) {
    note_field(file, lt, name, name_len, "holds a zero byte; taken up to it");
    v = v.substr(0, v.find('\0'));
  }
  if (kept_copy && !valid_utf8(v)) {
    file->owned.push_back(as_utf8(v));
    v = file->owned.back();
  }
  return v;
}

// Where a header, when the text has one, begins: at; and whether there is one.
size_t text_start(std::string_view s, bool* in_header) {
  size_t at = 0;
  if (s.substr(0, kUtf8Bom.size()) == kUtf8Bom) at = kUtf8Bom.size();
  // A header: any text that does not begin with "<", up to <EOH>.
  *in_header = false;
  size_t first = at;
  while (first < s.size() && (s[first] == ' ' || s[first] == '\t' || s[first] == '\r' || s[first] == '\n')) ++first;
  if (first < s.size() && s[first] != '<') {
    size_t eoh = ifind(s, "<EOH>", at);
    if (eoh != std::string_view::npos) *in_header = true;
  }
  return at;
}

// The records from at on, the reader's notes into *file; true when any tag
// was read.
bool read_records(std::string_view s, size_t at, bool in_header, AdifFile* file,
                  const std::function<void(const AdifFields&)>& each) {
  AdifFields current;
  current.offset = static_cast<long>(at);
  const size_t n = s.size();
  NameMemo memo;
  Record r{at, 0, 0, current.value, memo.first(), false, false};
  auto clear = [&] {
    r.have = r.plain16 = 0;
    r.any = r.lotw = false;
    if (!file->owned.empty()) file->owned.clear();
  };
  bool any_tag = false;
  while (r.at < n) {
    size_t lt = 0;
    Tag t;
    Stop stop = usual_fields(s, &r, &lt, &t);
    if (stop == Stop::kText) break;
    any_tag = any_tag || r.any;
    if (stop == Stop::kSeek) {
      lt = s.find('<', r.at);
      if (lt == std::string_view::npos) break;
    }
    if (stop != Stop::kTag && !(lt + kQuickRoom <= n && read_quick(s, lt, memo, r.last, &t))) {
      r.last = memo.first();
      if (s.find('>', lt + 1) == std::string_view::npos) {
        file->notes.push_back("byte " + std::to_string(lt) + ": a tag without its \">\" at the end of the file");
        break;
      }
      if (!read_tag(s, lt, &t)) {
        r.at = lt + 1;  // "<" in text between fields
        continue;
      }
    }
    if (!t.colon) {
      r.at = t.gt + 1;
      any_tag = true;
      if (t.end == 'H') {
        file->lotw = file->lotw || r.lotw;
        clear();
        in_header = false;
      } else if (t.end == 'R') {
        if (!in_header) {
          current.position = ++file->records;
          file->lotw = file->lotw || r.lotw;
          current.have = r.have;
          current.plain16 = r.plain16;
          each(current);
        }
        clear();
      }
      current.offset = static_cast<long>(r.at);
      continue;
    }
    if (!t.len_ok) {
      note_field(file, lt, t.name, t.name_len, "has no length it can be read by");
      r.at = t.gt + 1;
      continue;
    }
    any_tag = true;
    const size_t from = t.gt + 1;
    if (t.len > n - from) {
      note_field(file, lt, t.name, t.name_len, "says " + std::to_string(t.len) + " bytes, past the end of the file");
      break;
    }
    // The first field of a slot is the one that counts.
    const bool wanted = t.slot >= 0 && !(r.have >> t.slot & 1);
    // Plain ASCII (the usual value) is its own UTF-8 and has no characters
    // to count.
    size_t take = t.len;
    std::string_view v(s.data() + from, t.len);
    if (!plain_value(s.data() + from, t.len, from + 16 <= n)) {
      v = odd_value(s, lt, t.name, t.name_len, from, t.len, wanted, file, &take);
    }
    if (wanted) {
      r.have |= 1ULL << t.slot;
      current.value[t.slot] = v;
    }
    r.any = true;
    r.lotw = r.lotw || t.lotw;
    r.at = from + take;
  }
  any_tag = any_tag || r.any;
  if (r.any && !in_header) {
    file->notes.push_back("byte " + std::to_string(current.offset) + ": a record without <EOR> at the end; left out");
  }
  return any_tag;
}

}  // namespace

bool adi_read(std::string_view s, AdifFile* file, std::string* err,
              const std::function<void(const AdifFields&)>& each) {
  *file = AdifFile();
  bool in_header = false;
  const size_t at = text_start(s, &in_header);
  if (!read_records(s, at, in_header, file, each)) {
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
