// The club list as zaro reads it: any bytes as the file DATABASE1 names,
// searched for a fuzzed Call; the found record taken over as Input mode
// takes it (code, place, memo within their widths).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <string>

#include "common/field.h"
#include "tests/fuzz/fuzz_support.h"
#include "zaro/club_lookup.h"
#include "tests/helpers/global_state.h"
#include "zaro/state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Round round;
  FuzzedDataProvider in(data, size);
  const std::string call = in.ConsumeRandomLengthString(zaro::kSlotSize - 1);
  const std::string list = in.ConsumeRemainingBytesAsString();
  fuzz::write_file("CLUB.DBL", list.data(), list.size());

  zaro::state_reset();
  zaro::g.cfg.database1 = "CLUB.DBL";
  std::memcpy(zaro::g.log.entry[zaro::kFieldCall], call.data(), call.size());
  int answer = -1;
  fuzz::require(fuzz::run([&] { answer = zaro::club_lookup(*zaro::g.files, zaro::g.cfg, zaro::g.log.entry[zaro::kFieldCall], zaro::g.club); }) < 0, "a lookup returns");
  fuzz::require(answer == 0 || answer == -1, "the answer is 0 or -1");
  if (answer == 0) {
    fuzz::require(list.size() >= zaro::kClubRecordSize, "a match comes from a whole record");
    const size_t n = std::strlen(zaro::g.log.entry[zaro::kFieldCall]);
    fuzz::require(n <= 9 && field_len(reinterpret_cast<const char*>(zaro::g.club), 9) == n,
                  "the record's call sign is as long as the Call");
  }
  char code[9], place[33], memo[33];
  field_get(reinterpret_cast<const char*>(zaro::g.club) + 9, 8, code);
  field_get(reinterpret_cast<const char*>(zaro::g.club) + 17, 32, place);
  field_get(reinterpret_cast<const char*>(zaro::g.club) + 49, 32, memo);
  return 0;
}
