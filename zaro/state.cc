#include "zaro/state.h"

#include <cstring>

namespace zaro {

State g;

void state_reset() {
  g.cfg.data_path.clear();
  g.cfg.aja_path.clear();
  g.cfg.database1.clear();
  std::memset(g.cfg.freq, 0, sizeof g.cfg.freq);
  std::memset(g.cfg.rsnum, 0, sizeof g.cfg.rsnum);
  std::memset(g.cfg.memo, 0, sizeof g.cfg.memo);
  g.cfg.autojump = g.cfg.knjqra = g.cfg.knjqth = 0;
  g.cfg.rig.clear();
  g.cfg.rigspeak = 0;

  g.log.idx_fd = g.log.dat_fd = -1;
  g.log.idx_name.clear();
  g.log.dat_name.clear();
  g.log.count = g.log.current = 0;
  std::memset(g.log.index_entry, 0, sizeof g.log.index_entry);
  std::memset(g.log.record, 0, sizeof g.log.record);
  std::memset(g.log.entry, 0, sizeof g.log.entry);
  g.log.sync = false;

  g.run.control_name = "ZARO.CFG";
  g.run.switch_run = false;
  std::memset(g.run.date_text, 0, sizeof g.run.date_text);
  std::memset(g.run.remembered_call, 0, sizeof g.run.remembered_call);
  g.run.past_qso = -1;
  std::memset(g.run.line_buf, 0, sizeof g.run.line_buf);
  g.run.speech_p1 = g.run.speech_p2 = 0;
  g.run.radio = nullptr;

  std::memset(g.aja, 0, sizeof g.aja);
  std::memset(g.club, 0, sizeof g.club);
}

}  // namespace zaro
