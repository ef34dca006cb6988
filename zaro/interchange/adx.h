// ADIF 3 XML (.adx): <ADX><HEADER>..</HEADER><RECORDS><RECORD>..</RECORD>
// </RECORDS></ADX>, UTF-8, application fields as
// <APP PROGRAMID=".." FIELDNAME=".." TYPE="..">.
#pragma once
#include <string>
#include <string_view>

#include "zaro/interchange/adif_record.h"
#include "zaro/interchange/export_text.h"

namespace zaro {

// Reads a whole .adx text with expat. Element names in any letter case; an
// application field comes back as APP_PROGRAMID_FIELDNAME; USERDEF fields
// keep their own names. False (with *err naming the line) for a text that is
// not well-formed XML (invalid UTF-8, unbalanced elements) or not ADX.
bool adx_read(std::string_view text, AdifFile* file, std::string* err);

std::string adx_header(const std::string& created_utc);
// The records: every field, as <NAME>TEXT</NAME> (zaro's own X as
// <APP PROGRAMID="ZARO" FIELDNAME="X" TYPE="S">TEXT</APP>), between
// <RECORD> and </RECORD> and CR LF.
class AdxRecordOut final : public AdifSink {
 public:
  explicit AdxRecordOut(TextOut* out) : out_(out) {}
  bool wants_adx_only() const override { return true; }
  void begin_record() { out_->put("<RECORD>"); }
  void field(std::string_view name, std::string_view value, bool adx_only) override;
  void own(std::string_view name, std::string_view value, bool adx_only) override;
  void end_record() { out_->put("</RECORD>\r\n"); }

 private:
  TextOut* out_;
};
std::string adx_footer();

}  // namespace zaro
