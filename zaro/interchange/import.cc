// An import in three steps, in this order and nowhere else:
//   1. read: the text's records become contacts (adif_to_contact,
//      ja_csv_to_contact), one at a time as the reader hands them over;
//   2. match: each contact, as it comes, against the log's records and the
//      contacts the file added before it (Matching::take); what matches
//      nothing is kept to be added; after the last, each confirmation goes to
//      the record it matches (Matching::confirm, on a second reading, only
//      when the file holds a confirmation that matched);
//   3. apply: the confirmed marks rewritten, the new records appended in one
//      block with its syncs (apply).
// Nothing is written before the text has been read to its end: a text that
// cannot be read leaves the log as it was.
#include "zaro/interchange/import.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "common/ascii_fold.h"
#include "common/band.h"
#include "zaro/interchange/adif.h"
#include "zaro/interchange/adx.h"
#include "zaro/interchange/contact_map.h"
#include "zaro/interchange/ja_csv.h"
#include "zaro/interchange/log_records.h"

namespace zaro {
namespace {

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(ascii_upper(static_cast<unsigned char>(c)));
  return s;
}

bool iends(const std::string& s, const char* ext) {
  std::string e = ext;
  return s.size() >= e.size() && upper(s.substr(s.size() - e.size())) == upper(e);
}

// What matching compares of one contact.
struct Key {
  const Band* band = nullptr;
  // The mode: its group, or for a mode the table does not know its letters
  // in capitals (zero past the end); kUnknown and zero when none is written.
  ModeGroup group = ModeGroup::kUnknown;
  uint64_t letters[2] = {0, 0};
  bool timed = false;
  long long utc = 0;
};

// The band and mode of a Frq&Mode text.
void band_and_mode(std::string_view frq, Key* k) {
  FrqMode fm = parse_frq_mode(frq);
  k->band = fm.band;
  k->group = mode_group(fm.mode);
  k->letters[0] = k->letters[1] = 0;
  if (k->group == ModeGroup::kUnknown && !fm.mode.empty()) {
    unsigned char b[16] = {};
    for (size_t i = 0; i < fm.mode.size() && i < sizeof b; ++i) b[i] = ascii_upper(static_cast<unsigned char>(fm.mode[i]));
    std::memcpy(k->letters, b, sizeof b);
  }
}

bool no_mode(const Key& k) { return k.group == ModeGroup::kUnknown && k.letters[0] == 0; }

// Contacts of the same mode: where either names none, or both are of one
// group, or the table knows neither and they are the same letters.
bool same_mode(const Key& a, const Key& b) {
  if (no_mode(a) || no_mode(b)) return true;
  return a.group == b.group && a.letters[0] == b.letters[0] && a.letters[1] == b.letters[1];
}

// A record's key as its texts give it: Frq&Mode (or the band and mode
// already read from it), and its start from Date and Time in the station's
// zone.
Key key_of_texts(const RecordImage& t, const StationZone& zone, const Key* band_mode) {
  Key k;
  if (band_mode) {
    k = *band_mode;
  } else {
    band_and_mode(t[kFieldFrq], &k);
  }
  CivilTime local;
  k.timed = parse_log_date(t[kFieldDate], &local) && parse_log_time(t[kFieldTime], &local) &&
            zone.local_to_utc(local, &k.utc);
  return k;
}

// A call sign as matching compares it: its twelve bytes at most, in capitals.
struct Call {
  uint64_t low = 0;   // bytes 0-7, zero past the end
  uint32_t high = 0;  // bytes 8-11
};
Call fold_call(std::string_view call) {
  unsigned char b[12] = {};
  for (size_t i = 0; i < call.size() && i < sizeof b; ++i) b[i] = ascii_upper(static_cast<unsigned char>(call[i]));
  Call c;
  std::memcpy(&c.low, b, 8);
  std::memcpy(&c.high, b + 8, 4);
  return c;
}

uint64_t mix(uint64_t h, uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2);
  return h * 0xC2B2AE3D27D4EB4FULL;
}

// Matching by time looks at the contacts of a call sign in the half hours
// around a start: the key of a call sign's half hour.
uint64_t half_hour_key(const Call& c, long long utc) {
  const long long half_hour = (utc >= 0 ? utc : utc - kMatchSeconds + 1) / kMatchSeconds;
  return mix(mix(c.low, c.high), static_cast<uint64_t>(half_hour));
}

