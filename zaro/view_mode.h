// View mode: going through the stored log record by record and field by field.
#pragma once

#include "zaro/state.h"

namespace zaro {

// Runs View mode at g.log.current; returns 0 when the operator leaves it.
int view_mode(State& s);

}  // namespace zaro
