/*
 * Supplies a millisecond clock and spawn attributes; signals the parent ignores would stay ignored
 * across exec unless reset here.
 */
#include "platform/child_process.h"

#include <signal.h>
#include <time.h>

#include <initializer_list>

long monotonic_ms() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

void child_spawn_attributes(posix_spawnattr_t* sa, bool own_group) {
  posix_spawnattr_init(sa);
  sigset_t def;
  sigemptyset(&def);
  for (int s : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&def, s);
  posix_spawnattr_setsigdefault(sa, &def);
  short flags = POSIX_SPAWN_SETSIGDEF;
  if (own_group) {
    // Group 0 makes the child's own pid its group id; it takes effect only with the flag below.
    posix_spawnattr_setpgroup(sa, 0);
    flags |= POSIX_SPAWN_SETPGROUP;
  }
  posix_spawnattr_setflags(sa, flags);
}
