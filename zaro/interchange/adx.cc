#include "zaro/interchange/adx.h"

#include <expat.h>

#include <bit>
#include <cstring>

#include "platform/shared_library.h"

namespace zaro {
namespace {

// expat is loaded when the first .adx file is read, so that a run that reads
// none (every ordinary run) neither loads it nor needs it installed.
struct Expat {
  bool loaded = false;
  decltype(&XML_ParserCreate) ParserCreate = nullptr;
  decltype(&XML_SetUserData) SetUserData = nullptr;
  decltype(&XML_SetElementHandler) SetElementHandler = nullptr;
  decltype(&XML_SetCharacterDataHandler) SetCharacterDataHandler = nullptr;
  decltype(&XML_Parse) Parse = nullptr;
  decltype(&XML_GetCurrentByteIndex) GetCurrentByteIndex = nullptr;
  decltype(&XML_GetCurrentLineNumber) GetCurrentLineNumber = nullptr;
  decltype(&XML_ErrorString) ErrorString = nullptr;
  decltype(&XML_GetErrorCode) GetErrorCode = nullptr;
  decltype(&XML_ParserFree) ParserFree = nullptr;

  bool load(std::string* err) {
    if (loaded) return true;
    SharedLibrary l;
    if (!l.open("libexpat.so.1", "expat (libexpat1), which an .adx file needs,", err)) return false;
    l.get(ParserCreate, "XML_ParserCreate");
    l.get(SetUserData, "XML_SetUserData");
    l.get(SetElementHandler, "XML_SetElementHandler");
    l.get(SetCharacterDataHandler, "XML_SetCharacterDataHandler");
    l.get(Parse, "XML_Parse");
    l.get(GetCurrentByteIndex, "XML_GetCurrentByteIndex");
    l.get(GetCurrentLineNumber, "XML_GetCurrentLineNumber");
    l.get(ErrorString, "XML_ErrorString");
    l.get(GetErrorCode, "XML_GetErrorCode");
    l.get(ParserFree, "XML_ParserFree");
    if (!l.complete("expat", err)) return false;
    loaded = true;  // kept loaded for the rest of the run
    return true;
  }
};

Expat& expat() {
  static Expat e;
  return e;
}

void upper_into(const char* s, std::string* out) {
  size_t at = out->size(), n = std::strlen(s);
  out->resize(at + n);
  char* o = out->data() + at;
  for (size_t i = 0; i < n; ++i) o[i] = s[i] >= 'a' && s[i] <= 'z' ? static_cast<char>(s[i] - 32) : s[i];
}

bool ieq(const char* s, const char* upper_word) {
  for (; *s && *upper_word; ++s, ++upper_word) {
    char c = *s >= 'a' && *s <= 'z' ? static_cast<char>(*s - 32) : *s;
    if (c != *upper_word) return false;
  }
  return *s == 0 && *upper_word == 0;
}

// Where the parser is: which element holds the text being gathered.
struct Reader {
  XML_Parser parser = nullptr;
  AdifFile* file;
  const std::function<void(const AdifFields&)>* each;
  int depth = 0;
  bool seen_adx = false;
  bool in_header = false, in_record = false;
  std::string name;        // the element's name, in capitals
  int field_slot = -1;     // the slot of the field whose text is being gathered
  bool field_lotw = false;
  int field_depth = -1;
  std::string text;
  AdifFields record;
  bool record_lotw = false;
  long position = 0;
};

const char* attr(const XML_Char** atts, const char* name) {
  for (int i = 0; atts[i]; i += 2) {
    if (ieq(atts[i], name)) return atts[i + 1];
  }
  return nullptr;
}

void XMLCALL on_start(void* data, const XML_Char* el, const XML_Char** atts) {
  Reader* r = static_cast<Reader*>(data);
  ++r->depth;
  if (r->depth == 1) {
    r->seen_adx = ieq(el, "ADX");
    return;
  }
  if (r->field_depth >= 0) return;  // an element inside a field's text: passed over
  if (r->depth == 2 && ieq(el, "HEADER")) {
    r->in_header = true;
  } else if (r->depth == 3 && !r->in_header && ieq(el, "RECORD")) {
    r->in_record = true;
    r->record.have = 0;
    r->record_lotw = false;
    r->file->owned.clear();
    r->record.offset = static_cast<long>(expat().GetCurrentByteIndex(r->parser));
  } else if ((r->in_header && r->depth == 3) || (r->in_record && r->depth == 4)) {
    std::string& name = r->name;
    name.clear();
    if (ieq(el, "APP")) {
      const char* prog = attr(atts, "PROGRAMID");
      const char* fname = attr(atts, "FIELDNAME");
      name = "APP_";
      upper_into(prog ? prog : "", &name);
      name += '_';
      upper_into(fname ? fname : "", &name);
    } else if (const char* fname = r->in_record && ieq(el, "USERDEF") ? attr(atts, "FIELDNAME") : nullptr) {
      upper_into(fname, &name);
    } else {
      upper_into(el, &name);
    }
    r->field_slot = r->in_record ? adif_slot(name) : -1;
    r->field_lotw = adif_lotw_name(name);
    r->field_depth = r->depth;
    r->text.clear();
  }
}

void XMLCALL on_end(void* data, const XML_Char*) {
  Reader* r = static_cast<Reader*>(data);
  if (r->field_depth == r->depth) {
    if (r->in_record) {
      if (r->field_slot >= 0 && !r->record.find(r->field_slot)) {
        r->file->owned.push_back(r->text);
        r->record.set(r->field_slot, r->file->owned.back());
      }
      r->record_lotw = r->record_lotw || r->field_lotw;
    } else {
      r->file->lotw = r->file->lotw || r->field_lotw;
    }
    r->field_depth = -1;
  } else if (r->field_depth < 0 && r->in_record && r->depth == 3) {
    r->record.position = ++r->position;
    ++r->file->records;
    r->file->lotw = r->file->lotw || r->record_lotw;
    (*r->each)(r->record);
    r->record.have = 0;
    r->file->owned.clear();
    r->in_record = false;
  } else if (r->field_depth < 0 && r->in_header && r->depth == 2) {
    r->in_header = false;
  }
  --r->depth;
}

void XMLCALL on_text(void* data, const XML_Char* s, int len) {
  Reader* r = static_cast<Reader*>(data);
  if (r->field_depth >= 0 && r->field_slot >= 0) r->text.append(s, static_cast<size_t>(len));
}

// The own reader, for the text as zaro and most programs write it, which
// expat takes at about 90 MB/s: one pass over the bytes that copies no name
// and no value (a value is a view of the text's own bytes, but for one that
// holds a reference, which is written out into AdifFile::owned). It reads a
// subset of XML in the shape of ADX only: the declaration
// <?xml version="1.0" encoding="UTF-8"?>, then <ADX> holding a <HEADER> of
// fields and other elements of <RECORD>s of fields, a field being
// <NAME>TEXT</NAME>, <APP ..>TEXT</APP> or <USERDEF ..>TEXT</USERDEF> with
// no element inside. It says where the text holds anything outside that (any
// other declaration, a DOCTYPE, comments, processing instructions, CDATA,
// entities other than the five and character references to ASCII,
// attributes other than name="ASCII", empty elements, blanks inside tags,
// elements anywhere else, a CR in a field's text, which expat would make LF,
// or bytes that are not XML's UTF-8): the text then goes to expat from its
// start. Wherever it does read a text, expat would have read it the same
// (tests/fuzz/adx_reader_fuzz.cc holds the two side by side).

static_assert(std::endian::native == std::endian::little, "the own reader takes 8 bytes as a word, the first lowest");

using Word = unsigned long long;
constexpr Word kOnes = 0x0101010101010101ULL, kHigh = 0x8080808080808080ULL;

Word load(const unsigned char* p) {
  Word w;
  std::memcpy(&w, p, 8);
  return w;
}
// The 8 bytes of s from at as a word.
constexpr Word word_at(std::string_view s, size_t at) {
  Word w = 0;
  for (size_t i = 0; i < 8; ++i) w |= static_cast<Word>(static_cast<unsigned char>(s[at + i])) << (8 * i);
  return w;
}
constexpr Word word_of(const char (&s)[9]) { return word_at(s, 0); }
// The top bit of each byte of w below c (c at most 0x80). Only the lowest
// byte so marked is sure (a borrow may mark bytes above it), and it is the
// only one the reader looks at.
constexpr Word below(Word w, unsigned c) { return (w - kOnes * c) & ~w & kHigh; }
constexpr Word equal(Word w, unsigned c) { return below(w ^ (kOnes * c), 1); }
// The number of the lowest byte marked in m (not 0).
unsigned lowest(Word m) { return static_cast<unsigned>(__builtin_ctzll(m)) >> 3; }
// The first k bytes of a word (all for k of 8 or more, none for 0 or less).
constexpr Word first_bytes(long k) { return k >= 8 ? ~0ULL : k <= 0 ? 0 : (1ULL << (8 * k)) - 1; }
// w with its small ASCII letters made capitals.
constexpr Word upper(Word w) {
  Word h = w & ~kHigh;
  Word small = (h + kOnes * (0x80 - 'a')) & ~(h + kOnes * (0x80 - 'z' - 1)) & ~w & kHigh;
  return w - (small >> 2);
}
static_assert(upper(word_of("aZz_{`@9")) == word_of("AZZ_{`@9"));
static_assert(upper(0xE1FA7A61ULL) == 0xE1FA5A41ULL);  // bytes past ASCII as they are

// The bytes at which a text needs a look: controls, "&", "<", ">" and all
// past ASCII.
Word text_stops(Word w) {
  return (w & kHigh) | below(w, 0x20) | equal(w, '<') | equal(w, '&') | equal(w, '>');
}
struct TextStops {
  bool stop[256];
  constexpr TextStops() : stop() {
    for (int c = 0; c < 256; ++c) stop[c] = c < 0x20 || c >= 0x80 || c == '<' || c == '&' || c == '>';
  }
};
constexpr TextStops kTextStops;

bool name_start(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool name_byte(unsigned char c) { return name_start(c) || (c >= '0' && c <= '9'); }
bool blank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool ieq(std::string_view s, std::string_view upper_word) {
  if (s.size() != upper_word.size()) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i] >= 'a' && s[i] <= 'z' ? static_cast<char>(s[i] - 32) : s[i];
    if (c != upper_word[i]) return false;
  }
  return true;
}

void append_upper(std::string_view s, std::string* out) {
  for (char c : s) out->push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
}

// Bytes of the UTF-8 character at p (n bytes left) that XML may hold, or
// 0 for one it may not.
size_t xml_utf8(const unsigned char* p, size_t n) {
  unsigned char c = p[0];
  if (c < 0x80) return c >= 0x20 || c == '\t' || c == '\n' || c == '\r' ? 1 : 0;
  auto cont = [&](size_t i) { return i < n && (p[i] & 0xC0) == 0x80; };
  if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (!cont(1) || !cont(2)) return 0;
    if (c == 0xE0 && p[1] < 0xA0) return 0;                     // overlong
    if (c == 0xED && p[1] >= 0xA0) return 0;                    // surrogates
    if (c == 0xEF && p[1] == 0xBF && p[2] >= 0xBE) return 0;    // U+FFFE, U+FFFF
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (!cont(1) || !cont(2) || !cont(3)) return 0;
    if (c == 0xF0 && p[1] < 0x90) return 0;  // overlong
    if (c == 0xF4 && p[1] >= 0x90) return 0;  // past U+10FFFF
    return 4;
  }
  return 0;
}

