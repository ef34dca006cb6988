#include "zaro/interchange/import.h"

#include <cstdio>
#include <unordered_map>

#include "common/band.h"
#include "zaro/interchange/adif.h"
#include "zaro/interchange/adx.h"
#include "zaro/interchange/contact_map.h"
#include "zaro/interchange/ja_csv.h"
#include "zaro/interchange/log_records.h"

namespace zaro {
namespace {

std::string upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return s;
}

bool iends(const std::string& s, const char* ext) {
  std::string e = ext;
  return s.size() >= e.size() && upper(s.substr(s.size() - e.size())) == upper(e);
}

// What matching compares of one contact.
struct Key {
  const Band* band = nullptr;
  ModeGroup group = ModeGroup::kUnknown;
  bool timed = false;
  long long utc = 0;
};

Key key_of(const LogTexts& t, const StationZone& zone) {
  Key k;
  FrqMode fm = parse_frq_mode(t[kFieldFrq]);
  k.band = fm.band;
  k.group = mode_group(fm.mode);
  CivilTime local;
  k.timed = parse_log_date(t[kFieldDate], &local) && parse_log_time(t[kFieldTime], &local) &&
            zone.local_to_utc(local, &k.utc);
  return k;
}

struct Contact {
  LogTexts texts;
  Key key;
  int16_t record;  // its record number once in the log
  bool changed = false;
};

// One contact of the file, ready to be matched.
struct Incoming {
  ImportedContact c;
  std::string where;  // "record 3 (byte 120)", "line 3"
};

bool lotw_report(const AdifFile& f) {
  auto has_lotw = [](const std::vector<AdifField>& fs) {
    for (const AdifField& x : fs) {
      if (x.name.compare(0, 9, "APP_LOTW_") == 0) return true;
    }
    return false;
  };
  if (has_lotw(f.header)) return true;
  for (const AdifRecord& r : f.records) {
    if (has_lotw(r.fields)) return true;
  }
  return false;
}

// The Qsl a record is added with: its received mark set as a later file
// would set it.
std::string added_qsl(const ImportedContact& c) {
  std::string q = c.texts[kFieldQsl];
  if (c.confirm && q.size() >= 2 && q[1] == '-') q[1] = c.confirm;
  return q;
}

std::string who(const ImportedContact& c) { return c.texts[kFieldCall] + " " + c.texts[kFieldDate] + " " + c.texts[kFieldTime]; }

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
  std::string head = upper(std::string(s.substr(at, 4096)));
  if (head.compare(0, 5, "<?XML") == 0 || head.compare(0, 4, "<ADX") == 0) return Format::kAdx;
  if (head.find("<EOR>") != std::string::npos || head.find("<EOH>") != std::string::npos ||
      head.find("<CALL:") != std::string::npos) {
    return Format::kAdi;
  }
  if (by_name != Format::kUnknown) return by_name;
  size_t lf = head.find('\n');
  std::string first = head.substr(0, lf);
  size_t commas = 0;
  for (char c : first) commas += c == ',';
  if (commas >= 2) return Format::kCsv;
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
  // The whole text first.
  std::vector<Incoming> in;
  if (format == Format::kAdi || format == Format::kAdx) {
    AdifFile file;
    bool ok = format == Format::kAdi ? adi_read(text, &file, &r.error) : adx_read(text, &file, &r.error);
    if (!ok) return r;
    for (const std::string& n : file.notes) r.lines.push_back(n);
    bool lotw = lotw_report(file);
    r.records = static_cast<long>(file.records.size());
    for (const AdifRecord& rec : file.records) {
      Incoming x;
      x.where = "record " + std::to_string(rec.position) + " (byte " + std::to_string(rec.offset) + ")";
      std::string why;
      if (!adif_to_contact(rec, lotw, zone, &x.c, &why)) {
        ++r.refused;
        r.lines.push_back(x.where + ": refused: " + why);
        continue;
      }
      in.push_back(std::move(x));
    }
  } else if (format == Format::kCsv) {
    std::vector<CsvRow> rows = ja_csv_split(text);
    r.records = static_cast<long>(rows.size());
    for (const CsvRow& row : rows) {
      Incoming x;
      x.where = "line " + std::to_string(row.line);
      std::string why;
      if (!ja_csv_to_contact(row, zone, &x.c, &why)) {
        ++r.refused;
        r.lines.push_back(x.where + ": refused: " + why);
        continue;
      }
      in.push_back(std::move(x));
    }
    if (rows.empty()) {
      r.error = "no lines in the file";
      return r;
    }
  } else {
    r.error = "not ADIF (.adi), ADX (.adx) or the Japanese logger's CSV (.csv)";
    return r;
  }
  r.read = true;

  std::vector<LogTexts> old;
  if (!log_records_read(log, &old, &r.error)) {
    r.read = false;
    return r;
  }
  std::vector<Contact> contacts;
  contacts.reserve(old.size() + in.size());
  std::unordered_multimap<std::string, size_t> by_call;
  for (size_t i = 0; i < old.size(); ++i) {
    Contact c;
    c.key = key_of(old[i], zone);
    c.texts = std::move(old[i]);
    c.record = static_cast<int16_t>(i);
    by_call.emplace(upper(c.texts[kFieldCall]), i);
    contacts.push_back(std::move(c));
  }
  const size_t old_count = contacts.size();

