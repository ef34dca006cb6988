// Placeholder until View mode lands: returns at once.
#include "zaro/view_mode.h"

namespace zaro {
int view_mode() { return 0; }
}  // namespace zaro
