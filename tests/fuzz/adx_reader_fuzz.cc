// Any bytes read as .adx by zaro's own reader and by expat: wherever the own
// reader reads a text (rather than handing it over), expat reads it too, and
// both give the same records (every slot's value, position and first byte),
// the same LoTW mark and the same count.
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/plain16_check.h"
#include "zaro/interchange/adx.h"

namespace {

// One record as text, every slot that has a value.
std::string dump(const zaro::AdifFields& r) {
  std::string d = std::to_string(r.position) + "@" + std::to_string(r.offset);
  for (int s = 0; s < zaro::kAdifSlotCount; ++s) {
    if (const std::string_view* v = r.find(s)) d.append("|").append(std::to_string(s)).append("=").append(*v);
  }
  return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setup();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> own, by_expat;
  zaro::AdifFile own_file, expat_file;
  bool read_own = zaro::adx_read_own(text, &own_file, [&](const zaro::AdifFields& r) {
    fuzz::plain16_holds(r, text);
    own.push_back(dump(r));
  });
  if (!read_own) return 0;
  std::string err;
  bool read = zaro::adx_read_expat(text, &expat_file, &err,
                                   [&](const zaro::AdifFields& r) { by_expat.push_back(dump(r)); });
  fuzz::require(read, "a text the own reader reads, expat reads too");
  fuzz::require(own == by_expat, "the same records");
  fuzz::require(own_file.records == expat_file.records && own_file.lotw == expat_file.lotw &&
                    own_file.notes == expat_file.notes,
                "the same count, LoTW mark and notes");
  return 0;
}