// The character an entity or character reference at s[at] ("&...;") stands
// for, and the bytes it takes; false for any other.
bool reference(std::string_view s, size_t at, char* out, size_t* used) {
  static const struct {
    const char* text;
    char c;
  } kNamed[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  for (const auto& e : kNamed) {
    size_t n = std::strlen(e.text);
    if (s.compare(at, n, e.text) == 0) {
      *out = e.c;
      *used = n;
      return true;
    }
  }
  size_t i = at + 1;
  if (i >= s.size() || s[i] != '#') return false;
  ++i;
  bool hex = i < s.size() && s[i] == 'x';
  if (hex) ++i;
  unsigned v = 0;
  size_t digits = 0;
  for (; i < s.size() && digits < 6; ++i, ++digits) {
    char c = s[i];
    int d = c >= '0' && c <= '9' ? c - '0' : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10 : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) break;
    v = v * (hex ? 16 : 10) + static_cast<unsigned>(d);
  }
  if (digits == 0 || i >= s.size() || s[i] != ';') return false;
  if (!(v == '\t' || v == '\n' || v == '\r' || (v >= 0x20 && v <= 0x7E))) return false;
  *out = static_cast<char>(v);
  *used = i + 1 - at;
  return true;
}

class OwnReader {
 public:
  OwnReader(std::string_view s, AdifFile* file, const std::function<void(const AdifFields&)>& each)
      : s_(s), u_(reinterpret_cast<const unsigned char*>(s.data())), n_(s.size()), file_(file), each_(each) {}

