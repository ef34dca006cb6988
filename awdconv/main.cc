// awdconv: converts the AJA list of each call area between the AJA text file
// (nAJA.TXT, written with a text editor) and the AJA list file (nAJA.DBL)
// that zaro searches. The direction is chosen once on the command line; then
// the operator gives one area key after another until ESC.
//
// Exit code: 1, after ESC as after an error; 0 only for --help and --version.
#include <clocale>
#include <cstdio>
#include <string>

#include "awdconv/aja_convert.h"
#include "awdconv/area_key.h"
#include "common/command_line.h"
#include "common/cp932.h"

namespace {

void usage() {
  cp932_printf("\n  usage: awdconv  /t | /b    <return>\n");
  cp932_printf("\t/t :   aja.dbl(binary) -> aja.txt(text)\n");
  cp932_printf("\t/b :  aja.txt(text) -> aja.dbl(binary)\n");
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_CTYPE, "");  // standard output speaks the locale's character set
  // -b and -t are the switches written with "-", as DOS took them.
  if (int code = command_line_answer(argc, argv, "awdconv", usage, "bBtT"); code >= 0) return code;
  if (argc < 2) {
    usage();
    return 1;
  }
  // Only the second character counts: /b, -b and /bx all choose text to binary.
  char sw = argv[1][0] ? argv[1][1] : 0;
  bool to_list;
  if (sw == 'b' || sw == 'B') {
    to_list = true;
    cp932_printf("\nZaro\xC3\xDE\xB0\xC0\x8D\xEC\x90\xAC  \n");  // "\nZaroﾃﾞｰﾀ作成  \n"
  } else if (sw == 't' || sw == 'T') {
    to_list = false;
    cp932_printf("\n\xC3\xB7\xBD\xC4\xC3\xDE\xB0\xC0\x8D\xEC\x90\xAC  \n");  // "\nﾃｷｽﾄﾃﾞｰﾀ作成  \n"
  } else {
    cp932_printf("switch error");
    return 1;
  }
  cp932_printf("esc\xB7\xB0\x82\xC5\x8FI\x97\xB9\n\n");  // "escｷｰで終了\n\n"
  for (;;) {
    cp932_printf("\n\x83G\x83\x8A\x83" "A\x83i\x83\x93\x83o\x81[?: ");  // "\nエリアナンバー?: "
    int key = area_key_read();
    if (key == kAreaKeyEnd) return 1;
    std::string area(1, static_cast<char>(key));
    std::string list_name = area + "AJA.DBL";
    std::string text_name = area + "AJA.TXT";
    bool ok = to_list ? aja_to_list(text_name, list_name) : aja_to_text(list_name, text_name);
    if (!ok) return 1;
    cp932_printf("   ok\n");
  }
}
