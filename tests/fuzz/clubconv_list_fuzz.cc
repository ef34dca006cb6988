// clubconv /t on any bytes as club.dbl. A club.dbl that converts gives a text
// that converts (/b) into a club.dbl that gives the same text again; one that
// does not leaves whole lines only.
#include <string>

#include "clubconv/club_convert.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Round round;
  fuzz::write_file("club.dbl", data, size);
  const int code = club_to_text();
  fuzz::require(code == 0 || code == 1, "exit code 0 or 1");
  const std::string text = fuzz::read_file("club.txt");
  fuzz::require(text.empty() || text.compare(text.size() - 2, 2, "\r\n") == 0, "club.txt holds whole lines");
  if (code != 0) return 0;
  fuzz::require(club_to_list() == 0, "a text made from club.dbl converts to club.dbl");
  fuzz::require(club_to_text() == 0, "club.dbl made from a text converts back to a text");
  fuzz::require(fuzz::read_file("club.txt") == fuzz::blanked_lines(text),
                "the round trip gives the same text, control bytes in it blanks");
  return 0;
}
