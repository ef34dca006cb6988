#include "zaro/kept_output.h"

#include <cstdio>

#include "platform/console.h"

namespace zaro {
namespace {

// Written at the end of the run, once the terminal is itself again.
std::string g_kept;

}  // namespace

void stdout_text(const std::string& text) {
  if (con_active()) {
    g_kept += text;
    return;
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void stdout_flush_kept() {
  std::string t;
  t.swap(g_kept);
  if (t.empty()) return;
  std::fwrite(t.data(), 1, t.size(), stdout);
  std::fflush(stdout);
}

}  // namespace zaro