// Every text but Qsl, as zaro's own records are found again.
uint64_t texts_key(const RecordImage& t) {
  uint64_t h = 0xCBF29CE484222325ULL;
  for (int f = 0; f < kFieldCount; ++f) {
    if (f == kFieldQsl) continue;
    for (unsigned char b : t[f]) h = (h ^ b) * 0x100000001B3ULL;
    h = (h ^ 0x100) * 0x100000001B3ULL;  // where a text ends
  }
  return h;
}

// Contact numbers by a key, in chains of one table: no room asked for per
// contact. Keys of several things may meet in a chain; the caller compares
// what it looks for.
class Chains {
 public:
  explicit Chains(size_t most) {
    size_t n = 16;
    while (n < most * 2) n *= 2;
    head_.assign(n, -1);
  }
  void add(uint64_t key, int32_t i) {
    const size_t h = static_cast<size_t>(key >> 32 ^ key) & (head_.size() - 1);
    entries_.push_back({key, head_[h]});
    head_[h] = static_cast<int32_t>(entries_.size() - 1);
    numbers_.push_back(i);
  }
  template <class F>
  void each(uint64_t key, F f) const {
    for (int32_t e = head_[static_cast<size_t>(key >> 32 ^ key) & (head_.size() - 1)]; e >= 0;
         e = entries_[static_cast<size_t>(e)].next) {
      if (entries_[static_cast<size_t>(e)].key == key) f(static_cast<size_t>(numbers_[static_cast<size_t>(e)]));
    }
  }

 private:
  struct Entry {
    uint64_t key;
    int32_t next;
  };
  std::vector<int32_t> head_;
  std::vector<Entry> entries_;
  std::vector<int32_t> numbers_;
};

// "record 3 (byte 120)", "line 3"
std::string where(long position, long offset) {
  if (offset < 0) return "line " + std::to_string(position);
  return "record " + std::to_string(position) + " (byte " + std::to_string(offset) + ")";
}

// The Qsl a record is added with: its received mark set as a later file
// would set it.
std::string added_qsl(const ImportedContact& c) {
  std::string q(c.texts[kFieldQsl]);
  if (c.confirm && q.size() >= 2 && q[1] == '-') q[1] = c.confirm;
  return q;
}

std::string who(const ImportedContact& c) {
  return std::string(c.texts[kFieldCall]) + " " + std::string(c.texts[kFieldDate]) + " " +
         std::string(c.texts[kFieldTime]);
}

// The lines of the report, kept up to a number an operator can read; the
// rest are counted.
class Lines {
 public:
  void add(std::string l) {
    if (lines_.size() < kImportLinesKept) {
      lines_.push_back(std::move(l));
    } else {
      ++left_out_;
    }
  }
  std::vector<std::string> lines_;
  long left_out_ = 0;
};

// The log's records and the file's contacts added to them, matched.
class Matching {
 public:
  // The log's records, which only confirmations change (after the last
  // contact was taken).
  Matching(std::vector<RecordImage>& old, const StationZone& zone)
      : zone_(zone), by_start_(static_cast<size_t>(kMaxRecords) + 1), by_texts_(0) {
    contacts_.reserve(old.size());
    for (RecordImage& t : old) add(&t);
    old_count_ = contacts_.size();
  }

  // One contact of the file, in the text's order: true when it matched a
  // contact; false when it is new, and then kept in *added (while the log
  // has room: else counted in *not_fitted).
  bool take(ImportedContact& c, std::vector<ImportedContact>* added, long* not_fitted, long* own) {
    *own = -1;
    // Its band and mode, as match() reads them, kept for add().
    Key k;
    bool have_k = false;
    if (c.from_zaro) {
      long m = own_match(c);
      if (m >= 0) {
        claimed_[static_cast<size_t>(m)] = true;
        *own = m;
        return true;
      }
    } else {
      have_k = true;
      if (match(c, &k) >= 0) return true;
    }
    if (static_cast<long>(contacts_.size()) >= kMaxRecords) {
      ++*not_fitted;
      return false;
    }
    // The contact of a record that matched nothing is not looked at again:
    // its texts, with the Qsl it is added with, go to the log.
    if (c.confirm) c.texts.set(kFieldQsl, added_qsl(c));
    added->push_back(std::move(c));
    add(&added->back().texts, have_k ? &k : nullptr);
    claimed_.back() = added->back().from_zaro;
    return false;
  }

