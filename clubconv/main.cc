// clubconv: converts the club list between club.txt (written with a text
// editor) and club.dbl, which zaro's club lookup searches. One conversion per
// run, in the direction given on the command line.
//
// Exit code: 0 after a conversion and for --help and --version; 1 for the
// usage text, a wrong switch and every error.
#include <clocale>

#include "clubconv/club_convert.h"
#include "common/command_line.h"
#include "common/cp932.h"

namespace {

void usage() {
  cp932_printf("usage: a>clubconv  /t | /b   <return>\n");
  // "\t/t : club.dbl を ﾃｷｽﾄﾌｧｲﾙに変換\n"
  cp932_printf("\t/t : club.dbl \x82\xF0 \xC3\xB7\xBD\xC4\xCC\xA7\xB2\xD9\x82\xC9\x95\xCF\x8A\xB7\n");
  // "\t/b : club.txt を club.dbl に変換\n"
  cp932_printf("\t/b : club.txt \x82\xF0 club.dbl \x82\xC9\x95\xCF\x8A\xB7\n");
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_CTYPE, "");  // standard output speaks the locale's character set
  // -b and -t are the switches written with "-", as DOS took them.
  if (int code = command_line_answer(argc, argv, "clubconv", usage, "bBtT"); code >= 0) return code;
  if (argc < 2) {
    usage();
    return 1;
  }
  // Only the second character counts: /t, -t and /tx all choose binary to text.
  char sw = argv[1][0] ? argv[1][1] : 0;
  if (sw == 't' || sw == 'T') return club_to_text();
  if (sw == 'b' || sw == 'B') return club_to_list();
  return 1;  // a wrong switch writes nothing
}
