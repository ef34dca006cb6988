// What the helpers the program starts (the input method's remote, the
// printer command) have in common: a clock for their time limits and the
// signal handling they start with.
#pragma once
#include <spawn.h>

// Milliseconds on the monotonic clock.
long monotonic_ms();

// Initialises sa so that the child starts with default handling of the
// signals the program catches or ignores (SIGPIPE, SIGINT, SIGTERM, SIGHUP,
// SIGQUIT); own_group puts it in a process group of its own, to be ended
// whole. The caller destroys sa.
void child_spawn_attributes(posix_spawnattr_t* sa, bool own_group);
