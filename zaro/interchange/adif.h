// ADIF 3 tagged text (.adi): <NAME:LEN[:TYPE]>DATA fields, <EOR> after each
// record, an optional header ended by <EOH>.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "zaro/interchange/adif_record.h"

namespace zaro {

// Reads a whole .adi text as other programs write it: a header or none, a
// UTF-8 byte-order mark, text and comments between fields, names in any
// letter case, lengths that count bytes or UTF-8 characters. Values are
// taken as UTF-8; bytes that are not are read as CP932 when they are that,
// else each becomes "?". Damage is passed over and said in file->notes; a
// record not ended by <EOR> is left out. Each record goes to `each` as it is
// read (its values live until `each` returns). False (with *err) only when
// the text holds no ADIF at all.
bool adi_read(std::string_view text, AdifFile* file, std::string* err,
              const std::function<void(const AdifFields&)>& each);

// The header of zaro's files, and one record: every field that is not
// adx_only and whose value is ASCII.
std::string adi_header(const std::string& created_utc);
void adi_append_record(const AdifRecord& r, std::string* out);

}  // namespace zaro
