// How long a test waits before it calls a run hung. A wait in a test only
// catches a hang: it is generous enough for a machine busy with other work
// (every core loaded), and a test that passes never waits it out. Speed is
// measured by the benchmarks (bench/), never by a test.
#pragma once

constexpr int kHangMs = 30000;
constexpr int kHangSeconds = kHangMs / 1000;
