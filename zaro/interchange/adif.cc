#include "zaro/interchange/adif.h"

#include <cstring>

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

// What each byte is in a tag's name: a letter in small case, a byte that
// ends the name (":" ">"), one a name cannot hold ("<", blanks, line ends,
// the zero byte), or any other.
enum : unsigned char { kOther, kLower, kStop, kBad };
struct NameBytes {
  unsigned char kind[256];
  constexpr NameBytes() : kind() {
    for (int c = 'a'; c <= 'z'; ++c) kind[c] = kLower;
    kind[static_cast<unsigned char>(':')] = kind[static_cast<unsigned char>('>')] = kStop;
    for (unsigned char c : {'<', ' ', '\n', '\r', '\0'}) kind[c] = kBad;
  }
  unsigned char operator[](unsigned char c) const { return kind[c]; }
};
constexpr NameBytes kNameByte;

#if defined(__SSE2__)
// The name of a tag from q on (32 bytes there to be read), sixteen bytes at
// a time: its bytes in capitals into out (32 bytes, zero past the name) and
// the first 24 as three words; its length, up to the ":" or ">" that ends
// it, or -1 where a byte a name cannot hold comes first or no end comes in
// 32 bytes.
int name_words(const char* q, char* out, unsigned long long w[3]) {
  alignas(16) static const unsigned char kKeep[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  __m128i v[2] = {_mm_loadu_si128(reinterpret_cast<const __m128i*>(q)),
                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 16))};
  int len = -1;
  for (int h = 0; h < 2 && len < 0; ++h) {
    __m128i x = v[h];
    __m128i stop = _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8(':')), _mm_cmpeq_epi8(x, _mm_set1_epi8('>')));
    __m128i bad = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('<')), _mm_cmpeq_epi8(x, _mm_set1_epi8(' '))),
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(x, _mm_set1_epi8('\r'))),
                     _mm_cmpeq_epi8(x, _mm_setzero_si128())));
    unsigned ms = static_cast<unsigned>(_mm_movemask_epi8(stop)) | 0x10000u;
    unsigned mb = static_cast<unsigned>(_mm_movemask_epi8(bad)) | 0x10000u;
    unsigned first_stop = static_cast<unsigned>(__builtin_ctz(ms)), first_bad = static_cast<unsigned>(__builtin_ctz(mb));
    if (first_bad < first_stop) return -1;
    if (first_stop < 16) len = 16 * h + static_cast<int>(first_stop);
  }
  if (len < 0) return -1;
  for (int h = 0; h < 2; ++h) {
    __m128i x = v[h];
    __m128i lower = _mm_and_si128(_mm_cmpgt_epi8(x, _mm_set1_epi8('a' - 1)), _mm_cmplt_epi8(x, _mm_set1_epi8('z' + 1)));
    x = _mm_sub_epi8(x, _mm_and_si128(lower, _mm_set1_epi8(0x20)));
    int keep = len - 16 * h;
    keep = keep < 0 ? 0 : keep > 16 ? 16 : keep;
    x = _mm_and_si128(x, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kKeep + 16 - keep)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * h), x);
    v[h] = x;
  }
  w[0] = static_cast<unsigned long long>(_mm_cvtsi128_si64(v[0]));
  w[1] = static_cast<unsigned long long>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(v[0], v[0])));
  w[2] = static_cast<unsigned long long>(_mm_cvtsi128_si64(v[1]));
  return len;
}
#endif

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
  size_t current_fields = 0;  // fields in current (the header's too)
  bool current_lotw = false;  // one of them is a LoTW report's
  auto clear = [&] {
    current.have = 0;
    current_fields = 0;
    current_lotw = false;
    file->owned.clear();
  };
  bool any_tag = false;
  long position = 0;
  std::string upper_name;  // the name in capitals when the text has it otherwise
  char short_name[32];     // the name of the usual tag, in capitals
  while (at < s.size()) {
    size_t lt = at;
    while (lt < s.size() && lt < at + 4 && s[lt] != '<') ++lt;  // the next tag is mostly a blank or two on
    if (lt >= s.size() || s[lt] != '<') lt = s.find('<', lt);
    if (lt == std::string_view::npos) break;
    size_t gt = std::string_view::npos;
    std::string_view name;
    bool colon = false;
    bool len_ok = false;
    size_t len = 0;
    int slot = -1;
    // The usual tag, NAME>, NAME:LEN> or NAME:LEN:TYPE>, read in one pass;
    // anything else is read below as it comes.
    {
      size_t p = lt + 1, k = 0;
      // The name's bytes as three words too, for its slot.
      unsigned long long w[3] = {0, 0, 0}, word = 0;
      bool scanned = false;
#if defined(__SSE2__)
      if (p + 32 <= s.size()) {
        int n = name_words(s.data() + p, short_name, w);
        if (n > 0) {
          k = static_cast<size_t>(n);
          p += k;
        }
        scanned = true;
      }
#endif
      for (; !scanned && p < s.size(); ++p) {
        unsigned char c = static_cast<unsigned char>(s[p]);
        unsigned char kind = kNameByte[c];
        if (kind == kStop) break;
        if (kind == kBad || k + 1 >= sizeof short_name) {
          k = 0;
          break;
        }
        if (kind == kLower) c = static_cast<unsigned char>(c - 32);
        short_name[k] = static_cast<char>(c);
        word |= static_cast<unsigned long long>(c) << ((k & 7) * 8);
        ++k;
        if ((k & 7) == 0) {
          if (k <= 24) w[k / 8 - 1] = word;
          word = 0;
        }
      }
      if (!scanned && k > 0 && k < 24 && (k & 7) != 0) w[k / 8] = word;
      if (k > 0 && p < s.size()) {
        if (s[p] == '>') {
          gt = p;
        } else {
          size_t q = p + 1, digits = 0;
          for (; q < s.size() && s[q] >= '0' && s[q] <= '9' && digits <= 9; ++q, ++digits) {
            len = len * 10 + static_cast<size_t>(s[q] - '0');
          }
          if (digits >= 1 && digits <= 9 && q < s.size()) {
            if (s[q] == '>') gt = q;
            if (s[q] == ':') gt = s.find('>', q + 1);
          }
          colon = len_ok = true;
        }
        if (gt != std::string_view::npos) {
          name = std::string_view(short_name, k);
          slot = adif_slot_words(w[0], w[1], w[2], k);
        }
      }
    }
    if (gt == std::string_view::npos) {
      gt = s.find('>', lt + 1);
      if (gt == std::string_view::npos) {
        file->notes.push_back("byte " + std::to_string(lt) + ": a tag without its \">\" at the end of the file");
        break;
      }
      std::string_view tag = s.substr(lt + 1, gt - lt - 1);
      size_t c1 = tag.find(':');
      colon = c1 != std::string_view::npos;
      name = tag.substr(0, c1);
      bool name_ok = !name.empty();
      bool lower = false;
      for (char c : name) {
        if (c == '<' || c == ' ' || c == '\n' || c == '\r' || c == 0) name_ok = false;
        if (c >= 'a' && c <= 'z') lower = true;
      }
      if (!name_ok) {
        at = lt + 1;  // "<" in text between fields
        continue;
      }
      if (lower) {
        upper_name.assign(name);
        for (char& c : upper_name) c = upper(c);
        name = upper_name;
      }
      slot = adif_slot(name);
      if (colon) {
        std::string_view len_text = tag.substr(c1 + 1);
        size_t c2 = len_text.find(':');
        if (c2 != std::string_view::npos) len_text = len_text.substr(0, c2);
        len = 0;
        len_ok = !len_text.empty() && len_text.size() <= 9;
        for (char c : len_text) {
          if (c < '0' || c > '9') len_ok = false;
          if (len_ok) len = len * 10 + static_cast<size_t>(c - '0');
        }
      }
    }
    if (!colon) {
      at = gt + 1;
      any_tag = true;
      if (name == "EOH") {
        file->lotw = file->lotw || current_lotw;
        clear();
        in_header = false;
      } else if (name == "EOR") {
        if (!in_header) {
          current.position = ++position;
          ++file->records;
          file->lotw = file->lotw || current_lotw;
          each(current);
        }
        clear();
      }
      current.offset = static_cast<long>(at);
      continue;
    }
    if (!len_ok) {
      file->notes.push_back("byte " + std::to_string(lt) + ": field " + std::string(name) +
                            " has no length it can be read by");
      at = gt + 1;
      continue;
    }
    any_tag = true;
    size_t from = gt + 1;
    if (from + len > s.size()) {
      file->notes.push_back("byte " + std::to_string(lt) + ": field " + std::string(name) + " says " +
                            std::to_string(len) + " bytes, past the end of the file");
      at = s.size();
      break;
    }
    // Plain ASCII (the usual value) is its own UTF-8 and has no characters
    // to count.
    bool plain = plain_ascii(s.data() + from, len);
    size_t take = len;
    std::string_view v = s.substr(from, len);
    if (!plain) {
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
        file->notes.push_back("byte " + std::to_string(lt) + ": field " + std::string(name) +
                              " holds a zero byte; taken up to it");
        v = v.substr(0, v.find('\0'));
      }
      if (slot >= 0 && !current.find(slot) && !valid_utf8(v)) {
        file->owned.push_back(as_utf8(v));
        v = file->owned.back();
      }
    }
    current.set(slot, v);
    ++current_fields;
    current_lotw = current_lotw || adif_lotw_name(name);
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
