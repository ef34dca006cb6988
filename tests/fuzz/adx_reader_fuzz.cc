// Any bytes read as .adx: the reader never fails but with a reason, every
// record it hands over has its values where its marks say (plain16), the
// records come numbered in order, and the count it gives is theirs.
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/plain16_check.h"
#include "zaro/interchange/adx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setup();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  zaro::AdifFile file;
  std::string err;
  long records = 0;
  bool read = zaro::adx_read_expat(text, &file, &err, [&](const zaro::AdifFields& r) {
    fuzz::plain16_holds(r, text);
    fuzz::require(r.position == ++records, "records numbered in order");
  });
  fuzz::require(read || !err.empty(), "a text refused is refused with a reason");
  if (read) fuzz::require(file.records == records, "the count is the records handed over");
  return 0;
}