  // True for a text read whole; false where it holds anything the reader
  // does not read.
  bool read() {
    Tag root;
    size_t at = root_tag(&root);
    return at != kNone && rest(at, root.name);
  }

  // For the pieces of a text read side by side: where the records of its
  // first element of records begin, that element's name and the root's
  // (their end tags close the last piece). False where the reader would
  // not read the text, or it holds no such element.
  bool first_records(size_t* from, std::string_view* root_name, std::string_view* records_name) {
    Tag root;
    size_t at = root_tag(&root);
    if (at == kNone) return false;
    for (;;) {
      at = text(at, false, nullptr);
      if (at >= n_ - 1 || u_[at + 1] == '/') return false;
      Tag t;
      if (!start_tag(at, &t)) return false;
      if (!ieq(t.name, "HEADER")) {
        *from = t.after;
        *root_name = root.name;
        *records_name = t.name;
        return true;
      }
      at = header(t);
      if (at == kNone) return false;
    }
  }

  // Reading stops after the first record of the first element of records
  // that ends at or past until, where ended() then is.
  void stop_at(size_t until) { until_ = until; }
  size_t ended() const { return ended_; }

  // A piece of the text from a record's end (from) in the first element of
  // records, as first_records named them, to the stop or the text's end.
  bool read_on(size_t from, std::string_view root_name, std::string_view records_name) {
    records_met_ = 1;
    size_t at = records_from(from, records_name);
    if (at == kStop) return true;
    return at != kNone && rest(at, root_name);
  }

