// Any bytes read as .adi by zaro's reader and by a plain one here, which
// reads every tag from its "<" to the first ">" byte by byte, folds each
// name into capitals and looks it up by adif_slot: both give the same
// records (every slot's value, position and first byte), the same count,
// LoTW mark and notes, and the same answer for a text with no ADIF in it.
// The reader takes its quicker ways only where 64 or 128 bytes follow a
// "<", so the input is read twice: as it is, and followed by a run of
// blanks that puts every tag of it on those ways.
#include <string>
#include <vector>

#include "common/cp932.h"
#include "common/cp932_check.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/plain16_check.h"
#include "zaro/interchange/adif.h"

namespace {

using zaro::AdifFields;
using zaro::AdifFile;

std::string dump(const AdifFields& r) {
  std::string d = std::to_string(r.position) + "@" + std::to_string(r.offset);
  for (int s = 0; s < zaro::kAdifSlotCount; ++s) {
    if (const std::string_view* v = r.find(s)) d.append("|").append(std::to_string(s)).append("=").append(*v);
  }
  return d;
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

std::string upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = upper(c);
  return u;
}

// Bytes of the first n UTF-8 characters from at; npos where the text is not
// UTF-8 or ends first.
size_t utf8_bytes(std::string_view s, size_t at, size_t n) {
  size_t i = at;
  for (size_t k = 0; k < n; ++k) {
    if (i >= s.size()) return std::string_view::npos;
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) return std::string_view::npos;
    for (size_t j = 1; j < len; ++j) {
      if ((static_cast<unsigned char>(s[i + j]) & 0xC0) != 0x80) return std::string_view::npos;
    }
    i += len;
  }
  return i - at;
}

bool valid_utf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    size_t n = utf8_bytes(s, i, 1);
    if (n == std::string_view::npos) return false;
    i += n;
  }
  return true;
}

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool tag_follows(std::string_view s, size_t at) {
  while (at < s.size() && blank(s[at])) ++at;
  return at >= s.size() || s[at] == '<';
}

std::string as_utf8(std::string_view v) {
  if (valid_utf8(v)) return std::string(v);
  if (cp932_well_formed(v.data(), v.size())) return cp932_to_utf8(v);
  std::string out;
  for (unsigned char c : v) out += c < 0x80 && c != 0 ? static_cast<char>(c) : '?';
  return out;
}

bool plain_read(std::string_view s, AdifFile* file, std::string* err, std::vector<std::string>* records) {
  *file = AdifFile();
  size_t at = s.substr(0, 3) == zaro::kUtf8Bom ? 3 : 0;
  bool in_header = false;
  size_t first = at;
  while (first < s.size() && blank(s[first])) ++first;
  if (first < s.size() && s[first] != '<' && upper(s.substr(at)).find("<EOH>") != std::string::npos) in_header = true;
  AdifFields current;
  current.offset = static_cast<long>(at);
  size_t fields = 0;
  bool lotw = false;
  bool any_tag = false;
  long position = 0;
  while (at < s.size()) {
    size_t lt = s.find('<', at);
    if (lt == std::string_view::npos) break;
    size_t gt = s.find('>', lt + 1);
    if (gt == std::string_view::npos) {
      file->notes.push_back("byte " + std::to_string(lt) + ": a tag without its \">\" at the end of the file");
      break;
    }
    std::string_view tag = s.substr(lt + 1, gt - lt - 1);
    size_t c1 = tag.find(':');
    std::string name = upper(tag.substr(0, c1));
    if (name.empty() || name.find_first_of(std::string_view("< \n\r\0", 5)) != std::string::npos) {
      at = lt + 1;
      continue;
    }
    if (c1 == std::string_view::npos) {
      at = gt + 1;
      any_tag = true;
      if (name == "EOH" || name == "EOR") {
        // An <EOR> in the header ends no record: what came before it is
        // passed over, a LoTW field too.
        if (name == "EOH" || !in_header) file->lotw = file->lotw || lotw;
        if (name == "EOR" && !in_header) {
          current.position = ++position;
          ++file->records;
          records->push_back(dump(current));
        }
        if (name == "EOH") in_header = false;
        current.have = 0;
        fields = 0;
        lotw = false;
        file->owned.clear();
      }
      current.offset = static_cast<long>(at);
      continue;
    }
    std::string_view len_text = tag.substr(c1 + 1);
    len_text = len_text.substr(0, len_text.find(':'));
    bool len_ok = !len_text.empty() && len_text.size() <= 9 &&
                  len_text.find_first_not_of("0123456789") == std::string_view::npos;
    if (!len_ok) {
      file->notes.push_back("byte " + std::to_string(lt) + ": field " + name + " has no length it can be read by");
      at = gt + 1;
      continue;
    }
    size_t len = std::stoul(std::string(len_text));
    any_tag = true;
    size_t from = gt + 1;
    if (from + len > s.size()) {
      file->notes.push_back("byte " + std::to_string(lt) + ": field " + name + " says " + std::to_string(len) +
                            " bytes, past the end of the file");
      break;
    }
    size_t take = len;
    std::string_view bytes = s.substr(from, len);
    bool plain = true;
    for (unsigned char c : bytes) plain = plain && c != 0 && c < 0x80;
    std::string_view v = bytes;
    if (!plain) {
      size_t chars = utf8_bytes(s, from, len);
      if (chars != std::string_view::npos && chars != len &&
          (!valid_utf8(bytes) || (tag_follows(s, from + chars) && !tag_follows(s, from + len)))) {
        take = chars;
      }
      v = s.substr(from, take);
      if (v.find('\0') != std::string_view::npos) {
        file->notes.push_back("byte " + std::to_string(lt) + ": field " + name + " holds a zero byte; taken up to it");
        v = v.substr(0, v.find('\0'));
      }
      int slot = zaro::adif_slot(name);
      if (slot >= 0 && !current.find(slot) && !valid_utf8(v)) {
        file->owned.push_back(as_utf8(v));
        v = file->owned.back();
      }
    }
    current.set(zaro::adif_slot(name), v);
    ++fields;
    lotw = lotw || zaro::adif_lotw_name(name);
    at = from + take;
  }
  if (fields > 0 && !in_header) {
    file->notes.push_back("byte " + std::to_string(current.offset) + ": a record without <EOR> at the end; left out");
  }
  if (!any_tag) *err = "no ADIF fields in the file";
  return any_tag;
}

void same_reading(std::string_view text) {
  AdifFile quick_file, plain_file;
  std::string quick_err, plain_err;
  std::vector<std::string> quick, plain;
  bool quick_read = zaro::adi_read(text, &quick_file, &quick_err, [&](const AdifFields& r) {
    fuzz::plain16_holds(r, text);
    quick.push_back(dump(r));
  });
  bool plain_read_ok = plain_read(text, &plain_file, &plain_err, &plain);
  fuzz::require(quick_read == plain_read_ok && quick_err == plain_err, "the same answer");
  fuzz::require(quick == plain, "the same records");
  fuzz::require(quick_file.records == plain_file.records && quick_file.lotw == plain_file.lotw &&
                    quick_file.notes == plain_file.notes,
                "the same count, LoTW mark and notes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setup();
  const std::string text(reinterpret_cast<const char*>(data), size);
  same_reading(text);
  same_reading(text + std::string(128, ' '));
  return 0;
}
