// The interchange switches on a full log (32767 records), beside /t and /b of
// the same size (log_bench.cc): /e to .adi, .adx and .csv, and /i of each of
// those files into an empty log. Each runs as the switch run does, standard
// output to /dev/null, the station's zone Asia/Tokyo.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/full_log.h"
#include "zaro/program_exit.h"
#include "zaro/interchange/adif.h"
#include "zaro/interchange/adx.h"
#include "zaro/interchange/contact_map.h"
#include "zaro/interchange/ja_csv.h"
#include "zaro/interchange/station_time.h"
#include "zaro/interchange_run.h"
#include "zaro/state.h"

namespace fs = std::filesystem;
using namespace zaro;

namespace {

constexpr int kRecords = bench::kFullLog;

// Empty until setup_once has run, which makes it the mark that the files are being or have been
// made.
std::string g_dir;

// Texts that differ from record to record as a real log's do: a day and a
// minute of their own, four bands and modes, a name in kanji every tenth.
const char* text_of(int i, int f) {
  // One buffer per field, so a record's date and time do not overwrite each other. A returned text
  // holds only until the next call for the same field; write_full_log copies it at once.
  static char buf[kFieldCount][40];
  static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  static const char* const kFrq[4] = {"7.050_CW", "14.074_FT8", "21.200_SSB", "430.10 FM"};
  switch (f) {
    case kFieldDate:
      // Days stay within 1 to 28, so each date exists in its month. The month moves on every 28
      // records and the year every 336: record 32766 gets month index 6, day 7 and year 1994 + 97,
      // which is Jul/07/2091.
      std::snprintf(buf[f], sizeof buf[f], "%s/%02d/%04d", kMonths[i / 28 % 12], i % 28 + 1, 1994 + i / 336);
      return buf[f];
    case kFieldTime:
      // The minutes run on through the day and start again after 1440 records: record 1500 gets
      // 01:00.
      std::snprintf(buf[f], sizeof buf[f], "%02d:%02d", i / 60 % 24, i % 60);
      return buf[f];
    case kFieldFrq: return kFrq[i % 4];
    case kFieldQra: return i % 10 == 0 ? "\x8E\x52\x93\x63" : "TARO";  // 山田
    // A null makes write_full_log take the field's text from kPlainTexts.
    default: return nullptr;
  }
}

// Sends descriptor 1 to /dev/null for as long as the object lives. Both flushes matter: the first
// lets text already buffered reach the real output, the second drops the run's own buffered text
// before descriptor 1 is put back.
struct Quiet {
  Quiet() {
    std::fflush(stdout);
    out = dup(1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
  }
  ~Quiet() {
    std::fflush(stdout);
    dup2(out, 1);
    close(out);
  }
  int out;
};

// The log BASE.DBC / BASE.DBL of g_dir as a switch run holds it.
struct Run {
  // Opens the two files directly instead of through log_open, and creates those that do not exist,
  // which is how an import gets its empty log. The descriptors belong to this object, and its
  // destructor closes them.
  explicit Run(const char* base) {
    s.cfg.timezone = "Asia/Tokyo";
    s.run.switch_run = true;
    s.log.idx_name = g_dir + "/" + base + ".DBC";
    s.log.dat_name = g_dir + "/" + base + ".DBL";
    s.log.idx_fd = open(s.log.idx_name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    s.log.dat_fd = open(s.log.dat_name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    // The count comes from the index file's length: a new file gives 0, and a full log gives
    // 32767, the largest value an int16_t holds.
    s.log.count = static_cast<int16_t>(lseek(s.log.idx_fd, 0, SEEK_END) / kIndexEntrySize);
  }
  ~Run() {
    close(s.log.idx_fd);
    close(s.log.dat_fd);
  }
  template <class F>
  void operator()(F f) {
    // Declared outside the try, so output stays silenced while a ProgramExit unwinds and is
    // restored when this call returns. The exception ends only this run, and the benchmark process
    // goes on.
    Quiet q;
    try {
      f(s);
    } catch (const ProgramExit&) {
    }
  }
  State s{};
};

// Makes the full log and then exports it once to each format. The import, reader and limit
// benchmarks take those exports as their input, so each benchmark calls this before its timed
// loop.
void setup_once() {
  if (!g_dir.empty()) return;
  setenv("ZARO_SPEECH", "none", 1);
  g_dir = bench::make_scratch_dir("zaro-ixbench");
  // The call signs run from JA1000 to JA33766, so no two records share one.
  bench::write_full_log(g_dir, "L", [](int i, char* call, size_t size) { std::snprintf(call, size, "JA%d", 1000 + i); },
                        text_of);
  Run full("L");
  for (const char* ext : {"adi", "adx", "csv"}) {
    std::string name = g_dir + "/L." + ext;
    full([&](State& s) { export_run(s, name.c_str()); });
  }
}

// The log is opened once, ahead of the loop, and every pass writes the same OUT file, so the time
// covers the export and the switching of standard output, but not the opening of the log.
void export_to(benchmark::State& state, const char* ext) {
  setup_once();
  std::string name = g_dir + "/OUT." + ext;
  Run full("L");
  for (auto _ : state) full([&](State& s) { export_run(s, name.c_str()); });
  // The rate counts the log bytes of the records, not the text written; file_MB gives that text's
  // size in units of 1000000 bytes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kRecords * (kIndexEntrySize + kDataRecordSize));
  state.counters["file_MB"] = static_cast<double>(fs::file_size(name)) / 1e6;
}

// Every pass must start from an empty log, or the records of the pass before would still be there.
// Removing the old files is left out of the time, while creating the new ones, importing and
// closing them are in it.
void import_from(benchmark::State& state, const char* ext) {
  setup_once();
  std::string name = g_dir + "/L." + ext;
  long count = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(g_dir + "/E.DBC");
    fs::remove(g_dir + "/E.DBL");
    state.ResumeTiming();
    Run empty("E");
    empty([&](State& s) { import_run(s, name.c_str()); });
    // Taken before the Run goes out of scope at the end of the pass; the check after the loop
    // therefore judges the last pass.
    count = empty.s.log.count;
  }
  if (count != kRecords) state.SkipWithError("not every record went in");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fs::file_size(name)));
}

// The limits: for /e both log files read once and the export's bytes written
// once; for /i the file read once and both log files' bytes written once.
void export_limit(benchmark::State& state, const char* ext) {
  setup_once();
  // The export replaces its file whole: the text and the folder synced.
  bench::plain_read_write(state, {g_dir + "/L.DBC", g_dir + "/L.DBL"}, fs::file_size(g_dir + "/L." + ext),
                          g_dir + "/plain.out", bench::PlainSync::kFileAndFolder);
}
void import_limit(benchmark::State& state, const char* ext) {
  setup_once();
  // The import into an empty log makes a new log: its records synced, and
  // the folder that holds its files.
  bench::plain_read_write(state, {g_dir + "/L." + ext},
                          static_cast<size_t>(kRecords) * (kIndexEntrySize + kDataRecordSize), g_dir + "/plain.out",
                          bench::PlainSync::kFileAndFolder);
}
void BM_ExportAdiPlainReadWrite(benchmark::State& state) { export_limit(state, "adi"); }
void BM_ExportAdxPlainReadWrite(benchmark::State& state) { export_limit(state, "adx"); }
void BM_ExportCsvPlainReadWrite(benchmark::State& state) { export_limit(state, "csv"); }
void BM_ImportAdiPlainReadWrite(benchmark::State& state) { import_limit(state, "adi"); }
void BM_ImportAdxPlainReadWrite(benchmark::State& state) { import_limit(state, "adx"); }
void BM_ImportCsvPlainReadWrite(benchmark::State& state) { import_limit(state, "csv"); }
BENCHMARK(BM_ExportAdiPlainReadWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportAdxPlainReadWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportCsvPlainReadWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportAdiPlainReadWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportAdxPlainReadWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportCsvPlainReadWrite)->Unit(benchmark::kMillisecond);

void BM_ExportAdi(benchmark::State& state) { export_to(state, "adi"); }
void BM_ExportAdx(benchmark::State& state) { export_to(state, "adx"); }
void BM_ExportCsv(benchmark::State& state) { export_to(state, "csv"); }
void BM_ImportAdiIntoEmptyLog(benchmark::State& state) { import_from(state, "adi"); }
void BM_ImportAdxIntoEmptyLog(benchmark::State& state) { import_from(state, "adx"); }
void BM_ImportCsvIntoEmptyLog(benchmark::State& state) { import_from(state, "csv"); }
BENCHMARK(BM_ExportAdi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportAdx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportAdiIntoEmptyLog)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportAdxIntoEmptyLog)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportCsvIntoEmptyLog)->Unit(benchmark::kMillisecond);

