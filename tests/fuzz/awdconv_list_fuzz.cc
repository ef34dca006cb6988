// awdconv /t on any bytes as the AJA list file: the record reader. A list that
// converts gives a text that converts (/b) into a list that gives the same
// text again; a list that does not leaves whole lines only.
#include <string>

#include "awdconv/aja_convert.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Round round;
  fuzz::write_file("1AJA.DBL", data, size);
  const bool ok = aja_to_text("1AJA.DBL", "1AJA.TXT");
  const std::string text = fuzz::read_file("1AJA.TXT");
  fuzz::require(text.empty() || text.compare(text.size() - 2, 2, "\r\n") == 0, "the text holds whole lines");
  if (!ok) return 0;
  fuzz::require(aja_to_list("1AJA.TXT", "2AJA.DBL"), "a text made from a list converts to a list");
  fuzz::require(aja_to_text("2AJA.DBL", "2AJA.TXT"), "a list made from a text converts back to a text");
  fuzz::require(fuzz::read_file("2AJA.TXT") == fuzz::blanked_lines(text),
                "the round trip gives the same text, control bytes in it blanks");
  return 0;
}
