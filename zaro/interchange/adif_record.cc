#include "zaro/interchange/adif_record.h"

#include "zaro/state.h"

namespace zaro {
namespace {

static_assert(kAdifOwnHex - kAdifOwn == kFieldCount);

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

// An open table of the names, by a hash of their bytes.
constexpr unsigned kTableSize = 256;

constexpr unsigned hash_of(std::string_view s) {
  unsigned h = adif_hash_start();
  for (char c : s) h = adif_hash_step(h, c);
  return h;
}

constexpr unsigned index_of(unsigned h) { return (h ^ (h >> 15)) % kTableSize; }

struct Table {
  signed char slot[kTableSize];
  constexpr Table() : slot() {
    for (unsigned i = 0; i < kTableSize; ++i) slot[i] = -1;
    for (int s = 0; s < kAdifSlotCount; ++s) {
      unsigned i = index_of(hash_of(kSlotNames[s]));
      while (slot[i] >= 0) i = (i + 1) % kTableSize;
      slot[i] = static_cast<signed char>(s);
    }
  }
};
constexpr Table kTable;

}  // namespace

int adif_slot(std::string_view name) { return adif_slot(name, hash_of(name)); }

int adif_slot(std::string_view name, unsigned hash) {
  if (name.size() < 3 || name.size() > 22) return -1;
  for (unsigned i = index_of(hash);; i = (i + 1) % kTableSize) {
    int s = kTable.slot[i];
    if (s < 0) return -1;
    if (name == kSlotNames[s]) return s;
  }
}

AdifFields adif_fields_of(const AdifRecord& r) {
  AdifFields f;
  for (const AdifField& x : r.fields) f.set(adif_slot(x.name), x.value);
  f.position = r.position;
  f.offset = r.offset;
  return f;
}

}  // namespace zaro