  // The record a confirmation that matched goes to: the one zaro's own
  // record stood for (own), else the best match among every contact.
  long confirm_target(const ImportedContact& c, long own) const {
    Key k;
    return c.from_zaro ? own : match(c, &k);
  }
  RecordImage& texts(long i) { return *contacts_[static_cast<size_t>(i)].texts; }
  int16_t record(long i) const { return static_cast<int16_t>(i); }
  void mark_changed(long i) { contacts_[static_cast<size_t>(i)].changed = true; }
  bool changed(size_t i) const { return contacts_[i].changed; }
  size_t old_count() const { return old_count_; }

 private:
  struct Contact {
    RecordImage* texts;
    Key key;
    Call call;
    bool changed = false;
  };

  // band_mode: the band and mode of its Frq&Mode when match() has read them.
  void add(RecordImage* t, const Key* band_mode = nullptr) {
    const int32_t i = static_cast<int32_t>(contacts_.size());
    contacts_.push_back({t, key_of_texts(*t, zone_, band_mode), fold_call((*t)[kFieldCall])});
    claimed_.push_back(false);
    const Contact& n = contacts_.back();
    if (n.key.timed) by_start_.add(half_hour_key(n.call, n.key.utc), i);
    if (own_made_) by_texts_.add(texts_key(*t), i);
  }

  static bool same_but_qsl(const RecordImage& a, const RecordImage& b) {
    for (int f = 0; f < kFieldCount; ++f) {
      if (f != kFieldQsl && a[f] != b[f]) return false;
    }
    return true;
  }

  // A record of zaro's own: an unclaimed contact with the very same texts
  // (its Qsl aside), the one with the Qsl it is added with first (the one it
  // became, read again), then the first.
  long own_match(const ImportedContact& c) {
    if (!own_made_) {
      by_texts_ = Chains(static_cast<size_t>(kMaxRecords) + 1);
      for (size_t i = 0; i < contacts_.size(); ++i) by_texts_.add(texts_key(*contacts_[i].texts), static_cast<int32_t>(i));
      own_made_ = true;
    }
    long best = -1;
    bool best_qsl = false;
    const std::string q = added_qsl(c);
    by_texts_.each(texts_key(c.texts), [&](size_t i) {
      if (claimed_[i] || !same_but_qsl(c.texts, *contacts_[i].texts)) return;
      const bool qsl = (*contacts_[i].texts)[kFieldQsl] == q;
      if (best < 0 || (qsl && !best_qsl) || (qsl == best_qsl && i < static_cast<size_t>(best))) {
        best = static_cast<long>(i);
        best_qsl = qsl;
      }
    });
    return best;
  }

  // Another logger's record: a contact of the same call sign, band and
  // mode within the half hour; the one with the very same texts first (the
  // one this record became, read again: its Qsl too, as it was added), then
  // the nearest in time, then the first.
  // *k: its band and mode.
  long match(const ImportedContact& c, Key* key) const {
    Key& k = *key;
    band_and_mode(c.texts[kFieldFrq], &k);
    const Call call = fold_call(c.texts[kFieldCall]);
    const std::string q = added_qsl(c);
    long best = -1;
    long long best_gap = 0;
    int best_same = 0;
    const long long half_hour = (c.utc >= 0 ? c.utc : c.utc - kMatchSeconds + 1) / kMatchSeconds;
    for (long long h = half_hour - 1; h <= half_hour + 1; ++h) {
      by_start_.each(half_hour_key(call, h * kMatchSeconds), [&](size_t i) {
        const Contact& o = contacts_[i];
        if (o.call.low != call.low || o.call.high != call.high || o.key.band != k.band || !same_mode(o.key, k)) {
          return;
        }
        const long long gap = o.key.utc > c.utc ? o.key.utc - c.utc : c.utc - o.key.utc;
        if (gap > kMatchSeconds) return;
        int same = same_but_qsl(c.texts, *o.texts) ? 2 : 0;
        if (same && (*o.texts)[kFieldQsl] != q) same = 1;
        if (best < 0 || same > best_same ||
            (same == best_same && (gap < best_gap || (gap == best_gap && i < static_cast<size_t>(best))))) {
          best = static_cast<long>(i);
          best_gap = gap;
          best_same = same;
        }
      });
    }
    return best;
  }

