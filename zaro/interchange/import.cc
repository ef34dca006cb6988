#include "zaro/interchange/import.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>

#include "common/ascii_fold.h"
#include "common/band.h"
#include "platform/stretches.h"
#include "zaro/interchange/adif.h"
#include "zaro/interchange/adx.h"
#include "zaro/interchange/contact_map.h"
#include "zaro/interchange/ja_csv.h"
#include "zaro/interchange/log_records.h"
#include "zaro/interchange/write_ahead.h"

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
  // The mode: its group, or for a mode the table does not know its letters
  // in capitals (zero past the end); both kUnknown and zero when none is
  // written.
  ModeGroup group = ModeGroup::kUnknown;
  uint64_t letters[2] = {0, 0};
  bool timed = false;
  long long utc = 0;
};

// The band and mode group of Frq&Mode, each text read once: a log holds
// few of them, each many times ("7.050_CW"). A text of at most 12 bytes
// (the field's width) is kept in a table of its bytes.
class Bands {
 public:
  void of(const RecordImage& t, Key* k) {
    const std::string_view frq = t[kFieldFrq];
    Slot key;
    if (frq.size() > sizeof key.bytes) {
      read(frq, k);
      return;
    }
    std::memcpy(key.bytes, frq.data(), frq.size());
    key.len = static_cast<uint8_t>(frq.size());
    uint64_t w0, w1;
    std::memcpy(&w0, key.bytes, 8);
    std::memcpy(&w1, key.bytes + 8, 8);
    Slot& s = slots_[((w0 ^ (w1 * 0x9E3779B97F4A7C15ULL)) * 0xC2B2AE3D27D4EB4FULL) >> 56];
    if (!s.used || std::memcmp(s.bytes, key.bytes, sizeof key.bytes) != 0 || s.len != key.len) {
      read(frq, k);
      key.used = true;
      key.band = k->band;
      key.group = k->group;
      key.letters[0] = k->letters[0];
      key.letters[1] = k->letters[1];
      s = key;
      return;
    }
    k->band = s.band;
    k->group = s.group;
    k->letters[0] = s.letters[0];
    k->letters[1] = s.letters[1];
  }

 private:
  struct Slot {
    char bytes[16] = {};  // the text, zero bytes after it
    uint8_t len = 0;
    bool used = false;
    const Band* band = nullptr;
    ModeGroup group = ModeGroup::kUnknown;
    uint64_t letters[2] = {0, 0};
  };
  static void read(std::string_view frq, Key* k) {
    FrqMode fm = parse_frq_mode(frq);
    k->band = fm.band;
    k->group = mode_group(fm.mode);
    k->letters[0] = k->letters[1] = 0;
    if (k->group == ModeGroup::kUnknown && !fm.mode.empty()) {
      unsigned char b[16] = {};
      for (size_t i = 0; i < fm.mode.size() && i < sizeof b; ++i) {
        b[i] = ascii_upper(static_cast<unsigned char>(fm.mode[i]));
      }
      std::memcpy(k->letters, b, sizeof b);
    }
  }
  Slot slots_[256];
};

// The start, from Date and Time.
void time_of(const RecordImage& t, LocalTimes& times, Key* k) {
  CivilTime local;
  k->timed = parse_log_date(t[kFieldDate], &local) && parse_log_time(t[kFieldTime], &local) &&
             times.to_utc(local, &k->utc);
}

bool no_mode(const Key& k) { return k.group == ModeGroup::kUnknown && k.letters[0] == 0; }

// Contacts of the same mode: where either names none, or both are of one
// group, or the table knows neither and they are the same letters.
bool same_mode(const Key& a, const Key& b) {
  if (no_mode(a) || no_mode(b)) return true;
  return a.group == b.group && a.letters[0] == b.letters[0] && a.letters[1] == b.letters[1];
}

bool same_civil(const CivilTime& a, const CivilTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
         a.second == b.second;
}

// Contacts by call sign, letter case aside. A call sign is at most its
// field's twelve bytes: each contact's is held in capitals in two words
// beside its link, so that a look-up reads one head and one entry for each
// contact of the chain.
class CallIndex {
 public:
  // A call sign as the index holds it.
  struct Folded {
    uint64_t low = 0;   // bytes 0-7, in capitals, zero past the end
    uint32_t high = 0;  // bytes 8-11
  };
  static Folded fold(std::string_view call) {
    unsigned char b[12] = {};
    size_t n = call.size() < 12 ? call.size() : 12;
    for (size_t i = 0; i < n; ++i) {
      unsigned char c = static_cast<unsigned char>(call[i]);
      b[i] = c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c;
    }
    Folded f;
    std::memcpy(&f.low, b, 8);
    std::memcpy(&f.high, b + 8, 4);
    return f;
  }

