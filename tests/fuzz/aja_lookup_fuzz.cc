// The AJA list: any bytes as 1AJA.DBL, searched for a fuzzed text from a
// fuzzed field, and the found record taken over as Input mode and View mode
// take it (code, name within their widths).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <string>

#include "common/field.h"
#include "tests/fuzz/fuzz_support.h"
#include "zaro/aja_lookup.h"
#include "tests/helpers/global_state.h"
#include "zaro/state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Round round;
  FuzzedDataProvider in(data, size);
  std::string call = in.ConsumeRandomLengthString(zaro::kSlotSize - 1);
  // A call sign beginning with 7 asks for the area at the keyboard, which a
  // fuzz run does not have.
  if (!call.empty() && call[0] == '7') call[0] = 'J';
  const int f = in.ConsumeIntegralInRange<int>(0, zaro::kFieldCount - 1);
  const std::string text = in.ConsumeRandomLengthString(zaro::kSlotSize - 1);
  const std::string list = in.ConsumeRemainingBytesAsString();
  fuzz::write_file("1AJA.DBL", list.data(), list.size());

  zaro::state_reset();
  char call_slot[zaro::kSlotSize] = {}, text_slot[zaro::kSlotSize] = {};
  std::memcpy(call_slot, call.data(), call.size());
  std::memcpy(text_slot, text.data(), text.size());
  int answer = zaro::kAjaNone;
  fuzz::require(fuzz::run([&] { answer = zaro::aja_lookup(*zaro::g.files, zaro::g.cfg, call_slot, f, text_slot, zaro::g.aja); }) < 0,
                "a lookup returns");
  fuzz::require(answer >= zaro::kAjaNone && answer <= zaro::kAjaByCode, "the answer is one of -1, 0, 1, 2");
  fuzz::require(answer == zaro::kAjaNone || list.size() >= zaro::kAjaRecordSize, "a match comes from a whole record");
  char code[9], name[33], reading[33];
  field_get(reinterpret_cast<const char*>(zaro::g.aja), 8, code);
  field_get(reinterpret_cast<const char*>(zaro::g.aja) + 8, 32, name);
  field_get(reinterpret_cast<const char*>(zaro::g.aja) + 40, 32, reading);
  if (answer == zaro::kAjaByCode) fuzz::require(std::strcmp(code, text_slot) == 0, "by code: the code is the text");
  return 0;
}
