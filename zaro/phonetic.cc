#include "zaro/phonetic.h"

#include "common/cp932.h"
#include "platform/speech.h"

namespace zaro {
namespace {

// Each entry is its character followed by the reading that is spoken for it.
constexpr const char* kReading[36] = {
    "0\xBE\xDE\xDB",  // "0ｾﾞﾛ"
    "1\xDC\xDD",  // "1ﾜﾝ"
    "2\xC2\xB0",  // "2ﾂｰ"
    "3\xBD\xD8\xB0",  // "3ｽﾘｰ"
    "4\xCC\xAB\xB0",  // "4ﾌｫｰ"
    "5\xCC\xA7\xB2\xCC\xDE",  // "5ﾌｧｲﾌﾞ"
    "6\xBC\xAF\xB8\xBD",  // "6ｼｯｸｽ"
    "7\xBE\xCC\xDE\xDD",  // "7ｾﾌﾞﾝ"
    "8\xB4\xB2\xC4",  // "8ｴｲﾄ"
    "9\xC5\xB2\xDD",  // "9ﾅｲﾝ"
    "A\xB1\xD9\xCC\xA7",  // "Aｱﾙﾌｧ"
    "B\xCC\xDE\xD7\xCE\xDE\xB0",  // "Bﾌﾞﾗﾎﾞｰ"
    "C\xC1\xAC\xB0\xD8\xB0",  // "Cﾁｬｰﾘｰ"
    "D\xC3\xDE\xD9\xC0",  // "Dﾃﾞﾙﾀ"
    "E\xB4\xBA\xB0",  // "Eｴｺｰ"
    "F\xCC\xAB\xB8\xBD\xC4\xDB\xAF\xC4",  // "Fﾌｫｸｽﾄﾛｯﾄ"
    "G\xBA\xDE\xD9\xCC",  // "Gｺﾞﾙﾌ"
    "H\xCE\xC3\xD9",  // "Hﾎﾃﾙ"
    "I\xB2\xDD\xC3\xDE\xA8\xB1",  // "Iｲﾝﾃﾞｨｱ"
    "J\xBC\xDE\xAD\xD8\xB4\xAF\xC4",  // "Jｼﾞｭﾘｴｯﾄ"
    "K\xB7\xDB",  // "Kｷﾛ"
    "L\xD8\xCF",  // "Lﾘﾏ"
    "M\xCF\xB2\xB8",  // "Mﾏｲｸ"
    "N\xC9\xCD\xDE\xDD\xCA\xDE\xB0",  // "Nﾉﾍﾞﾝﾊﾞｰ"
    "O\xB5\xBD\xB6\xB0",  // "Oｵｽｶｰ"
    "P\xCA\xDF\xCA\xDF",  // "Pﾊﾟﾊﾟ"
    "Q\xB9\xCD\xDE\xAF\xB8",  // "Qｹﾍﾞｯｸ"
    "R\xDB\xD0\xB5",  // "Rﾛﾐｵ"
    "S\xBC\xB1\xD7",  // "Sｼｱﾗ"
    "T\xC0\xDD\xBA\xDE",  // "Tﾀﾝｺﾞ"
    "U\xD5\xC6\xCC\xAB\xB0\xD1",  // "Uﾕﾆﾌｫｰﾑ"
    "V\xCB\xDE\xB8\xC0\xB0",  // "Vﾋﾞｸﾀｰ"
    "W\xB3\xB2\xBD\xB7\xB0",  // "Wｳｲｽｷｰ"
    "X\xB4\xAF\xB8\xBD\xDA\xB2",  // "Xｴｯｸｽﾚｲ"
    "Y\xD4\xDD\xB7\xB0",  // "Yﾔﾝｷｰ"
    "Z\xBD\xDE\xD9",  // "Zｽﾞﾙ"
};

}  // namespace

void read_out_call(const char* call) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(call);
  while (*p) {
    // A double-byte character is no digit or letter of the alphabet, whatever
    // its second byte looks like: it is passed over whole.
    if (cp932_is_lead(*p) && p[1] != 0) {
      p += 2;
      continue;
    }
    for (const char* e : kReading) {
      if (static_cast<unsigned char>(e[0]) == *p) {
        speak(e + 1);
        break;
      }
    }
    ++p;
  }
}

}  // namespace zaro
