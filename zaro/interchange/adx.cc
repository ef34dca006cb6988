#include "zaro/interchange/adx.h"

#include <expat.h>

#include <cstring>
#include <vector>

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
  XML_Parser parser = nullptr;  // null for the own reader
  long start_byte = 0;          // the own reader's: where the element begins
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
    r->record.offset = r->parser ? static_cast<long>(expat().GetCurrentByteIndex(r->parser)) : r->start_byte;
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
// expat takes at about 90 MB/s: the same handlers fed from one pass over
// the bytes. It reads a subset of XML only, and says where the text holds
// anything outside it (any other declaration, a DOCTYPE, comments,
// processing instructions, CDATA, entities other than the five and
// character references to ASCII, attributes other than name="ASCII", empty
// elements, blanks inside tags, a CR in a field's text, which expat would
// make LF, or bytes that are not XML's UTF-8): the text then goes to expat
// from its start. Wherever it does read a text, expat would have read it
// the same (tests/fuzz/adx_reader_fuzz.cc holds the two side by side).
enum class Own { kRead, kHandOver };

// Bytes of text that need no look: printable ASCII but for "&" and ">".
struct PlainText {
  bool plain[256];
  constexpr PlainText() : plain() {
    for (int c = 0x20; c < 0x7F; ++c) plain[c] = c != '&' && c != '>';
    plain[0x7F] = true;
  }
  bool operator[](unsigned char c) const { return plain[c]; }
};
constexpr PlainText kPlainText;

bool name_start(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool name_byte(unsigned char c) { return name_start(c) || (c >= '0' && c <= '9'); }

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

Own own_read(std::string_view s, Reader* r) {
  constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  if (s.substr(0, kDeclaration.size()) != kDeclaration) return Own::kHandOver;
  size_t at = kDeclaration.size();
  std::vector<std::string_view> open;  // the names of the open elements
  bool root_done = false;
  std::string name;
  std::vector<std::string> att_text;
  std::vector<const XML_Char*> atts;
  const unsigned char* u = reinterpret_cast<const unsigned char*>(s.data());
  while (at < s.size()) {
    // Text up to the next tag.
    size_t lt = s.find('<', at);
    if (lt == std::string_view::npos) lt = s.size();
    const bool gather = r->field_depth >= 0 && r->field_slot >= 0;
    size_t run = at;  // the start of text not yet handed on
    if (open.empty()) {
      for (size_t i = at; i < lt; ++i) {
        if (s[i] != ' ' && s[i] != '\t' && s[i] != '\r' && s[i] != '\n') return Own::kHandOver;
      }
    }
    for (size_t i = at; i < lt && !open.empty();) {
      unsigned char c = u[i];
      if (kPlainText[c]) {
        ++i;
        continue;
      }
      if (c == '&') {
        char one;
        size_t used;
        if (!reference(s, i, &one, &used)) return Own::kHandOver;
        if (gather) {
          on_text(r, s.data() + run, static_cast<int>(i - run));
          on_text(r, &one, 1);
        }
        i += used;
        run = i;
        continue;
      }
      if (c == '>' && i >= at + 2 && s[i - 1] == ']' && s[i - 2] == ']') return Own::kHandOver;  // "]]>"
      if (c == '\r' && gather) return Own::kHandOver;
      if (c >= 0x20 && c < 0x80) {
        ++i;
        continue;
      }
      size_t n = xml_utf8(u + i, lt - i);
      if (n == 0) return Own::kHandOver;
      i += n;
    }
    if (gather && lt > run) on_text(r, s.data() + run, static_cast<int>(lt - run));
    if (lt >= s.size()) break;
    // The tag.
    size_t i = lt + 1;
    if (i >= s.size()) return Own::kHandOver;
    if (s[i] == '/') {
      ++i;
      size_t b = i;
      while (i < s.size() && name_byte(u[i])) ++i;
      if (i >= s.size() || s[i] != '>' || open.empty() || s.substr(b, i - b) != open.back()) return Own::kHandOver;
      on_end(r, nullptr);
      open.pop_back();
      if (open.empty()) root_done = true;
      at = i + 1;
      continue;
    }
    if (!name_start(u[i]) || root_done) return Own::kHandOver;
    size_t b = i;
    while (i < s.size() && name_byte(u[i])) ++i;
    name.assign(s.substr(b, i - b));
    att_text.clear();
    while (i < s.size() && s[i] == ' ') {
      while (i < s.size() && s[i] == ' ') ++i;
      if (i >= s.size() || !name_start(u[i])) return Own::kHandOver;
      size_t nb = i;
      while (i < s.size() && name_byte(u[i])) ++i;
      if (i + 1 >= s.size() || s[i] != '=' || s[i + 1] != '"') return Own::kHandOver;
      std::string_view att_name = s.substr(nb, i - nb);
      for (size_t k = 0; k < att_text.size(); k += 2) {
        if (att_text[k] == att_name) return Own::kHandOver;  // twice: not well-formed
      }
      i += 2;
      size_t vb = i;
      while (i < s.size() && s[i] != '"') {
        unsigned char c = u[i];
        if (c < 0x20 || c >= 0x80 || c == '<' || c == '&') return Own::kHandOver;
        ++i;
      }
      if (i >= s.size()) return Own::kHandOver;
      att_text.emplace_back(att_name);
      att_text.emplace_back(s.substr(vb, i - vb));
      ++i;  // the closing quote
    }
    if (i >= s.size() || s[i] != '>') return Own::kHandOver;
    atts.clear();
    for (const std::string& t : att_text) atts.push_back(t.c_str());
    atts.push_back(nullptr);
    r->start_byte = static_cast<long>(lt);
    open.push_back(s.substr(b, name.size()));
    on_start(r, name.c_str(), atts.data());
    at = i + 1;
  }
  if (!root_done) return Own::kHandOver;
  return Own::kRead;
}

}  // namespace

bool adx_read_own(std::string_view text, AdifFile* file, const std::function<void(const AdifFields&)>& each) {
  *file = AdifFile();
  Reader r;
  r.file = file;
  r.each = &each;
  return own_read(text, &r) == Own::kRead && r.seen_adx;
}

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