  const StationZone& zone_;
  std::vector<Contact> contacts_;
  std::vector<bool> claimed_;  // a record of zaro's own stands for it
  size_t old_count_ = 0;
  Chains by_start_;        // by call sign and half hour
  bool own_made_ = false;  // by_texts_ made (on the first of zaro's own records)
  Chains by_texts_;
};

// The text read once, each contact handed to `each` (position, byte offset
// or -1 for a CSV line, the contact) as it is made; refusals, the reader's
// notes and the count of records go to r. False (r->error said) for a text
// that cannot be read. lotw: read as a LoTW report.
template <class Each>
bool read_contacts(std::string_view text, Format format, const StationZone& zone, bool lotw, ImportResult* r,
                   Lines* refused, AdifFile* file, Each each) {
  ImportedContact c;
  std::string why;
  if (format == Format::kAdi || format == Format::kAdx) {
    auto one = [&](const AdifFields& rec) {
      c = ImportedContact();
      if (!adif_to_contact(rec, lotw, zone, &c, &why)) {
        ++r->refused;
        refused->add(where(rec.position, rec.offset) + ": refused: " + why);
        return;
      }
      each(rec.position, rec.offset, c);
    };
    return format == Format::kAdi ? adi_read(text, file, &r->error, one) : adx_read(text, file, &r->error, one);
  }
  if (format == Format::kCsv) {
    r->records = ja_csv_split(text, [&](const CsvRow& row) {
      c = ImportedContact();
      if (!ja_csv_to_contact(row, zone, &c, &why)) {
        ++r->refused;
        refused->add(where(row.line, -1) + ": refused: " + why);
        return;
      }
      each(row.line, -1, c);
    });
    if (r->records == 0) {
      r->error = "no lines in the file";
      return false;
    }
    return true;
  }
  r->error = "not ADIF (.adi), ADX (.adx) or the Japanese logger's CSV (.csv)";
  return false;
}

// The log written: the confirmed marks of its own records, then the new
// records in one block, synced (or, with no new record, the marks synced).
void apply(LogStore& log, Matching& m, std::vector<ImportedContact>& added, ImportResult* r) {
  for (size_t i = 0; i < m.old_count(); ++i) {
    if (!m.changed(i)) continue;
    const long n = static_cast<long>(i);
    if (!log_records_set_qsl(log, m.record(n), std::string(m.texts(n)[kFieldQsl]), &r->error)) return;
  }
  if (!added.empty()) {
    log_records_append_all(
        log, static_cast<long>(added.size()),
        [&](long i) -> const RecordImage& { return added[static_cast<size_t>(i)].texts; }, &r->added, &r->error);
  } else if (r->confirmed) {
    log_records_sync(log, &r->error);
  }
}

}  // namespace

Format format_of_name(const std::string& name) {
  if (iends(name, ".adi")) return Format::kAdi;
  if (iends(name, ".adx")) return Format::kAdx;
  if (iends(name, ".csv")) return Format::kCsv;
  return Format::kUnknown;
}

Format format_of_text(std::string_view s, Format by_name) {
  size_t at = s.substr(0, kUtf8Bom.size()) == kUtf8Bom ? kUtf8Bom.size() : 0;
  while (at < s.size() && (s[at] == ' ' || s[at] == '\t' || s[at] == '\r' || s[at] == '\n')) ++at;
  // The content first: the extension may be missing or name another format.
  std::string head = upper(std::string(s.substr(at, 64 * 1024)));
  if (head.compare(0, 5, "<?XML") == 0 || head.compare(0, 4, "<ADX") == 0) return Format::kAdx;
  if (head.find("<EOR>") != std::string::npos || head.find("<EOH>") != std::string::npos ||
      head.find("<CALL:") != std::string::npos) {
    return Format::kAdi;
  }
  // A first line of three fields or more, and no ADIF tag anywhere near.
  std::string_view first(head);
  first = first.substr(0, first.find('\n'));
  size_t commas = 0;
  for (char c : first) commas += c == ',';
  if (commas >= 2) return Format::kCsv;
  if (by_name != Format::kUnknown) return by_name;
  if (!head.empty() && head[0] == '<') return Format::kAdi;
  return Format::kUnknown;
}