  explicit CallIndex(size_t most) {
    size_t n = 16;
    while (n < most * 2) n *= 2;
    head_.assign(n, -1);
    entries_.reserve(most);
  }
  // Contact i (the next number) has this call sign.
  void add(const Folded& call) {
    Entry e{call, -1};
    size_t h = hash(call);
    e.next = head_[h];
    head_[h] = static_cast<int32_t>(entries_.size());
    entries_.push_back(e);
  }
  // f(i) for each contact i with the call sign.
  template <class F>
  void each(const Folded& call, F f) const {
    for (int32_t i = head_[hash(call)]; i >= 0; i = entries_[static_cast<size_t>(i)].next) {
      const Entry& e = entries_[static_cast<size_t>(i)];
      if (e.call.low == call.low && e.call.high == call.high) f(static_cast<size_t>(i));
    }
  }
  // The call sign's chain fetched, to be looked at soon.
  void prefetch(const Folded& call) const { __builtin_prefetch(&head_[hash(call)]); }

 private:
  struct Entry {
    Folded call;
    int32_t next = -1;  // the contact before it in its chain
  };
  size_t hash(const Folded& f) const {
    uint64_t h = (f.low ^ (static_cast<uint64_t>(f.high) << 21)) * 0x9E3779B97F4A7C15ULL;
    return static_cast<size_t>(h >> 32) & (head_.size() - 1);
  }
  std::vector<int32_t> head_;
  std::vector<Entry> entries_;
};

// One contact of the file, ready to be matched.
struct Incoming {
  ImportedContact c;
  long position = 0;  // record position, or line
  long offset = -1;   // the record's first byte; -1 for a line of the CSV
  // What matching by time would ask of the contact added to the log, made
  // beside the others in a piece read side by side: the band and mode group
  // of its Frq&Mode, and its start as its Date and Time texts say it.
  bool prepared = false;
  Key key;  // its band and group; timed and utc as below
  enum class Start {
    kNone,        // the texts give none (key.timed false)
    kKept,        // the contact's own start, as LocalTimes kept it (key.utc)
    kOneReading,  // a local time of one reading (local_seconds) at key.utc
    kAsk,         // one for LocalTimes to convert
  } start = Start::kAsk;
  long long local_seconds = 0;
  CallIndex::Folded call;  // its call sign, as the index holds it (made by prepare, or when matched)
};

// Incoming::key and start for x, as make_keys would find them; false when
// its start is one only the zone's answers in turn give (kAsk).
bool prepare(Incoming* x, Bands* bands, const StationZone& zone) {
  const RecordImage& t = x->c.texts;
  bands->of(t, &x->key);
  x->call = CallIndex::fold(t[kFieldCall]);
  CivilTime local;
  x->prepared = true;
  if (!parse_log_date(t[kFieldDate], &local) || !parse_log_time(t[kFieldTime], &local) || !civil_valid(local)) {
    x->start = Incoming::Start::kNone;
  } else if (x->c.utc_from_local && same_civil(local, x->c.local)) {
    x->start = Incoming::Start::kKept;
    x->key.utc = x->c.utc;
  } else if (zone.one_reading_to_utc(local, &x->key.utc)) {
    x->start = Incoming::Start::kOneReading;
    x->local_seconds = civil_to_seconds(local);
  }
  return x->start != Incoming::Start::kAsk;
}

struct Contact {
  RecordImage* texts = nullptr;  // the log's record as read, or the file's contact
  const Incoming* from = nullptr;  // the file's contact it was added from
  Key key;  // made when first wanted (see Matching::keys_made_)
  bool banded = false;  // key.band and key.group made already
  int16_t record;  // its record number once in the log
  bool changed = false;
};

// "record 3 (byte 120)", "line 3"
std::string where(long position, long offset) {
  if (offset < 0) return "line " + std::to_string(position);
  return "record " + std::to_string(position) + " (byte " + std::to_string(offset) + ")";
}
std::string where(const Incoming& x, long base) { return where(x.position + base, x.offset); }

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

// One piece of a text, read by a thread of its own: its contacts, with
// records and lines counted from 1 in the piece.
struct Piece {
  size_t from = 0, until = std::string_view::npos;
  size_t ended = std::string_view::npos;  // as AdifPiece and CsvPiece say
  bool ok = false;       // read through, its times converted alone, each contact's start of one reading
  std::vector<Incoming> in;
  struct Refusal {
    long position, offset;
    std::string why;
  };
  std::vector<Refusal> refused;
  AdifFile file;        // an .adi piece's notes, records and LoTW mark
  long rows = 0, lines = 0;  // a .csv piece's
  std::unique_ptr<LocalTimes> times;
  Bands bands;
};

