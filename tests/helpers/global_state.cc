// The one State of the tests, benchmarks and fuzz targets that drive the
// program's concerns in-process (declared in global_state.h). The program
// itself holds its State in zaro_main and hands it down.
#include "tests/helpers/global_state.h"

namespace zaro {

State g;

void state_reset() { g = State{}; }

}  // namespace zaro
