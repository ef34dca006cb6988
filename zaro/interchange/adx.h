// ADIF 3 XML (.adx): <ADX><HEADER>..</HEADER><RECORDS><RECORD>..</RECORD>
// </RECORDS></ADX>, UTF-8, application fields as
// <APP PROGRAMID=".." FIELDNAME=".." TYPE="..">.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "zaro/interchange/adif_record.h"

namespace zaro {

// Reads a whole .adx text with expat. Element names in any letter case; an
// application field comes back as APP_PROGRAMID_FIELDNAME; USERDEF fields
// keep their own names. False (with *err naming the line) for a text that is
// not well-formed XML (invalid UTF-8, unbalanced elements) or not ADX. Each
// record goes to `each` as it is read (its values live until `each`
// returns); after a false, what went there is not to be used.
bool adx_read(std::string_view text, AdifFile* file, std::string* err,
              const std::function<void(const AdifFields&)>& each);

std::string adx_header(const std::string& created_utc);
// One record, every field (APP_ZARO_X as <APP PROGRAMID="ZARO" FIELDNAME="X">).
void adx_append_record(const AdifRecord& r, std::string* out);
std::string adx_footer();

}  // namespace zaro
