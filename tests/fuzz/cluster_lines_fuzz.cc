// The DX cluster's bytes: any bytes made into lines (telnet, escapes and
// controls taken out, lines cut at 1 KB), each line read as a spot; what a
// spot keeps is printable ASCII alone.
#include <string>
#include <string_view>
#include <vector>

#include "platform/cluster.h"
#include "tests/fuzz/fuzz_support.h"
#include "zaro/spots.h"

namespace {
bool printable(const std::string& s) {
  for (char c : s) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Round round;
  std::string_view in(reinterpret_cast<const char*>(data), size);
  ClusterText text;
  std::vector<std::string> lines;
  // In two pieces, cut where the first byte says: the pieces must not matter.
  size_t cut = size ? data[0] % (size + 1) : 0;
  text.feed(in.substr(0, cut), &lines);
  text.feed(in.substr(cut), &lines);
  ClusterText whole;
  std::vector<std::string> again;
  whole.feed(in, &again);
  fuzz::require(lines == again && text.partial() == whole.partial(), "the lines do not depend on the pieces");
  lines.push_back(text.partial());
  for (const std::string& l : lines) {
    fuzz::require(l.size() <= ClusterText::kMaxLine, "a line is at most 1 KB");
    for (char c : l) fuzz::require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F, "no control byte in a line");
    (void)cluster_is_login_prompt(l);
    std::optional<zaro::Spot> s = zaro::parse_spot_line(l);
    if (!s) continue;
    fuzz::require(s->hz > 0, "a spot has a frequency");
    fuzz::require(s->call.size() >= 3 && s->call.size() <= 12, "a spot's call sign is a call sign");
    fuzz::require(printable(s->call) && printable(s->spotter) && printable(s->comment) && printable(s->time) &&
                      printable(s->mode),
                  "a spot keeps printable ASCII alone");
    (void)zaro::spot_frequency_text(*s);
  }
  return 0;
}
