// ADIF 3 tagged text (.adi): <NAME:LEN[:TYPE]>DATA fields, <EOR> after each
// record, an optional header ended by <EOH>.
#pragma once
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "zaro/interchange/adif_record.h"
#include "zaro/interchange/export_text.h"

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

// The header of zaro's files, and their records: of each record every field
// that is not adx_only and whose value is ASCII, as <NAME:LEN>VALUE and a
// blank, then <EOR> and CR LF.
std::string adi_header(const std::string& created_utc);
class AdiRecordOut {
 public:
  static constexpr bool kWantsAdxOnly = false;
  explicit AdiRecordOut(TextOut* out) : out_(out) {}
  [[gnu::always_inline]] void field(std::string_view name, std::string_view value, bool adx_only) {
    if (!adx_only) tag({}, name, value);
  }
  [[gnu::always_inline]] void own(std::string_view name, std::string_view value, bool adx_only) {
    if (!adx_only) tag("APP_ZARO_", name, value);
  }
  void end_record() { out_->put("<EOR>\r\n"); }

 private:
  [[gnu::always_inline]] void tag(std::string_view prefix, std::string_view name, std::string_view value) {
    char* p = out_->room(prefix.size() + name.size() + value.size() + 24);
    *p++ = '<';
    copy_bytes(p, prefix.data(), prefix.size());
    p += prefix.size();
    copy_bytes(p, name.data(), name.size());
    p += name.size();
    *p++ = ':';
    size_t n = value.size();
    if (n < 10) {
      *p++ = static_cast<char>('0' + n);
    } else if (n < 100) {
      *p++ = static_cast<char>('0' + n / 10);
      *p++ = static_cast<char>('0' + n % 10);
    } else {
      char b[20];
      int k = 0;
      for (; n; n /= 10) b[k++] = static_cast<char>('0' + n % 10);
      while (k) *p++ = b[--k];
    }
    *p++ = '>';
    copy_bytes(p, value.data(), value.size());
    p += value.size();
    *p++ = ' ';
    out_->commit(p);
  }
  TextOut* out_;
};

}  // namespace zaro
