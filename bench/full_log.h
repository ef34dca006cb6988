// What the benchmarks on a full log share: a scratch directory removed at
// exit, a full log (32767 records) written straight into its two files, and
// that log made the one open log of the program-wide records.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "zaro/state.h"

namespace bench {

constexpr int kFullLog = zaro::kMaxRecords;

// The field texts of every record unless a benchmark gives its own, indexed
// by field number ([kFieldCall] unused: the call sign is in the index).
extern const char* const kPlainTexts[zaro::kFieldCount];

// Writes bytes to path, whole; aborts on any failure.
void write_bytes(const std::string& path, const std::vector<char>& bytes);

// The limit of a batch run: each input file read once front to back in 64 KB
// pieces, and out_bytes written once to out_path (made anew each time), in
// 64 KB pieces: one plain read of the input and one plain write of the output.
// sync: what the operation it is the limit of makes sure of on the disk:
// nothing, the output's bytes (fdatasync), or its bytes and its folder's
// entry for it (fsync of the folder too), as a text replaced whole is.
enum class PlainSync { kNone, kFile, kFileAndFolder };
void plain_read_write(benchmark::State& state, const std::vector<std::string>& inputs, size_t out_bytes,
                      const std::string& out_path, PlainSync sync = PlainSync::kNone);

// A new directory /tmp/PREFIX-XXXXXX, removed with all it holds at exit.
// Aborts when it cannot be made.
std::string make_scratch_dir(const char* prefix);

// Writes dir/BASE.DBC and dir/BASE.DBL: kFullLog records, entry i naming
// record i, its call sign written by call(i, out, size), each field f of its
// record text(i, f), or kPlainTexts[f] where text is null or returns null.
void write_full_log(const std::string& dir, const char* base,
                    void (*call)(int i, char* out, size_t size),
                    const char* (*text)(int i, int f) = nullptr);

// The records of a fresh run, set once per process before any benchmark
// touches the log: a zero-initialised log store would name descriptor 0.
void fresh_state_once();

// Makes dir/<CONTROL's base>.DBC/.DBL the one open log, unless it already is
// (another benchmark of this binary may have opened its own before): closes
// the open one, sets DATA_PATH to dir, runs configure (when given) for the
// rest of the configuration, and opens it. Aborts unless it holds kFullLog
// records.
void use_full_log(const std::string& dir, const char* control, void (*configure)() = nullptr);

}  // namespace bench