void read_piece(std::string_view text, Format format, const StationZone& zone, const AdxPiece& names, Piece* p) {
  p->times = std::make_unique<LocalTimes>(zone, true);
  p->in.reserve((p->until == std::string_view::npos ? text.size() : p->until) / (format == Format::kCsv ? 40 : 200) -
                p->from / (format == Format::kCsv ? 40 : 200) + 16);
  LocalTimes& times = *p->times;
  bool read;
  bool asks = false;  // a contact's start only the zone's answers in turn give
  auto each = [&](const AdifFields& rec) {
    Incoming& x = p->in.emplace_back();
    std::string why;
    if (!adif_to_contact(rec, false, times, &x.c, &why)) {
      p->in.pop_back();
      p->refused.push_back({rec.position, rec.offset, std::move(why)});
      return;
    }
    x.position = rec.position;
    x.offset = rec.offset;
    asks = !prepare(&x, &p->bands, zone) || asks;
  };
  if (format == Format::kAdi) {
    AdifPiece a;
    a.from = p->from;
    a.until = p->until;
    read = adi_read_piece(text, &a, &p->file, each);
    p->ended = a.ended;
    read = read || p->from > 0;  // (a piece after the first may hold no tag: the text has some)
  } else if (format == Format::kAdx) {
    AdxPiece a = names;
    a.from = p->from;
    a.until = p->until;
    read = adx_read_own_piece(text, &a, &p->file, each);
    p->ended = a.ended;
  } else {
    CsvPiece c;
    c.from = p->from;
    c.until = p->until;
    p->rows = ja_csv_split_piece(text, &c, [&](const CsvRow& row) {
      Incoming& x = p->in.emplace_back();
      std::string why;
      if (!ja_csv_to_contact(row, times, &x.c, &why)) {
        p->in.pop_back();
        p->refused.push_back({row.line, -1, std::move(why)});
        return;
      }
      x.position = row.line;
      asks = !prepare(&x, &p->bands, zone) || asks;
    });
    p->lines = c.lines;
    p->ended = c.ended;
    read = true;
  }
  p->ok = read && !times.wanting() && !asks && !p->file.lotw;
}

// A text read in pieces side by side, where it is long enough to gain by
// it: an .adi text cut just after an <EOR>, an .adx text after a </RECORD>
// of its first element of records, a CSV text after a line end, near each
// share of its bytes. A piece is used only when it was read through, its
// times converted alone, each contact's start one of one reading, and it
// began where the one before it ended, so that the pieces read as the whole
// text would, and no time is left whose answer follows the order of those
// before it (else nothing of theirs is used: a cut that fell inside a value,
// a time only the C library converts, a LoTW report).
class SideBySide {
 public:
  SideBySide() = default;
  ~SideBySide() { join(); }
  SideBySide(const SideBySide&) = delete;
  SideBySide& operator=(const SideBySide&) = delete;

  // Cuts the text and sets threads reading its pieces; false, nothing
  // started, for a text not to be read so.
  bool start(std::string_view text, Format format, const StationZone& zone, const ImportPieces& how);
  size_t size() const { return pieces_.size(); }
  // Piece i once it is read (the calling thread reading those no thread has
  // taken yet meanwhile), asked for in order; null when it is not to be used.
  Piece* in_turn(size_t i);
  // Every piece read; true when each is to be used.
  bool all_usable();
  std::vector<Piece>& pieces() { return pieces_; }

 private:
  void read(size_t i);
  bool read_one_left();  // false when every piece is taken
  void join();

  std::string_view text_;
  Format format_ = Format::kUnknown;
  const StationZone* zone_ = nullptr;
  AdxPiece names_;  // an .adx text's: where its records begin, the names of their element and the root
  std::vector<Piece> pieces_;
  std::unique_ptr<std::atomic<bool>[]> done_;
  std::atomic<size_t> next_{0};  // the next piece no thread has taken
  std::vector<std::thread> threads_;
};