 private:
  static constexpr size_t kNone = std::string_view::npos;  // where the text goes to expat
  static constexpr size_t kStop = kNone - 1;               // where a piece stops (stop_at)

  static constexpr int kAttributes = 8;

  struct Tag {
    std::string_view name;
    std::string_view att_name[kAttributes], att_value[kAttributes];
    int atts = 0;
    size_t after = 0;  // the byte after its ">"
  };

  // After the declaration and the root's start tag (*root), or kNone.
  size_t root_tag(Tag* root) {
    constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    if (s_.substr(0, kDeclaration.size()) != kDeclaration) return kNone;
    size_t at = blanks(kDeclaration.size());
    if (at >= n_ || u_[at] != '<' || !start_tag(at, root) || !ieq(root->name, "ADX")) return kNone;
    return root->after;
  }

  // The root's elements from at on, and its end tag: true for a text read
  // to its end (or to a piece's stop).
  bool rest(size_t at, std::string_view root_name) {
    for (;;) {
      at = text(at, false, nullptr);
      if (at >= n_ - 1) return false;  // (n_ - 1: there is a declaration)
      if (u_[at + 1] == '/') break;
      Tag t;
      if (!start_tag(at, &t)) return false;
      at = ieq(t.name, "HEADER") ? header(t) : records(t);
      if (at == kStop) return true;
      if (at == kNone) return false;
    }
    at = end_tag(at, root_name);
    return at != kNone && blanks(at) == n_;
  }

  // The n bytes of the text from at, which lie in it.
  std::string_view view(size_t at, size_t n) const { return std::string_view(s_.data() + at, n); }

  size_t blanks(size_t at) const {
    while (at < n_ && blank(u_[at])) ++at;
    return at;
  }

  // The text from at up to the next "<": where that is (n_ where the text
  // ends first), or kNone for a text the reader does not read. With gather,
  // the text goes to *value, its references replaced.
  size_t text(size_t at, bool gather, std::string_view* value) {
    size_t i = at, run = at;  // run: where the bytes not yet copied begin
    std::string* copy = nullptr;
    plain_ = true;
    for (;;) {
      // On to the next byte that needs a look.
      if (i + 8 <= n_) {
        const Word w = load(u_ + i);
        const Word m = text_stops(w);
        if (m == 0) {
          i += 8;
          continue;
        }
        i += lowest(m);
        // The first byte to look at is the "<" that ends the text (the
        // lowest byte each mask marks is sure): known from the word.
        if ((m & (0 - m)) & equal(w, '<')) break;
      } else {
        while (i < n_ && !kTextStops.stop[u_[i]]) ++i;
        if (i >= n_) break;
      }
      unsigned char c = u_[i];
      if (c == '<') break;
      plain_ = false;
      if (c == '&') {
        char one;
        size_t used;
        if (!reference(s_, i, &one, &used)) return kNone;
        if (gather) {
          if (!copy) copy = &file_->owned.emplace_back();
          copy->append(s_.data() + run, i - run);
          copy->push_back(one);
        }
        i += used;
        run = i;
      } else if (c == '>') {
        if (i >= at + 2 && u_[i - 1] == ']' && u_[i - 2] == ']') return kNone;  // "]]>"
        ++i;
      } else if (c == '\r' && gather) {
        return kNone;
      } else {
        size_t n = xml_utf8(u_ + i, n_ - i);
        if (n == 0) return kNone;
        i += n;
      }
    }
    if (gather) {
      if (copy) {
        copy->append(s_.data() + run, i - run);
        *value = *copy;
      } else {
        *value = view(at, i - at);
      }
    }
    return i;
  }