// The readers alone, over the same files held in memory: what the import's
// reading costs apart from making contacts, matching and writing. Each
// record's call is touched, so that nothing is read for nothing.
std::string whole_file(const std::string& name) {
  // The string gets its full length first and is then filled in place; a short read aborts, so no
  // benchmark runs on part of a file.
  std::string s(fs::file_size(name), '\0');
  FILE* f = std::fopen(name.c_str(), "rb");
  if (!f || std::fread(s.data(), 1, s.size(), f) != s.size()) std::abort();
  std::fclose(f);
  return s;
}
void BM_ReadAdiOnly(benchmark::State& state) {
  setup_once();
  std::string text = whole_file(g_dir + "/L.adi");
  for (auto _ : state) {
    AdifFile file;
    std::string err;
    // The summed lengths, handed to DoNotOptimize below, keep the compiler from dropping the work
    // on the calls.
    size_t calls = 0;
    adi_read(text, &file, &err, [&](const AdifFields& r) { calls += r.value[kAdifCall].size(); });
    // Guards the figure: a reader that stopped early would look fast, so any count but 32767 is
    // reported as an error.
    if (file.records != kRecords) state.SkipWithError("not every record read");
    benchmark::DoNotOptimize(calls);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
void BM_ReadAdxOnly(benchmark::State& state) {
  setup_once();
  std::string text = whole_file(g_dir + "/L.adx");
  for (auto _ : state) {
    AdifFile file;
    std::string err;
    size_t calls = 0;
    adx_read(text, &file, &err, [&](const AdifFields& r) { calls += r.value[kAdifCall].size(); });
    if (file.records != kRecords) state.SkipWithError("not every record read");
    benchmark::DoNotOptimize(calls);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
void BM_SplitCsvOnly(benchmark::State& state) {
  setup_once();
  std::string text = whole_file(g_dir + "/L.csv");
  for (auto _ : state) {
    size_t calls = 0;
    // The splitter returns its row count itself, so no file object is needed as with the two ADIF
    // readers.
    long rows = ja_csv_split(text, [&](const CsvRow& r) { calls += r.fields[0].size(); });
    if (rows != kRecords) state.SkipWithError("not every line split");
    benchmark::DoNotOptimize(calls);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadAdiOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAdxOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitCsvOnly)->Unit(benchmark::kMillisecond);

// The readers with each record made a contact, as the import makes them
// (into room asked for anew, as each import's is): what the import costs
// apart from matching and writing.
template <class Read>
void contacts_of(benchmark::State& state, const std::string& text, Read read) {
  for (auto _ : state) {
    std::vector<ImportedContact> in;
    in.reserve(kRecords + 16);
    StationZone zone;
    std::string err;
    if (!zone.set("Asia/Tokyo", &err)) state.SkipWithError(err.c_str());
    read(text, in, zone);
    if (in.size() != kRecords) state.SkipWithError("not every record made a contact");
    benchmark::DoNotOptimize(in.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
template <class Reader>
void adif_contacts(benchmark::State& state, const char* ext, Reader reader) {
  setup_once();
  contacts_of(state, whole_file(g_dir + "/L." + ext), [&](const std::string& text, std::vector<ImportedContact>& in,
                                                          const StationZone& zone) {
    AdifFile file;
    std::string err;
    reader(text, &file, &err, [&](const AdifFields& r) {
      std::string why;
      if (!adif_to_contact(r, false, zone, &in.emplace_back(), &why)) in.pop_back();
    });
  });
}
void BM_AdiContactsOnly(benchmark::State& state) { adif_contacts(state, "adi", adi_read); }
void BM_AdxContactsOnly(benchmark::State& state) { adif_contacts(state, "adx", adx_read); }
void BM_CsvContactsOnly(benchmark::State& state) {
  setup_once();
  contacts_of(state, whole_file(g_dir + "/L.csv"), [&](const std::string& text, std::vector<ImportedContact>& in,
                                                      const StationZone& zone) {
    ja_csv_split(text, [&](const CsvRow& r) {
      std::string why;
      if (!ja_csv_to_contact(r, zone, &in.emplace_back(), &why)) in.pop_back();
    });
  });
}
BENCHMARK(BM_AdiContactsOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdxContactsOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvContactsOnly)->Unit(benchmark::kMillisecond);

}  // namespace