bool SideBySide::start(std::string_view text, Format format, const StationZone& zone, const ImportPieces& how) {
  AdxPiece& names = names_;
  size_t k = how.most;
  if (how.least_bytes > 0) k = std::min(k, text.size() / how.least_bytes);
  if (k < 2 || how.threads < 2) return false;
  if (format == Format::kAdx) {
    std::string err;
    if (!adx_reader_loads(&err) || !adx_first_records(text, &names)) return false;
  } else if (format != Format::kAdi && format != Format::kCsv) {
    return false;
  }
  std::vector<size_t> cuts{0};
  for (size_t i = 1; i < k; ++i) {
    size_t near = text.size() / k * i, cut;
    if (format == Format::kAdx) {
      // "</RECORD>" in any letter case, among the first element's records.
      near = std::max(near, names.from);
      cut = std::string_view::npos;
      for (size_t at = text.find("</", near); at != std::string_view::npos && at + 9 <= text.size();
           at = text.find("</", at + 2)) {
        static constexpr char kEnd[] = "RECORD>";
        auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
        size_t b = 0;
        while (b < 7 && upper(text[at + 2 + b]) == kEnd[b]) ++b;
        if (b == 7) {
          cut = at + 9;
          break;
        }
      }
    } else if (format == Format::kAdi) {
      // "<EOR>" in any letter case.
      cut = std::string_view::npos;
      for (size_t at = text.find('<', near); at != std::string_view::npos && at + 5 <= text.size();
           at = text.find('<', at + 1)) {
        if ((text[at + 1] | 0x20) == 'e' && (text[at + 2] | 0x20) == 'o' && (text[at + 3] | 0x20) == 'r' &&
            text[at + 4] == '>') {
          cut = at + 5;
          break;
        }
      }
    } else {
      cut = text.find('\n', near);
      if (cut != std::string_view::npos) ++cut;
    }
    if (cut == std::string_view::npos || cut >= text.size()) break;
    if (cut > cuts.back()) cuts.push_back(cut);
  }
  if (cuts.size() < 2) return false;
  text_ = text;
  format_ = format;
  zone_ = &zone;
  pieces_.resize(cuts.size());
  done_ = std::make_unique<std::atomic<bool>[]>(cuts.size());
  for (size_t i = 0; i < cuts.size(); ++i) {
    pieces_[i].from = cuts[i];
    pieces_[i].until = i + 1 < cuts.size() ? cuts[i + 1] : std::string_view::npos;
  }
  // The threads take the pieces in turn, the calling one too while it
  // waits for the next: one slow to start or to run holds the others up the
  // less.
  const size_t helpers = std::min(how.threads, pieces_.size()) - 1;
  for (size_t i = 0; i < helpers; ++i) {
    try {
      threads_.emplace_back([this] {
        while (read_one_left()) {
        }
      });
    } catch (const std::system_error&) {
      break;  // no more threads: those there are read the rest
    }
  }
  return true;
}

void SideBySide::read(size_t i) {
  Piece* p = &pieces_[i];
  try {
    read_piece(text_, format_, *zone_, names_, p);
  } catch (const std::exception&) {
    p->ok = false;  // (out of memory) read again as one
  }
  done_[i].store(true, std::memory_order_release);
  done_[i].notify_all();
}

bool SideBySide::read_one_left() {
  const size_t i = next_.fetch_add(1);
  if (i >= pieces_.size()) return false;
  read(i);
  return true;
}

Piece* SideBySide::in_turn(size_t i) {
  while (!done_[i].load(std::memory_order_acquire)) {
    if (!read_one_left()) done_[i].wait(false, std::memory_order_acquire);
  }
  Piece& p = pieces_[i];
  if (!p.ok || (i > 0 && pieces_[i - 1].ended != p.from)) return nullptr;
  return &p;
}

bool SideBySide::all_usable() {
  bool usable = true;
  for (size_t i = 0; i < pieces_.size(); ++i) usable = in_turn(i) != nullptr && usable;
  join();
  return usable;
}

void SideBySide::join() {
  for (std::thread& t : threads_) t.join();
  threads_.clear();
}

// The contacts in the text's order, each with what its position counts
// from (the records or lines of the pieces before its own).
struct InOrder {
  Incoming* x;
  long base;
};

// The file's contacts matched, in the text's order, with the log's records
// and with those of the file added before them, and what that leaves for
// the log. Counts go to the import's result; the lines it says are kept to
// follow the text's own.
class Matching {
 public:
  // The log's records (old, as read) first, room made for about `more`
  // contacts of the file.
  Matching(LocalTimes& times, ImportResult& r, std::vector<RecordImage>& old, size_t more);
  // What matching by time compares of each of the log's records, made now
  // where the zone's offsets alone answer its start, the zone left as it
  // is (as it comes out where each is made when first wanted); false,
  // nothing kept, when one has a start only the zone's answers in turn give.
  bool key_log_alone(const StationZone& zone);
  // The contacts all[from] to all[to - 1], next in the text's order.
  void take(std::vector<InOrder>& all, size_t from, size_t to);
  // After the last: each confirmation given to the contact its record
  // matches; the lines said, then the log written (its records gathered on
  // up to `threads` threads).
  void finish(LogStore& log, std::vector<InOrder>& all, size_t threads);
  // The records added from now on written ahead by `ahead` as they come.
  void write_ahead(WriteAhead* ahead) { ahead_ = ahead; }