  // The start tag at s[lt] ("<"), any of the forms the reader reads.
  bool start_tag(size_t lt, Tag* t) const {
    size_t i = lt + 1;
    if (i >= n_ || !name_start(u_[i])) return false;
    size_t b = i;
    while (i < n_ && name_byte(u_[i])) ++i;
    t->name = view(b, i - b);
    t->atts = 0;
    while (i < n_ && u_[i] == ' ') {
      while (i < n_ && u_[i] == ' ') ++i;
      if (i >= n_ || !name_start(u_[i])) return false;
      size_t nb = i;
      while (i < n_ && name_byte(u_[i])) ++i;
      if (i + 1 >= n_ || u_[i] != '=' || u_[i + 1] != '"') return false;
      std::string_view att_name = view(nb, i - nb);
      for (int k = 0; k < t->atts; ++k) {
        if (t->att_name[k] == att_name) return false;  // twice: not well-formed
      }
      if (t->atts == kAttributes) return false;
      i += 2;
      size_t vb = i;
      while (i < n_ && u_[i] != '"') {
        unsigned char c = u_[i];
        if (c < 0x20 || c >= 0x80 || c == '<' || c == '&') return false;
        ++i;
      }
      if (i >= n_) return false;
      t->att_name[t->atts] = att_name;
      t->att_value[t->atts++] = view(vb, i - vb);
      ++i;  // the closing quote
    }
    if (i >= n_ || u_[i] != '>') return false;
    t->after = i + 1;
    return true;
  }

  // The byte after the end tag of name at s[lt] ("<"), or kNone where
  // there is none. The name is one of the text's own (its bytes lie before
  // s[lt]).
  size_t end_tag(size_t lt, std::string_view name) const {
    size_t k = name.size(), e = lt + 2 + k;
    if (e >= n_ || u_[lt + 1] != '/' || u_[e] != '>') return kNone;
    const unsigned char *a = u_ + lt + 2, *b = reinterpret_cast<const unsigned char*>(name.data());
    if (k <= 24 && lt + 26 <= n_) {  // as words: all 24 bytes from a and b lie in the text
      const long l = static_cast<long>(k);
      Word d = ((load(a) ^ load(b)) & first_bytes(l)) | ((load(a + 8) ^ load(b + 8)) & first_bytes(l - 8)) |
               ((load(a + 16) ^ load(b + 16)) & first_bytes(l - 16));
      return d == 0 ? e + 1 : kNone;
    }
    return std::memcmp(a, b, k) == 0 ? e + 1 : kNone;
  }

  // A field's name in capitals, into name_: an application field's as
  // APP_PROGRAMID_FIELDNAME, a USERDEF field's of a record as its FIELDNAME.
  void name_of(const Tag& t, bool in_record) {
    auto att = [&](std::string_view upper_name) -> const std::string_view* {
      for (int k = 0; k < t.atts; ++k) {
        if (ieq(t.att_name[k], upper_name)) return &t.att_value[k];
      }
      return nullptr;
    };
    name_.clear();
    const std::string_view* fname;
    if (ieq(t.name, "APP")) {
      const std::string_view* prog = att("PROGRAMID");
      fname = att("FIELDNAME");
      name_ = "APP_";
      if (prog) append_upper(*prog, &name_);
      name_ += '_';
      if (fname) append_upper(*fname, &name_);
    } else if (in_record && ieq(t.name, "USERDEF") && (fname = att("FIELDNAME"))) {
      append_upper(*fname, &name_);
    } else {
      append_upper(t.name, &name_);
    }
  }

