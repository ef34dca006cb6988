/*
 * Counts the processors in this process's affinity mask, or failing that the hardware's, which may
 * be 0.
 */
#include "platform/stretches.h"

#include <sched.h>

size_t usable_processors() {
  cpu_set_t set;
  size_t n = sched_getaffinity(0, sizeof set, &set) == 0 ? static_cast<size_t>(CPU_COUNT(&set))
                                                          : std::thread::hardware_concurrency();
  return std::max<size_t>(n, 1);
}