const char* format_name(Format f) {
  switch (f) {
    case Format::kAdi: return ".adi";
    case Format::kAdx: return ".adx";
    case Format::kCsv: return ".csv";
    case Format::kUnknown: break;
  }
  return "?";
}

ImportResult import_text(LogStore& log, std::string_view text, Format format, const StationZone& zone) {
  ImportResult r;
  if (text.size() > kMostImportBytes) {
    r.error = "the file is larger than " + std::to_string(kMostImportBytes >> 20) +
              " MB, more than a log of " + std::to_string(kMaxRecords) + " records takes";
    return r;
  }
  // The log as it stands; said to be unreadable only once the text was read.
  std::vector<RecordImage> old;
  std::string log_error;
  old.reserve(static_cast<size_t>(log.count));
  const bool log_ok =
      log_records_scan(log, [&](const LogTextViews& v) { old.emplace_back(v); }, &log_error);

  // 1 and 2: read, each contact matched as it comes. Whether the file is a
  // LoTW report is known at its end: a report is read again as one.
  bool lotw = false;
  for (;;) {
    ImportResult pass;
    Lines refused, notes;
    AdifFile file;
    Matching m(old, zone);
    // Room for every contact the log still takes, so that the contacts'
    // texts stay where matching points at them (pages not used take no
    // memory).
    std::vector<ImportedContact> added;
    added.reserve(static_cast<size_t>(kMaxRecords) - std::min<size_t>(old.size(), kMaxRecords));
    // For each contact, in order: whether it matched and confirms, and for
    // those of zaro's own the record they stood for.
    std::vector<bool> confirms;
    std::unordered_map<size_t, long> own_of;
    auto each = [&](long position, long offset, ImportedContact& c) {
      for (const std::string& n : c.notes) notes.add(where(position, offset) + ": " + who(c) + ": " + n);
      long own = -1;
      const bool matched = log_ok && m.take(c, &added, &pass.not_fitted, &own);
      const bool confirm = matched && c.confirm;
      if (matched && !confirm) ++pass.already;
      if (confirm && own >= 0) own_of[confirms.size()] = own;
      confirms.push_back(confirm);
    };
    if (!read_contacts(text, format, zone, lotw, &pass, &refused, &file, each)) {
      r.error = pass.error;
      return r;
    }
    if (file.lotw && !lotw) {
      lotw = true;
      continue;
    }
    r = std::move(pass);
    if (format != Format::kCsv) r.records = file.records;
    if (!log_ok) {
      r.error = log_error;
      return r;
    }
    r.ok = true;
    Lines lines;
    for (std::string& l : file.notes) lines.add(std::move(l));
    for (std::string& l : refused.lines_) lines.add(std::move(l));
    for (std::string& l : notes.lines_) lines.add(std::move(l));
    lines.left_out_ += file.notes_left_out + refused.left_out_ + notes.left_out_;

    // After the last contact: each confirmation that matched goes to the
    // record it matches among every contact, read again (only the few files
    // that hold one pay for the second reading).
    if (std::find(confirms.begin(), confirms.end(), true) != confirms.end()) {
      ImportResult again;
      Lines unused;
      AdifFile file_again;
      size_t k = 0;
      read_contacts(text, format, zone, lotw, &again, &unused, &file_again,
                    [&](long position, long offset, ImportedContact& c) {
                      const size_t i = k++;
                      if (i >= confirms.size() || !confirms[i]) return;
                      auto own = own_of.find(i);
                      const long best = m.confirm_target(c, own == own_of.end() ? -1 : own->second);
                      RecordImage* o = best >= 0 ? &m.texts(best) : nullptr;
                      if (o && (*o)[kFieldQsl].size() >= 2 && (*o)[kFieldQsl][1] == '-') {
                        o->set_byte(kFieldQsl, 1, c.confirm);
                        m.mark_changed(best);
                        ++r.confirmed;
                        lines.add(where(position, offset) + ": " + who(c) + ": confirms record " +
                                  std::to_string(m.record(best)) + " (" + std::string((*o)[kFieldDate]) + " " +
                                  std::string((*o)[kFieldTime]) + "), Qsl " + std::string((*o)[kFieldQsl]));
                      } else {
                        ++r.already;
                      }
                    });
    }
    r.lines = std::move(lines.lines_);
    r.lines_left_out = lines.left_out_;

    // 3: only now the log.
    apply(log, m, added, &r);
    return r;
  }
}

}  // namespace zaro