  // The <HEADER> whose start tag is t: its fields count only for the LoTW
  // mark. The byte after its end tag, or kNone.
  size_t header(const Tag& t) {
    size_t at = t.after;
    for (;;) {
      at = text(at, false, nullptr);
      if (at >= n_ - 1) return kNone;
      if (u_[at + 1] == '/') return end_tag(at, t.name);
      Tag f;
      if (!start_tag(at, &f)) return kNone;
      at = text(f.after, false, nullptr);
      if (at >= n_) return kNone;
      at = end_tag(at, f.name);
      if (at == kNone) return kNone;
      name_of(f, false);
      file_->lotw = file_->lotw || adif_lotw_name(name_);
    }
  }

  // An element (<RECORDS>) of <RECORD>s whose start tag is t.
  size_t records(const Tag& t) {
    ++records_met_;
    return records_from(t.after, t.name);
  }
  // Its records from at on: the byte after its end tag, kNone, or kStop.
  size_t records_from(size_t at, std::string_view name) {
    for (;;) {
      at = text(at, false, nullptr);
      if (at >= n_ - 1) return kNone;
      if (u_[at + 1] == '/') return end_tag(at, name);
      Tag r;
      if (!start_tag(at, &r) || !ieq(r.name, "RECORD")) return kNone;
      at = record(at, r);
      if (at == kNone) return kNone;
      if (at >= until_ && records_met_ == 1) {
        ended_ = at;
        return kStop;
      }
    }
  }

  // The <RECORD> at s[lt] whose start tag is t, handed over at its end.
  size_t record(size_t lt, const Tag& t) {
    record_.have = record_.plain16 = 0;
    record_.offset = static_cast<long>(lt);
    field_number_ = 0;
    file_->owned.clear();
    bool lotw = false;
    size_t at = t.after;
    for (;;) {
      if (at < n_ && u_[at] != '<') at = text(at, false, nullptr);
      if (at >= n_ - 1) return kNone;
      if (u_[at + 1] == '/') {
        at = end_tag(at, t.name);
        if (at == kNone) return kNone;
        record_.position = ++position_;
        ++file_->records;
        file_->lotw = file_->lotw || lotw;
        each_(record_);
        record_.have = record_.plain16 = 0;
        file_->owned.clear();
        return at;
      }
      at = field(at, &lotw);
      if (at == kNone) return kNone;
    }
  }

  // The field of a record at s[lt]: its value into record_.
  size_t field(size_t lt, bool* lotw) {
    std::string_view name;
    int slot;
    bool field_lotw;
    size_t at;
    if (!quick_tag(lt, &name, &slot, &field_lotw, &at)) {
      Tag f;
      if (!start_tag(lt, &f)) return kNone;
      name_of(f, true);
      slot = adif_slot(name_);
      field_lotw = adif_lotw_name(name_);
      name = f.name;
      at = f.after;
    }
    std::string_view value;
    const size_t from = at;  // where the value's bytes begin (a plain one is the text's own)
    at = text(at, slot >= 0, &value);
    if (at >= n_) return kNone;
    at = end_tag(at, name);
    if (at == kNone) return kNone;
    record_.set(slot, value, plain_ && value.size() <= 16 && from + 16 <= n_);
    *lotw = *lotw || field_lotw;
    return at;
  }

