// The control file: any bytes as ZARO.CFG. The reader either says why it
// cannot be used or leaves every value within its field and every switch Y or N.
#include <cstring>

#include "tests/fuzz/fuzz_support.h"
#include "zaro/control_file.h"
#include "tests/helpers/global_state.h"
#include "zaro/state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Round round;
  zaro::state_reset();
  fuzz::write_file("ZARO.CFG", data, size);
  if (!zaro::control_file_read(*zaro::g.files, "ZARO.CFG", &zaro::g.cfg)) return 0;  // said why
  const zaro::Config& c = zaro::g.cfg;
  fuzz::require(!c.data_path.empty(), "a control file read whole names a DATA_PATH");
  fuzz::require(c.data_path.find('\0') == std::string::npos, "DATA_PATH holds no zero byte");
  fuzz::require(memchr(c.freq, 0, sizeof c.freq) && memchr(c.rsnum, 0, sizeof c.rsnum) &&
                    memchr(c.memo, 0, sizeof c.memo),
                "FREQ, RSNUM and MEMO end within their fields");
  fuzz::require(c.rsnum[0] != 0 && c.memo[0] != 0, "RSNUM and MEMO are never left empty");
  auto yn = [](char v) { return v == 'Y' || v == 'N'; };
  fuzz::require(yn(c.autojump) && yn(c.knjqra) && yn(c.knjqth), "AUTOJUMP, KNJQRA, KNJQTH are Y or N");
  return 0;
}
