// Any bytes imported as ADIF tagged text (.adi) into a log of three records: see
// import_fuzz.h for what must hold.
#include "tests/fuzz/import_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::import_one(data, size, zaro::Format::kAdi);
}