  // The start tag of a field at s[lt] in the two forms most fields take,
  // <NAME> and zaro's own <APP PROGRAMID="ZARO" FIELDNAME="NAME" TYPE="S">,
  // read from words of the text in place: its element's name, the slot of
  // the field's name, whether that is a LoTW one, and the byte after. False
  // for any other form (start_tag reads those).
  bool quick_tag(size_t lt, std::string_view* name, int* slot, bool* lotw, size_t* after) {
    static constexpr char kApp[] = "APP PROGRAMID=\"ZARO\" FIELDNAME=\"";
    static constexpr char kType[] = "\" TYPE=\"S\">";
    constexpr size_t kAppSize = sizeof kApp - 1, kTypeSize = sizeof kType - 1;
    if (lt + 64 > n_) return false;  // every word read lies in the text
    const unsigned char* p = u_ + lt + 1;
    Word w0 = load(p), w1 = load(p + 8), w2 = load(p + 16);
    if ((w0 & first_bytes(4)) == (word_of("APP     ") & first_bytes(4))) {
      static_assert(kAppSize == 32);
      if ((load(p) ^ word_at(kApp, 0)) | (load(p + 8) ^ word_at(kApp, 8)) | (load(p + 16) ^ word_at(kApp, 16)) |
          (load(p + 24) ^ word_at(kApp, 24))) {
        return false;
      }
      // FIELDNAME's value, up to 15 bytes: APP_ZARO_ and it fill the three words.
      Word g0 = load(p + kAppSize), g1 = load(p + kAppSize + 8);
      Word q = equal(g0, '"');
      size_t k;
      if (q) {
        k = lowest(q);
      } else if ((q = equal(g1, '"'))) {
        k = 8 + lowest(q);
      } else {
        return false;
      }
      static_assert(kTypeSize == 11);
      const unsigned char* type = p + kAppSize + k;
      if ((load(type) ^ word_at(kType, 0)) | ((load(type + 3) ^ word_at(kType, 3)))) return false;
      Word f0 = g0 & first_bytes(static_cast<long>(k)), f1 = g1 & first_bytes(static_cast<long>(k) - 8);
      const Seen* seen = name_seen(word_of("APP_ZARO"), '_' | f0 << 8, f0 >> 56 | f1 << 8, 9 + k, [] { return false; });
      if (!seen) return false;  // a field of zaro's the import does not read: start_tag reads its attributes
      *name = view(lt + 1, 3);
      *slot = seen->slot;
      *lotw = seen->lotw;
      *after = lt + 1 + kAppSize + k + kTypeSize;
      return true;
    }
    Word m;
    size_t n;
    if ((m = equal(w0, '>'))) {
      n = lowest(m);
    } else if ((m = equal(w1, '>'))) {
      n = 8 + lowest(m);
    } else if ((m = equal(w2, '>'))) {
      n = 16 + lowest(m);
    } else {
      return false;
    }
    const Seen* seen = name_seen(w0 & first_bytes(static_cast<long>(n)), w1 & first_bytes(static_cast<long>(n) - 8),
                                 w2 & first_bytes(static_cast<long>(n) - 16), n, [&] {
                                   if (n == 0 || !name_start(p[0])) return false;
                                   for (size_t i = 1; i < n; ++i) {
                                     if (!name_byte(p[i])) return false;
                                   }
                                   return true;
                                 });
    if (!seen) return false;
    *name = view(lt + 1, n);
    *slot = seen->slot;
    *lotw = seen->lotw;
    *after = lt + 2 + n;
    return true;
  }

  // A field's name as it stands in the text: its n bytes as three words (the
  // rest zero) and what they make in capitals, the slot and whether it is a
  // LoTW one.
  struct Seen {
    Word w0 = 0, w1 = 0, w2 = 0;
    size_t n = kNoName;
    int slot = -1;
    bool lotw = false;
  };
  static constexpr size_t kNoName = ~size_t{0}, kSeen = 64;

  // The name of n bytes given as words of the text, or null where valid()
  // finds them not to make a name (asked only of bytes that make no name the
  // import reads: every one of those is a name). The fields of one record
  // mostly come in the order of the one before, give or take a field that
  // one of them lacks: a name is looked up only where it differs from those
  // of the fields in the same place there and on either side. (The two
  // forms of one name, <APP_ZARO_CALL> and zaro's <APP ..>, are one field,
  // and the bytes of either make the other's.)
  template <class Valid>
  const Seen* name_seen(Word w0, Word w1, Word w2, size_t n, const Valid& valid) {
    const size_t k = field_number_++;
    auto same = [&](const Seen& s) { return ((s.w0 ^ w0) | (s.w1 ^ w1) | (s.w2 ^ w2) | (s.n ^ n)) == 0; };
    Seen& was = seen_[k % kSeen];
    if (same(was)) return &was;
    if (Seen& next = seen_[(k + 1) % kSeen]; same(next)) return &next;
    if (Seen& before = seen_[(k + kSeen - 1) % kSeen]; same(before)) return &before;
    Word f0 = upper(w0), f1 = upper(w1), f2 = upper(w2);
    int slot = adif_slot_words(f0, f1, f2, n);
    if (slot < 0 && !valid()) {
      was.n = kNoName;
      return nullptr;
    }
    was = {w0, w1, w2, n, slot, n >= 9 && f0 == word_of("APP_LOTW") && (f1 & 0xFF) == '_'};
    return &was;
  }

