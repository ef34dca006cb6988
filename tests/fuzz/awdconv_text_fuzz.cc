// awdconv /b on any bytes as the AJA text file: the line cut into records.
// A text that converts gives a list that converts back (/t) into a text that
// gives the same list again; a text that does not leaves whole records only.
#include <string>

#include "awdconv/aja_convert.h"
#include "common/aja_record.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Round round;
  fuzz::write_file("1AJA.TXT", data, size);
  const bool ok = aja_to_list("1AJA.TXT", "1AJA.DBL");
  const std::string list = fuzz::read_file("1AJA.DBL");
  fuzz::require(list.size() % aja::kRecordSize == 0, "the list holds whole records");
  if (!ok) return 0;
  for (char c : list) {
    const unsigned char b = static_cast<unsigned char>(c);
    fuzz::require(b == 0 || (b >= 0x20 && b != 0x7F), "no control byte of the text reaches the list");
  }
  fuzz::require(aja_to_text("1AJA.DBL", "2AJA.TXT"), "a list made from a text converts back to a text");
  fuzz::require(aja_to_list("2AJA.TXT", "2AJA.DBL"), "a text made from a list converts to a list");
  fuzz::require(fuzz::read_file("2AJA.DBL") == list, "the round trip gives the same list");
  return 0;
}
