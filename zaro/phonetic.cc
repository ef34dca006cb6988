#include "zaro/phonetic.h"

#include "common/cp932.h"
#include "platform/speech.h"
#include "zaro/texts.h"

namespace zaro {

void read_out_call(const char* call) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(call);
  while (*p) {
    // A double-byte character is no digit or letter of the alphabet, whatever
    // its second byte looks like: it is passed over whole.
    if (cp932_is_lead(*p) && p[1] != 0) {
      p += 2;
      continue;
    }
    for (const char* e : text::kReading) {
      if (static_cast<unsigned char>(e[0]) == *p) {
        speak(e + 1);
        break;
      }
    }
    ++p;
  }
}

}  // namespace zaro