 private:
  long own_match(const ImportedContact& c, const CallIndex::Folded& call);
  // The keys of the contacts not keyed yet, up to contact `upto`, their
  // starts converted by `times`.
  void make_keys(size_t upto, LocalTimes& times);
  long match(const ImportedContact& c, const CallIndex::Folded& call, const Key& k);

  LocalTimes& times_;
  ImportResult& r_;
  std::vector<Contact> contacts_;
  CallIndex by_call_;
  size_t old_count_ = 0;
  std::vector<bool> claimed_;  // for each contact: a record of zaro's own stands for it
  // For each of the file's contacts: what it is matched by, the contact
  // zaro's own record stands for, whether it matched one.
  std::vector<Key> keys_;
  std::vector<long> own_of_;
  std::vector<bool> matched_;
  // What matching by time compares of each contact is made only when a
  // record is to be matched so (zaro's own records never are), for every
  // contact up to then and in their order, so that the local times are
  // converted in the order they would be converted one by one.
  size_t keys_made_ = 0;
  Bands bands_;
  std::vector<std::string> lines_;
  WriteAhead* ahead_ = nullptr;
};

Matching::Matching(LocalTimes& times, ImportResult& r, std::vector<RecordImage>& old, size_t more)
    : times_(times), r_(r), by_call_(old.size() + more) {
  contacts_.reserve(old.size() + more);
  claimed_.reserve(old.size() + more);
  keys_.reserve(more);
  own_of_.reserve(more);
  matched_.reserve(more);
  for (size_t i = 0; i < old.size(); ++i) {
    Contact c;
    c.texts = &old[i];
    c.record = static_cast<int16_t>(i);
    by_call_.add(CallIndex::fold((*c.texts)[kFieldCall]));
    contacts_.push_back(std::move(c));
    claimed_.push_back(false);
  }
  old_count_ = contacts_.size();
}

bool Matching::key_log_alone(const StationZone& zone) {
  LocalTimes alone(zone, true);
  make_keys(old_count_, alone);
  if (alone.wanting()) {
    for (size_t i = 0; i < old_count_; ++i) contacts_[i].key = Key();
    keys_made_ = 0;
    return false;
  }
  return true;
}

long Matching::own_match(const ImportedContact& c, const CallIndex::Folded& call) {
  long best = -1;
  bool best_qsl = false;
  by_call_.each(call, [&](size_t i) {
    if (claimed_[i]) return;
    const Contact& o = contacts_[i];
    for (int f = 0; f < kFieldCount; ++f) {
      if (f != kFieldQsl && c.texts[f] != (*o.texts)[f]) return;
    }
    // The copy with the Qsl the record is added with first (the one it
    // became, read again), then the first.
    bool qsl = (*o.texts)[kFieldQsl] == added_qsl(c);
    if (best < 0 || (qsl && !best_qsl) || (qsl == best_qsl && i < static_cast<size_t>(best))) {
      best = static_cast<long>(i);
      best_qsl = qsl;
    }
  });
  return best;
}

void Matching::make_keys(size_t upto, LocalTimes& times) {
  for (; keys_made_ < upto; ++keys_made_) {
    Contact& o = contacts_[keys_made_];
    if (!o.banded) bands_.of(*o.texts, &o.key);  // Frq&Mode as it is in the file
    // The start as it reads from the log.
    CivilTime local;
    if (o.from && o.from->prepared && o.from->start != Incoming::Start::kAsk) {
      o.key.timed = o.from->start != Incoming::Start::kNone;
      o.key.utc = o.from->start == Incoming::Start::kOneReading
                      ? times.one_reading(o.from->local_seconds, o.from->key.utc)
                      : o.from->key.utc;
    } else if (o.from && o.from->c.utc_from_local && parse_log_date((*o.texts)[kFieldDate], &local) &&
               parse_log_time((*o.texts)[kFieldTime], &local) && same_civil(local, o.from->c.local)) {
      o.key.timed = true;  // the answer LocalTimes keeps for it
      o.key.utc = o.from->c.utc;
    } else {
      time_of(*o.texts, times, &o.key);
    }
  }
}

long Matching::match(const ImportedContact& c, const CallIndex::Folded& call, const Key& k) {
  make_keys(contacts_.size(), times_);
  long best = -1;
  long long best_gap = 0;
  int best_same = 0;
  by_call_.each(call, [&](size_t i) {
    const Contact& o = contacts_[i];
    if (!o.key.timed || o.key.band != k.band) return;
    if (!same_mode(o.key, k)) return;
    long long gap = o.key.utc > k.utc ? o.key.utc - k.utc : k.utc - o.key.utc;
    if (gap > kMatchSeconds) return;
    // The contact with the very same texts first (the one this record
    // became, read again: its Qsl too, as it was added), then the nearest
    // in time, then the first.
    int same = 2;
    for (int f = 0; f < kFieldCount && same; ++f) {
      if (f != kFieldQsl && c.texts[f] != (*o.texts)[f]) same = 0;
    }
    if (same && (*o.texts)[kFieldQsl] != added_qsl(c)) same = 1;
    if (best < 0 || same > best_same ||
        (same == best_same && (gap < best_gap || (gap == best_gap && i < static_cast<size_t>(best))))) {
      best = static_cast<long>(i);
      best_gap = gap;
      best_same = same;
    }
  });
  return best;
}

