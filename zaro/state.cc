#include "zaro/state.h"

namespace zaro {

// The tests' State (tests/helpers/global_state.h): nothing of the program
// declares it.
extern State g;
State g;

void state_reset();
void state_reset() { g = State{}; }

}  // namespace zaro
