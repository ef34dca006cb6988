// ADIF 3 XML (.adx): <ADX><HEADER>..</HEADER><RECORDS><RECORD>..</RECORD>
// </RECORDS></ADX>, UTF-8, application fields as
// <APP PROGRAMID=".." FIELDNAME=".." TYPE="..">.
#pragma once
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "zaro/interchange/adif_record.h"
#include "zaro/interchange/export_text.h"

namespace zaro {

// Reads a whole .adx text with expat. Element names in any letter case; an
// application field comes back as APP_PROGRAMID_FIELDNAME; USERDEF fields
// keep their own names. False (with *err naming the line) for a text that is
// not well-formed XML (invalid UTF-8, unbalanced elements) or not ADX. Each
// record goes to `each` as it is read (its values live until `each`
// returns); where reading starts over, the records come again from the one
// of position 1, and what went before is void; after a false, what went
// there is not to be used.
bool adx_read(std::string_view text, AdifFile* file, std::string* err,
              const std::function<void(const AdifFields&)>& each);

// adx_read's reader itself, expat loaded or not.
bool adx_read_expat(std::string_view text, AdifFile* file, std::string* err,
                    const std::function<void(const AdifFields&)>& each);

// False (with *err) where no .adx can be read: expat cannot be loaded.
bool adx_reader_loads(std::string* err);

std::string adx_header(const std::string& created_utc);
// The text as XML character data: & < > " as entities, CR LF and tab as
// character references, the other control characters (which XML 1.0 cannot
// hold) as "?".
void adx_escape(std::string_view v, TextOut* out);

// The records: every field, as <NAME>TEXT</NAME> (zaro's own X as
// <APP PROGRAMID="ZARO" FIELDNAME="X" TYPE="S">TEXT</APP>), between
// <RECORD> and </RECORD> and CR LF.
class AdxRecordOut {
 public:
  static constexpr bool kWantsAdxOnly = true;
  explicit AdxRecordOut(TextOut* out) : out_(out) {}
  void begin_record() { out_->put("<RECORD>"); }
  [[gnu::always_inline]] void field(std::string_view name, std::string_view value, bool) {
    char* p = out_->room(2 * name.size() + 5);
    *p++ = '<';
    copy_bytes(p, name.data(), name.size());
    p += name.size();
    *p++ = '>';
    out_->commit(p);
    text(value);
    p = out_->room(name.size() + 3);
    *p++ = '<';
    *p++ = '/';
    copy_bytes(p, name.data(), name.size());
    p += name.size();
    *p++ = '>';
    out_->commit(p);
  }
  [[gnu::always_inline]] void own(std::string_view name, std::string_view value, bool) {
    static constexpr std::string_view kOpen = "<APP PROGRAMID=\"ZARO\" FIELDNAME=\"", kType = "\" TYPE=\"S\">",
                                      kClose = "</APP>";
    char* p = out_->room(kOpen.size() + name.size() + kType.size());
    copy_bytes(p, kOpen.data(), kOpen.size());
    p += kOpen.size();
    copy_bytes(p, name.data(), name.size());
    p += name.size();
    copy_bytes(p, kType.data(), kType.size());
    p += kType.size();
    out_->commit(p);
    text(value);
    out_->put(kClose);
  }
  void end_record() { out_->put("</RECORD>\r\n"); }

 private:
  // The value as XML character data: a value with nothing to escape (the
  // most) goes as it is.
  void text(std::string_view v) {
    for (unsigned char c : v) {
      if (c < 0x20 || c == '&' || c == '<' || c == '>' || c == '"') {
        adx_escape(v, out_);
        return;
      }
    }
    out_->put(v);
  }
  TextOut* out_;
};
std::string adx_footer();

}  // namespace zaro
