// Placeholder until the entry dialogue lands: returns at once.
#include "zaro/input_mode.h"

namespace zaro {
void input_mode() {}
}  // namespace zaro
