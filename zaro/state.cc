#include "zaro/state.h"

namespace zaro {

State g;

void state_reset() { g = State{}; }

}  // namespace zaro
