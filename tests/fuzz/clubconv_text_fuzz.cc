// clubconv /b on any bytes as club.txt. A text that converts gives a club.dbl
// that converts back (/t) into a text that gives the same club.dbl again; a
// text that does not leaves whole records only.
#include <string>

#include "clubconv/club_convert.h"
#include "common/club_record.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Round round;
  fuzz::write_file("club.txt", data, size);
  const int code = club_to_list();
  fuzz::require(code == 0 || code == 1, "exit code 0 or 1");
  const std::string list = fuzz::read_file("club.dbl");
  fuzz::require(list.size() % club::kRecordSize == 0, "club.dbl holds whole records");
  if (code != 0) return 0;
  for (char c : list) {
    const unsigned char b = static_cast<unsigned char>(c);
    fuzz::require(b == 0 || (b >= 0x20 && b != 0x7F), "no control byte of the text reaches the list");
  }
  fuzz::require(club_to_text() == 0, "a club.dbl made from a text converts back to a text");
  fuzz::require(club_to_list() == 0, "a text made from club.dbl converts to club.dbl");
  fuzz::require(fuzz::read_file("club.dbl") == list, "the round trip gives the same club.dbl");
  return 0;
}