void Matching::take(std::vector<InOrder>& all, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i) {
    // The contacts a few ahead, on their way from the threads that made them.
    if (i + 8 < to) {
      const char* ahead = reinterpret_cast<const char*>(all[i + 8].x);
      for (size_t b = 0; b < sizeof(Incoming); b += 64) __builtin_prefetch(ahead + b);
    }
    Incoming& x = *all[i].x;
    ImportedContact& c = x.c;
    for (const std::string& n : c.notes) lines_.push_back(where(x, all[i].base) + ": " + who(c) + ": " + n);
    Key& key = keys_.emplace_back();
    if (!c.from_zaro) {
      if (x.prepared) {
        key.band = x.key.band;
        key.group = x.key.group;
        key.letters[0] = x.key.letters[0];
        key.letters[1] = x.key.letters[1];
      } else {
        bands_.of(c.texts, &key);
      }
      key.utc = c.utc;
      key.timed = true;
    }
    if (!x.prepared) x.call = CallIndex::fold(c.texts[kFieldCall]);
    if (i + 4 < to && all[i + 4].x->prepared) by_call_.prefetch(all[i + 4].x->call);
    long m = c.from_zaro ? own_match(c, x.call) : match(c, x.call, key);
    own_of_.push_back(-1);
    matched_.push_back(m >= 0);
    if (m >= 0) {
      if (c.from_zaro) {
        claimed_[static_cast<size_t>(m)] = true;
        own_of_.back() = m;
      }
      continue;
    }
    if (static_cast<long>(contacts_.size()) >= kMaxRecords) {
      ++r_.not_fitted;
      continue;
    }
    // The contact of a record that matched nothing is not looked at again:
    // its texts, with the Qsl it is added with, go to the log.
    Contact n;
    if (c.confirm) c.texts.set(kFieldQsl, added_qsl(c));  // (without one, the Qsl it has)
    n.texts = &c.texts;
    n.from = &x;
    if (!c.from_zaro) {  // its Frq&Mode read already
      n.key.band = key.band;
      n.key.group = key.group;
      n.key.letters[0] = key.letters[0];
      n.key.letters[1] = key.letters[1];
      n.banded = true;
    }
    n.record = static_cast<int16_t>(contacts_.size());
    by_call_.add(x.call);
    claimed_.push_back(c.from_zaro);
    contacts_.push_back(std::move(n));
    if (ahead_) ahead_->add(c.texts);
  }
  if (ahead_) ahead_->hand_over();
}

void Matching::finish(LogStore& log, std::vector<InOrder>& all, size_t threads) {
  ImportResult& r = r_;
  // What was written ahead, before any record is changed below.
  GatheredRecords ahead{};
  if (ahead_) ahead = ahead_->finish();
  for (size_t i = 0; i < all.size(); ++i) {
    if (!matched_[i]) continue;
    const ImportedContact& c = all[i].x->c;
    long best = !c.confirm ? -1 : c.from_zaro ? own_of_[i] : match(c, all[i].x->call, keys_[i]);
    RecordImage* o_texts = best >= 0 ? contacts_[static_cast<size_t>(best)].texts : nullptr;
    if (o_texts && (*o_texts)[kFieldQsl].size() >= 2 && (*o_texts)[kFieldQsl][1] == '-') {
      Contact& o = contacts_[static_cast<size_t>(best)];
      o_texts->set_byte(kFieldQsl, 1, c.confirm);
      o.changed = true;
      ++r.confirmed;
      lines_.push_back(where(*all[i].x, all[i].base) + ": " + who(c) + ": confirms record " + std::to_string(o.record) +
                       " (" + std::string((*o.texts)[kFieldDate]) + " " + std::string((*o.texts)[kFieldTime]) +
                       "), Qsl " + std::string((*o.texts)[kFieldQsl]));
    } else {
      ++r.already;
    }
  }
  for (std::string& l : lines_) r.lines.push_back(std::move(l));
  lines_.clear();

  // Only now the log: the confirmations of its own records, then the new ones.
  for (size_t i = 0; i < old_count_; ++i) {
    if (!contacts_[i].changed) continue;
    if (!log_records_set_qsl(log, contacts_[i].record, std::string((*contacts_[i].texts)[kFieldQsl]), &r.error)) return;
  }
  if (contacts_.size() > old_count_) {
    const size_t n = contacts_.size() - old_count_;
    const bool use_ahead = ahead_ && n <= ahead_->room();
    if (use_ahead) {
      // A record confirmed by a later contact of the file is gathered
      // again, and written from there on with the rest.
      for (size_t i = 0; i < ahead.gathered && i < n; ++i) {
        const Contact& c = contacts_[old_count_ + i];
        if (!c.changed) continue;
        std::memcpy(ahead.records + i * kDataRecordSize, c.texts->record(), kDataRecordSize);
        if (i < ahead.on_file) ahead.on_file = i;
      }
    }
    bool ok = log_records_append_all(
        log, static_cast<long>(n),
        [&](long i) -> const RecordImage& { return *contacts_[old_count_ + static_cast<size_t>(i)].texts; }, &r.added,
        &r.error, threads, use_ahead ? &ahead : nullptr);
    // On the disk now, with the confirmations written before them.
    if (!ok) return;
  } else if (r.confirmed) {
    log_records_sync(log, &r.error);
  }
}

}  // namespace

