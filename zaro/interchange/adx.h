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
// returns); where reading starts over, the records come again from the one
// of position 1, and what went before is void; after a false, what went
// there is not to be used.
bool adx_read(std::string_view text, AdifFile* file, std::string* err,
              const std::function<void(const AdifFields&)>& each);

// The two readers adx_read is made of: its own, for the text as zaro and
// most programs write it (false, having read nothing that counts, where the
// text holds anything it does not read: see adx.cc), and expat.
bool adx_read_own(std::string_view text, AdifFile* file, const std::function<void(const AdifFields&)>& each);
bool adx_read_expat(std::string_view text, AdifFile* file, std::string* err,
                    const std::function<void(const AdifFields&)>& each);

std::string adx_header(const std::string& created_utc);
// One record, every field (APP_ZARO_X as <APP PROGRAMID="ZARO" FIELDNAME="X">).
void adx_append_record(const AdifRecord& r, std::string* out);
std::string adx_footer();

}  // namespace zaro
