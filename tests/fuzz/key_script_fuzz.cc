// The key script (ZARO_KEYS): any bytes as the script file, read item by item
// to its end or its first bad line, and each line parsed on its own too.
#include <deque>
#include <string>
#include <string_view>

#include "platform/key_script.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Round round;
  fuzz::write_file("KEYS", data, size);
  {
    KeyScript script;
    std::string err;
    fuzz::require(script.open("KEYS", err), "the script opens");
    ScriptItem item;
    KeyScript::Result r;
    long items = 0;
    while ((r = script.next(item, err)) == KeyScript::kItem) {
      ++items;
    }
    fuzz::require(r == KeyScript::kEnd || !err.empty(), "a bad line is named");
    fuzz::require(items <= static_cast<long>(size), "no more items than bytes");
  }
  std::string_view all(reinterpret_cast<const char*>(data), size);
  std::deque<ScriptItem> out;
  while (!all.empty()) {
    size_t lf = all.find('\n');
    std::string err;
    parse_key_script_line(all.substr(0, lf), out, err);
    if (lf == std::string_view::npos) break;
    all.remove_prefix(lf + 1);
  }
  return 0;
}
