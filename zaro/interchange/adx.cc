#include "zaro/interchange/adx.h"

#include <expat.h>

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

std::string upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return s;
}

// Where the parser is: which element holds the text being gathered.
struct Reader {
  XML_Parser parser;
  AdifFile* file;
  int depth = 0;
  bool seen_adx = false;
  bool in_header = false, in_record = false;
  std::string field_name;  // the field whose text is being gathered
  int field_depth = -1;
  std::string text;
  AdifRecord record;
  long position = 0;
};

const char* attr(const XML_Char** atts, const char* name) {
  for (int i = 0; atts[i]; i += 2) {
    if (upper(atts[i]) == name) return atts[i + 1];
  }
  return nullptr;
}

void XMLCALL on_start(void* data, const XML_Char* el, const XML_Char** atts) {
  Reader* r = static_cast<Reader*>(data);
  std::string name = upper(el);
  ++r->depth;
  if (r->depth == 1) {
    r->seen_adx = name == "ADX";
    return;
  }
  if (r->field_depth >= 0) return;  // an element inside a field's text: passed over
  if (r->depth == 2 && name == "HEADER") {
    r->in_header = true;
  } else if (r->depth == 3 && name == "RECORD" && !r->in_header) {
    r->in_record = true;
    r->record = AdifRecord();
    r->record.offset = static_cast<long>(expat().GetCurrentByteIndex(r->parser));
  } else if ((r->in_header && r->depth == 3) || (r->in_record && r->depth == 4)) {
    if (name == "APP") {
      const char* prog = attr(atts, "PROGRAMID");
      const char* fname = attr(atts, "FIELDNAME");
      name = "APP_" + upper(prog ? prog : "") + "_" + upper(fname ? fname : "");
    } else if (name == "USERDEF") {
      const char* fname = attr(atts, "FIELDNAME");
      if (r->in_record && fname) name = upper(fname);
    }
    r->field_name = name;
    r->field_depth = r->depth;
    r->text.clear();
  }
}

void XMLCALL on_end(void* data, const XML_Char* el) {
  Reader* r = static_cast<Reader*>(data);
  if (r->field_depth == r->depth) {
    AdifField f{r->field_name, r->text, false};
    (r->in_record ? r->record.fields : r->file->header).push_back(std::move(f));
    r->field_depth = -1;
  } else if (r->field_depth < 0 && r->in_record && r->depth == 3) {
    r->record.position = ++r->position;
    r->file->records.push_back(std::move(r->record));
    r->record = AdifRecord();
    r->in_record = false;
  } else if (r->field_depth < 0 && r->in_header && r->depth == 2) {
    r->in_header = false;
  }
  --r->depth;
}

void XMLCALL on_text(void* data, const XML_Char* s, int len) {
  Reader* r = static_cast<Reader*>(data);
  if (r->field_depth >= 0) r->text.append(s, static_cast<size_t>(len));
}

}  // namespace

bool adx_read(std::string_view text, AdifFile* file, std::string* err) {
  *file = AdifFile();
  Reader r;
  r.file = file;
  Expat& x = expat();
  if (!x.load(err)) return false;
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