  // First every record that matches no contact is added; then each
  // confirmation goes to the contact its record matches, so that the same
  // file read again finds the same contacts and changes nothing.
  //
  // zaro's own record (all twelve texts its own) is a contact with the same
  // texts, Qsl aside (that is what a later file may confirm); each contact
  // stands for one such record of the file at most, so that a log that holds
  // one contact twice comes back with both. Any other record is found by
  // call sign, band, mode group and time, among the records added from the
  // file too.
  std::vector<bool> claimed(contacts.size() + in.size(), false);
  auto own_match = [&](const ImportedContact& c) {
    long best = -1;
    bool best_qsl = false;
    auto range = by_call.equal_range(upper(c.texts[kFieldCall]));
    for (auto it = range.first; it != range.second; ++it) {
      if (claimed[it->second]) continue;
      const Contact& o = contacts[it->second];
      bool same = true;
      for (int f = 0; f < kFieldCount && same; ++f) {
        if (f != kFieldQsl && c.texts[f] != o.texts[f]) same = false;
      }
      if (!same) continue;
      // The copy with the Qsl the record is added with first (the one it
      // became, read again), then the first.
      bool qsl = o.texts[kFieldQsl] == added_qsl(c);
      if (best < 0 || (qsl && !best_qsl) || (qsl == best_qsl && it->second < static_cast<size_t>(best))) {
        best = static_cast<long>(it->second);
        best_qsl = qsl;
      }
    }
    return best;
  };
  auto match = [&](const ImportedContact& c, const Key& k) {
    long best = -1;
    long long best_gap = 0;
    int best_same = 0;
    auto range = by_call.equal_range(upper(c.texts[kFieldCall]));
    for (auto it = range.first; it != range.second; ++it) {
      const Contact& o = contacts[it->second];
      if (!o.key.timed || o.key.band != k.band) continue;
      if (o.key.group != ModeGroup::kUnknown && k.group != ModeGroup::kUnknown && o.key.group != k.group) continue;
      long long gap = o.key.utc > k.utc ? o.key.utc - k.utc : k.utc - o.key.utc;
      if (gap > kMatchSeconds) continue;
      // The contact with the very same texts first (the one this record
      // became, read again: its Qsl too, as it was added), then the nearest
      // in time, then the first.
      int same = 2;
      for (int f = 0; f < kFieldCount && same; ++f) {
        if (f != kFieldQsl && c.texts[f] != o.texts[f]) same = 0;
      }
      if (same && o.texts[kFieldQsl] != added_qsl(c)) same = 1;
      if (best < 0 || same > best_same ||
          (same == best_same && (gap < best_gap || (gap == best_gap && it->second < static_cast<size_t>(best))))) {
        best = static_cast<long>(it->second);
        best_gap = gap;
        best_same = same;
      }
    }
    return best;
  };
  std::vector<Key> keys(in.size());
  std::vector<long> own_of(in.size(), -1);  // the contact zaro's own record stands for
  std::vector<bool> matched(in.size(), false);
  for (size_t i = 0; i < in.size(); ++i) {
    Incoming& x = in[i];
    ImportedContact& c = x.c;
    for (const std::string& n : c.notes) r.lines.push_back(x.where + ": " + who(c) + ": " + n);
    keys[i] = key_of(c.texts, zone);
    keys[i].utc = c.utc;
    keys[i].timed = true;
    long m = c.from_zaro ? own_match(c) : match(c, keys[i]);
    if (m >= 0) {
      matched[i] = true;
      if (c.from_zaro) {
        claimed[static_cast<size_t>(m)] = true;
        own_of[i] = m;
      }
      continue;
    }
    if (static_cast<long>(contacts.size()) >= kMaxRecords) {
      ++r.not_fitted;
      continue;
    }
    Contact n;
    n.texts = c.texts;
    n.texts[kFieldQsl] = added_qsl(c);
    n.key = key_of(n.texts, zone);  // as it will read back from the log
    n.record = static_cast<int16_t>(contacts.size());
    by_call.emplace(upper(n.texts[kFieldCall]), contacts.size());
    claimed[contacts.size()] = c.from_zaro;
    contacts.push_back(std::move(n));
  }
  for (size_t i = 0; i < in.size(); ++i) {
    if (!matched[i]) continue;
    const ImportedContact& c = in[i].c;
    long best = !c.confirm ? -1 : c.from_zaro ? own_of[i] : match(c, keys[i]);
    std::string* q = best >= 0 ? &contacts[static_cast<size_t>(best)].texts[kFieldQsl] : nullptr;
    if (q && q->size() >= 2 && (*q)[1] == '-') {
      Contact& o = contacts[static_cast<size_t>(best)];
      (*q)[1] = c.confirm;
      o.changed = true;
      ++r.confirmed;
      r.lines.push_back(in[i].where + ": " + who(c) + ": confirms record " + std::to_string(o.record) + " (" +
                        o.texts[kFieldDate] + " " + o.texts[kFieldTime] + "), Qsl " + *q);
    } else {
      ++r.already;
    }
  }

  // Only now the log: the confirmations of its own records, then the new ones.
  for (size_t i = 0; i < old_count; ++i) {
    if (!contacts[i].changed) continue;
    if (!log_records_set_qsl(log, contacts[i].record, contacts[i].texts[kFieldQsl], &r.error)) return r;
  }
  for (size_t i = old_count; i < contacts.size(); ++i) {
    if (!log_records_append(log, contacts[i].texts, &r.error)) return r;
    ++r.added;
  }
  if (contacts.size() > old_count || r.confirmed) log_records_sync(log, &r.error);
  return r;
}

}  // namespace zaro