  std::string_view s_;
  const unsigned char* u_;
  size_t n_;
  AdifFile* file_;
  const std::function<void(const AdifFields&)>& each_;
  AdifFields record_;
  long position_ = 0;
  std::string name_;  // the name of a field read by start_tag, in capitals
  Seen seen_[kSeen];
  size_t field_number_ = 0;  // of the field in its record
  size_t until_ = kNone, ended_ = kNone;  // stop_at, ended
  int records_met_ = 0;  // elements of records begun
  bool plain_ = false;  // the last text() met no byte but its end that needs a look
};

}  // namespace

bool adx_read_own(std::string_view text, AdifFile* file, const std::function<void(const AdifFields&)>& each) {
  *file = AdifFile();
  return OwnReader(text, file, each).read();
}

bool adx_first_records(std::string_view text, AdxPiece* first) {
  AdifFile file;
  std::function<void(const AdifFields&)> none = [](const AdifFields&) {};
  return OwnReader(text, &file, none).first_records(&first->from, &first->root, &first->records);
}

bool adx_read_own_piece(std::string_view text, AdxPiece* piece, AdifFile* file,
                        const std::function<void(const AdifFields&)>& each) {
  *file = AdifFile();
  OwnReader r(text, file, each);
  r.stop_at(piece->until);
  bool ok = piece->from == 0 ? r.read() : r.read_on(piece->from, piece->root, piece->records);
  piece->ended = r.ended();
  return ok;
}

bool adx_reader_loads(std::string* err) { return expat().load(err); }


bool adx_read_expat(std::string_view text, AdifFile* file, std::string* err,
                    const std::function<void(const AdifFields&)>& each) {
  *file = AdifFile();
  Expat& x = expat();
  if (!x.load(err)) return false;
  Reader r;
  r.file = file;
  r.each = &each;
  r.parser = x.ParserCreate("UTF-8");
  if (!r.parser) {
    *err = "out of memory";
    return false;
  }
  x.SetUserData(r.parser, &r);
  x.SetElementHandler(r.parser, on_start, on_end);
  x.SetCharacterDataHandler(r.parser, on_text);
  bool ok = true;
  // Fed in pieces: XML_Parse takes an int length.
  size_t at = 0;
  do {
    size_t n = text.size() - at < (1u << 30) ? text.size() - at : (1u << 30);
    bool last = at + n == text.size();
    if (x.Parse(r.parser, text.data() + at, static_cast<int>(n), last) == XML_STATUS_ERROR) {
      *err = "line " + std::to_string(x.GetCurrentLineNumber(r.parser)) + ": " +
             x.ErrorString(x.GetErrorCode(r.parser));
      ok = false;
      break;
    }
    at += n;
  } while (at < text.size());
  x.ParserFree(r.parser);
  if (ok && !r.seen_adx) {
    *err = "the XML is not ADX (its root element is not <ADX>)";
    ok = false;
  }
  if (!ok) *file = AdifFile();
  return ok;
}

bool adx_read(std::string_view text, AdifFile* file, std::string* err,
              const std::function<void(const AdifFields&)>& each) {
  // expat is the reader of record: without it no .adx is read.
  if (!expat().load(err)) {
    *file = AdifFile();
    return false;
  }
  if (adx_read_own(text, file, each)) return true;
  // Read again by expat from the start: the records come again from the
  // first.
  return adx_read_expat(text, file, err, each);
}

std::string adx_header(const std::string& created_utc) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ADX>\r\n<HEADER>\r\n"
         "<ADIF_VER>3.1.4</ADIF_VER>\r\n<PROGRAMID>zaro</PROGRAMID>\r\n<CREATED_TIMESTAMP>" +
         created_utc + "</CREATED_TIMESTAMP>\r\n</HEADER>\r\n<RECORDS>\r\n";
}

void adx_escape(std::string_view v, TextOut* out) {
  size_t from = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(v[i]);
    if (c >= 0x20 && c != '&' && c != '<' && c != '>' && c != '"') continue;
    out->put(v.data() + from, i - from);
    from = i + 1;
    switch (c) {
      case '&': out->put("&amp;"); break;
      case '<': out->put("&lt;"); break;
      case '>': out->put("&gt;"); break;
      case '"': out->put("&quot;"); break;
      case '\r': out->put("&#13;"); break;
      case '\n': out->put("&#10;"); break;
      case '\t': out->put("&#9;"); break;
      default:
        // XML 1.0 cannot hold the other control characters in any form.
        out->put('?');
    }
  }
  out->put(v.data() + from, v.size() - from);
}

std::string adx_footer() { return "</RECORDS>\r\n</ADX>\r\n"; }

}  // namespace zaro
