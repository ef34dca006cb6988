// The radio's answers (rigctld's lines) and the RIG value: any bytes read as
// an answer to "+f", to "+m" and to "\chk_vfo", and as a host:port.
#include <string>
#include <string_view>

#include "common/text_clean.h"
#include "platform/rig.h"
#include "tests/fuzz/fuzz_support.h"

// Gives the same whole input to four parsers in turn, none using another's result, so bytes that
// one takes may be refused by the next. A refusal is an ordinary outcome; only a broken property
// aborts, through fuzz::require.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Round round;
  std::string_view in(reinterpret_cast<const char*>(data), size);
  RigAnswer f = parse_freq_answer(in);
  fuzz::require(f.used <= size, "an answer takes no more than the bytes there");
  // The range binds a kOk result alone; with any other result hz is not looked at.
  fuzz::require(f.result != RigAnswer::kOk || (f.hz >= 1 && f.hz <= 1000000000000LL),
                "a frequency taken is one of 1 Hz to 1 THz");
  fuzz::require(!text_has_controls(f.why), "a reason (a line of the run's log) holds no control byte");
  RigAnswer m = parse_mode_answer(in);
  fuzz::require(!text_has_controls(m.why), "a reason (a line of the run's log) holds no control byte");
  fuzz::require(m.used <= size, "an answer takes no more than the bytes there");
  fuzz::require(m.result != RigAnswer::kOk || m.mode.size() <= 5, "a mode taken is a log mode");
  size_t used = 0;
  bool complete = false;
  // A vfo of -1 stands for nothing read, and used must stay within the input then too.
  int vfo = parse_chk_vfo(in, &used, &complete);
  fuzz::require(vfo >= -1 && vfo <= 1 && used <= size, "chk_vfo reads 0, 1 or nothing");
  RigAddress a;
  // Starts empty, so a refusal that writes no reason fails the check below.
  std::string err;
  if (parse_rig_address(in, &a, &err)) {
    fuzz::require(!a.host.empty() && a.port >= 1 && a.port <= 65535, "an address has a host and a port");
  } else {
    fuzz::require(!err.empty(), "a refused value says why");
  }
  return 0;
}