size_t ImportPieces::default_threads() { return std::min<size_t>(usable_processors(), 8); }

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

namespace {

// Room for as many contacts as the text can hold at the least bytes a
// record takes as zaro writes it (untouched room costs nothing).
size_t most_contacts(std::string_view text, Format format) {
  return std::min<size_t>(text.size() / (format == Format::kCsv ? 40 : 200) + 16, 65536);
}

// A piece's contacts, refusals, notes and counts after those of the pieces
// before it; its times taken in their turn.
void merge(Piece& p, Format format, LocalTimes& times, std::vector<InOrder>* all, long* base,
           std::vector<std::string>* refused, ImportResult* r) {
  times.take_from(*p.times);
  for (Incoming& x : p.in) all->push_back({&x, *base});
  for (Piece::Refusal& f : p.refused) {
    ++r->refused;
    refused->push_back(where(f.position + *base, f.offset) + ": refused: " + f.why);
  }
  if (format != Format::kCsv) {
    for (std::string& l : p.file.notes) r->lines.push_back(std::move(l));
    *base += p.file.records;
    r->records += p.file.records;
  } else {
    *base += p.lines;
    r->records += p.rows;
  }
}

// The log's records, read before the text is matched (log_records_scan).
struct LogRead {
  bool ok = false;
  std::string error;  // when not
  std::vector<RecordImage> records;
};

LogRead read_log(const LogStore& log) {
  LogRead l;
  l.records.reserve(static_cast<size_t>(log.count));
  l.ok = log_records_scan(log, [&](const LogTextViews& v) { l.records.emplace_back(v); }, &l.error);
  return l;
}

// The text read whole (in pieces side by side where they can all be used,
// else as one), then matched.
ImportResult import_whole(LogStore& log, std::string_view text, Format format, const StationZone& zone,
                          SideBySide* pieces, LogRead& old, size_t threads) {
  ImportResult r;
  LocalTimes times(zone);
  std::vector<Incoming> in;
  std::vector<InOrder> all;
  const size_t most = most_contacts(text, format);
  // A start or two for each: the file's records, and the log's own.
  times.reserve(std::min<size_t>(most, kMaxRecords) + static_cast<size_t>(log.count));
  std::vector<std::string> refused;  // a line for each record that is no contact
  const bool side_by_side = pieces && pieces->all_usable();
  if (side_by_side) {
    r.pieces = pieces->size();
    long base = 0;
    size_t count = 0;
    for (Piece& p : pieces->pieces()) count += p.in.size();
    all.reserve(count);
    for (Piece& p : pieces->pieces()) merge(p, format, times, &all, &base, &refused, &r);
    if (format == Format::kCsv && r.records == 0) {
      r.error = "no lines in the file";
      return r;
    }
  } else if (format == Format::kAdi || format == Format::kAdx) {
    in.reserve(most);
    AdifFile file;
    // Whether the file is a LoTW report is known at its end: a report is
    // read again as one.
    auto read = [&](bool lotw) {
      in.clear();
      refused.clear();
      r.refused = 0;
      auto each = [&](const AdifFields& rec) {
        if (rec.position == 1) {  // the reader started over
          in.clear();
          refused.clear();
          r.refused = 0;
        }
        Incoming& x = in.emplace_back();
        std::string why;
        if (!adif_to_contact(rec, lotw, times, &x.c, &why)) {
          in.pop_back();
          ++r.refused;
          refused.push_back(where(rec.position, rec.offset) + ": refused: " + why);
          return;
        }
        x.position = rec.position;
        x.offset = rec.offset;
      };
      return format == Format::kAdi ? adi_read(text, &file, &r.error, each) : adx_read(text, &file, &r.error, each);
    };
    bool ok = read(false);
    if (ok && file.lotw) ok = read(true);
    if (!ok) {
      r.refused = 0;
      return r;
    }
    r.lines = std::move(file.notes);
    r.records = file.records;
  } else if (format == Format::kCsv) {
    in.reserve(most);
    r.records = ja_csv_split(text, [&](const CsvRow& row) {
      Incoming& x = in.emplace_back();
      std::string why;
      if (!ja_csv_to_contact(row, times, &x.c, &why)) {
        in.pop_back();
        ++r.refused;
        refused.push_back(where(row.line, -1) + ": refused: " + why);
        return;
      }
      x.position = row.line;
    });
    if (r.records == 0) {
      r.error = "no lines in the file";
      return r;
    }
  } else {
    r.error = "not ADIF (.adi), ADX (.adx) or the Japanese logger's CSV (.csv)";
    return r;
  }
  if (!side_by_side) {
    all.reserve(in.size());
    for (Incoming& x : in) all.push_back({&x, 0});
  }
  for (std::string& l : refused) r.lines.push_back(std::move(l));
  r.read = true;
  if (!old.ok) {
    r.error = old.error;
    r.read = false;
    return r;
  }
  Matching m(times, r, old.records, all.size());
  m.take(all, 0, all.size());
  m.finish(log, all, threads);
  return r;
}

enum class InTurn { kDone, kNotBegun, kBroken };

// The pieces matched in turn as they are read: the program's thread matches
// each while the other threads read those after it. Begun only where each
// of the log's records has a start the zone's offsets alone answer, so
// that no local time is converted on the way whose answer could follow the
// order of the conversions before it. kNotBegun: nothing of the pieces was
// touched. kBroken: a piece is not to be used, and what was made of those
// before it is dropped (the zone's answers among it).
InTurn import_in_turn(LogStore& log, std::string_view text, Format format, const StationZone& zone,
                      SideBySide& pieces, LogRead& old, size_t threads, ImportResult* out) {
  if (!old.ok) return InTurn::kNotBegun;
  ImportResult& r = *out;
  LocalTimes times(zone);
  const size_t most = most_contacts(text, format);
  times.reserve(std::min<size_t>(most, kMaxRecords) + static_cast<size_t>(log.count));
  Matching m(times, r, old.records, most);
  if (!m.key_log_alone(zone)) return InTurn::kNotBegun;
  // The records the file adds go to the data file as they are matched (room
  // for as many as the log takes: only what is used is touched).
  WriteAhead ahead(log, static_cast<size_t>(kMaxRecords - log.count));
  m.write_ahead(&ahead);
  std::vector<InOrder> all;
  all.reserve(most);
  std::vector<std::string> refused;
  long base = 0;
  for (size_t i = 0; i < pieces.size(); ++i) {
    Piece* p = pieces.in_turn(i);
    if (!p) {
      // What was written ahead is cut away again: the log as it was.
      ahead.finish();
      if (ahead.touched()) {
        LogStatus st = log_store_truncate(log, log.count);
        if (!st.ok()) {
          r.read = true;
          r.error = st.detail;
          return InTurn::kDone;
        }
      }
      return InTurn::kBroken;
    }
    const size_t from = all.size();
    merge(*p, format, times, &all, &base, &refused, &r);
    m.take(all, from, all.size());
  }
  r.pieces = pieces.size();
  if (format == Format::kCsv && r.records == 0) {
    r.error = "no lines in the file";
    return InTurn::kDone;
  }
  for (std::string& l : refused) r.lines.push_back(std::move(l));
  r.read = true;
  m.finish(log, all, threads);
  return InTurn::kDone;
}

}  // namespace

ImportResult import_text(LogStore& log, std::string_view text, Format format, const StationZone& zone,
                         const ImportPieces& pieces_how) {
  // The log is read while the threads read the text; it is said to be
  // unreadable only once the text was read.
  SideBySide pieces;
  const bool side_by_side = pieces.start(text, format, zone, pieces_how);
  LogRead old = read_log(log);
  if (!side_by_side) return import_whole(log, text, format, zone, nullptr, old, pieces_how.threads);
  const StationZone::Mark mark = zone.mark();
  ImportResult r;
  switch (import_in_turn(log, text, format, zone, pieces, old, pieces_how.threads, &r)) {
    case InTurn::kDone: return r;
    case InTurn::kBroken: zone.back_to(mark); break;  // read again as one
    case InTurn::kNotBegun: break;
  }
  return import_whole(log, text, format, zone, &pieces, old, pieces_how.threads);
}

}  // namespace zaro
