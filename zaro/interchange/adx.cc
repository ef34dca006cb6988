#include "zaro/interchange/adx.h"

#include <expat.h>

#include <algorithm>
#include <cstring>

#include "common/ascii_fold.h"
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
  decltype(&XML_StopParser) StopParser = nullptr;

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
    l.get(StopParser, "XML_StopParser");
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
  for (size_t i = 0; i < n; ++i) o[i] = static_cast<char>(ascii_upper(static_cast<unsigned char>(s[i])));
}

bool ieq(const char* s, const char* upper_word) {
  for (; *s && *upper_word; ++s, ++upper_word) {
    char c = static_cast<char>(ascii_upper(static_cast<unsigned char>(*s)));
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
  bool too_deep = false;
};

const char* attr(const XML_Char** atts, const char* name) {
  for (int i = 0; atts[i]; i += 2) {
    if (ieq(atts[i], name)) return atts[i + 1];
  }
  return nullptr;
}

// ADX nests four deep; a text nested far deeper is no log (and expat's
// memory would follow its depth).
constexpr int kMostDepth = 64;
// A field's text is kept up to this many bytes: every field of the log is
// far shorter, and the text is cut to its field anyway.
constexpr size_t kMostFieldText = 64 * 1024;

void XMLCALL on_start(void* data, const XML_Char* el, const XML_Char** atts) {
  Reader* r = static_cast<Reader*>(data);
  if (++r->depth > kMostDepth) {
    r->too_deep = true;
    expat().StopParser(r->parser, XML_FALSE);
    return;
  }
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
  if (r->field_depth >= 0 && r->field_slot >= 0 && r->text.size() < kMostFieldText) {
    r->text.append(s, std::min(static_cast<size_t>(len), kMostFieldText - r->text.size()));
  }
}

}  // namespace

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
  // Fed 64 KB at a time: expat keeps a copy of what it has not parsed yet,
  // which is then never more than a piece and the token it ends in.
  size_t at = 0;
  do {
    size_t n = std::min<size_t>(text.size() - at, 64 * 1024);
    bool last = at + n == text.size();
    if (x.Parse(r.parser, text.data() + at, static_cast<int>(n), last) == XML_STATUS_ERROR) {
      *err = "line " + std::to_string(x.GetCurrentLineNumber(r.parser)) + ": " +
             (r.too_deep ? "elements nested more than " + std::to_string(kMostDepth) + " deep"
                         : std::string(x.ErrorString(x.GetErrorCode(r.parser))));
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
