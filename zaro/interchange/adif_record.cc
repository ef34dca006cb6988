/*
 * Finds the slot of an ADIF field name through a hash table built at compile time. Both lookups
 * reduce the name to three words and a length, then compare it with the one name at its hashed
 * place. Bytes are matched exactly, so callers must pass capitals: "call" gets -1. Converting a
 * whole record goes through the same lookup.
 */
#include "zaro/interchange/adif_record.h"

#include "zaro/state.h"

namespace zaro {
namespace {

// Lets kAdifOwn or kAdifOwnHex plus a log field's number be used as that field's slot.
static_assert(kAdifOwnHex - kAdifOwn == kFieldCount);

// Must stay in AdifSlot's order: the index of a name here is the slot returned for it.
constexpr std::string_view kSlotNames[kAdifSlotCount] = {
    "CALL", "QSO_DATE", "TIME_ON", "FREQ", "BAND", "MODE", "SUBMODE", "RST_SENT", "RST_RCVD", "NAME",
    "NAME_INTL", "QTH", "QTH_INTL", "COMMENT", "COMMENT_INTL", "GRIDSQUARE", "CNTY", "DXCC", "QSL_RCVD",
    "QSL_SENT", "LOTW_QSL_RCVD", "EQSL_QSL_RCVD", "APP_ZARO_EMPTY",
    "APP_ZARO_CALL", "APP_ZARO_DATE", "APP_ZARO_TIME", "APP_ZARO_FRQMODE", "APP_ZARO_HRS", "APP_ZARO_MRS",
    "APP_ZARO_QRA", "APP_ZARO_QTH", "APP_ZARO_JCCG", "APP_ZARO_MEMO", "APP_ZARO_QSL", "APP_ZARO_GRID",
    "APP_ZARO_CALL_CP932", "APP_ZARO_DATE_CP932", "APP_ZARO_TIME_CP932", "APP_ZARO_FRQMODE_CP932",
    "APP_ZARO_HRS_CP932", "APP_ZARO_MRS_CP932", "APP_ZARO_QRA_CP932", "APP_ZARO_QTH_CP932",
    "APP_ZARO_JCCG_CP932", "APP_ZARO_MEMO_CP932", "APP_ZARO_QSL_CP932", "APP_ZARO_GRID_CP932",
};

// An open table of the names, by a hash of their bytes taken as three
// words.
constexpr unsigned kTableSize = 512;  // 2^9

struct Padded {
  unsigned long long w[3];
  size_t len;
};

// The first byte goes lowest: "CALL" gives w[0] = 0x4C4C4143, two zero words and len 4.
constexpr Padded padded(std::string_view s) {
  Padded p{{0, 0, 0}, s.size()};
  for (size_t i = 0; i < s.size() && i < 24; ++i) {
    p.w[i / 8] |= static_cast<unsigned long long>(static_cast<unsigned char>(s[i])) << (8 * (i % 8));
  }
  return p;
}

constexpr unsigned index_of(const Padded& p) {
  unsigned long long h = p.w[0] * 0x9E3779B97F4A7C15ULL ^ p.w[1] * 0xC2B2AE3D27D4EB4FULL ^
                         p.w[2] * 0x165667B19E3779F9ULL ^ p.len;
  return static_cast<unsigned>((h * 0x1027C4D1C386BBC5ULL) >> 55);  // the top 9 bits: 0 .. kTableSize - 1
}

// Each name has a place of its own in the table (no two share one), so that
// a name is found, or not, with one look.
struct Table {
  // -1 marks a free place.
  signed char slot[kTableSize];
  Padded name[kAdifSlotCount];
  bool shared = false;  // two names fell on one place
  constexpr Table() : slot(), name() {
    for (unsigned i = 0; i < kTableSize; ++i) slot[i] = -1;
    for (int s = 0; s < kAdifSlotCount; ++s) {
      name[s] = padded(kSlotNames[s]);
      unsigned i = index_of(name[s]);
      if (slot[i] >= 0) shared = true;
      slot[i] = static_cast<signed char>(s);
    }
  }
};
constexpr Table kTable;
static_assert(!kTable.shared, "two names of the table fall on one place: change index_of");

int lookup(const Padded& p) {
  int s = kTable.slot[index_of(p)];
  if (s < 0) return -1;
  const Padded& q = kTable.name[s];
  // A name the table lacks can hash to an occupied place, so the whole name and its length decide.
  bool same = ((q.w[0] ^ p.w[0]) | (q.w[1] ^ p.w[1]) | (q.w[2] ^ p.w[2]) | (q.len ^ p.len)) == 0;
  return same ? s : -1;
}

}  // namespace

int adif_slot(std::string_view name) {
  if (name.size() > 24) return -1;
  return lookup(padded(name));
}

int adif_slot_words(unsigned long long w0, unsigned long long w1, unsigned long long w2, size_t len) {
  if (len > 24) return -1;
  return lookup(Padded{{w0, w1, w2}, len});
}

AdifFields adif_fields_of(const AdifRecord& r) {
  AdifFields f;
  // set() passes over slot -1 and a slot already filled, so unread names drop out and the first
  // field counts. plain16 stays clear, as nothing here shows that 16 bytes can be read from a
  // value's start.
  for (const AdifField& x : r.fields) f.set(adif_slot(x.name), x.value);
  f.position = r.position;
  f.offset = r.offset;
  return f;
}

}  // namespace zaro
