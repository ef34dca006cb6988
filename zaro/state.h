// The records of one run of the station log, in one place: configuration,
// the log store with its three buffers and the run's own values. zaro_main
// holds them (a fresh run is State{}) and hands each concern what it uses.
//
// Texts are CP932 bytes in fixed-size fields. File names are the exception:
// they are held whole (std::string), however long.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "common/aja_record.h"
#include "common/club_record.h"
#include "platform/file.h"
#include "zaro/index_copy.h"

namespace zaro {

struct Radio;     // zaro/radio.h
struct Cluster;   // zaro/cluster.h
class LabelJobs;  // zaro/qsl_label.h

constexpr int kFieldCount = 12;
// Field numbers in screen order; they index every per-field table.
enum Field : int {
  kFieldCall = 0, kFieldDate, kFieldTime, kFieldFrq, kFieldHrs, kFieldMrs, kFieldQra, kFieldQth, kFieldJccg, kFieldMemo, kFieldQsl, kFieldGrid
};

constexpr int kIndexEntrySize = 14;    // log index entry: 2-byte record number, 12-byte Call
constexpr int kDataRecordSize = 131;  // log data record: Date .. Grid
constexpr int kSlotSize = 40;     // entry buffer slot: at most 39 bytes and a zero byte
constexpr int kLineSize = 64;     // line buffer: at most 63 bytes and a zero byte
constexpr int kAjaRecordSize = static_cast<int>(aja::kRecordSize);    // common/aja_record.h
constexpr int kClubRecordSize = static_cast<int>(club::kRecordSize);  // common/club_record.h
constexpr int16_t kMaxRecords = 32767;

struct Config {
  std::string data_path;  // DATA_PATH, held whole
  std::string aja_path;   // AJAPATH, held whole
  std::string database1;  // DATABASE1, held whole
  char freq[13] = {};     // FREQ, at most 12 bytes
  char rsnum[4] = {};     // RSNUM, at most 3 bytes
  char memo[32] = {};     // MEMO, at most 31 bytes
  char autojump = 0;      // 'Y' or 'N' (0 before the control file is read)
  char knjqra = 0;        // 'Y' or 'N'
  char knjqth = 0;        // 'Y' or 'N'
  std::string timezone;   // TIMEZONE, held whole: the station's zone for ADIF's UTC ("" = the process's)
  std::string rig;        // RIG: rigctld's host:port, held whole ("" = no radio)
  char rigspeak = 0;      // RIGSPEAK: 'Y' or 'N'
  char rigtune = 0;       // RIGTUNE: 'Y' (a spot taken tunes the radio) or 'N'
  std::string cluster;    // CLUSTER: the DX cluster's host:port, held whole ("" = none)
  std::string mycall;     // MYCALL: the operator's call sign, the cluster's login
  std::string clusterspeak;  // CLUSTERSPEAK: N, Y or NEW, as written ("" = NEW)
  std::string clusterbands;  // CLUSTERBANDS: "40m,20m,..." as written ("" = every band)
};

struct LogStore {
  int idx_fd = -1;  // log index file (.DBC), -1 when closed
  int dat_fd = -1;  // log data file (.DBL), -1 when closed
  std::string idx_name, dat_name;
  int16_t count = 0;    // record count
  int16_t current = 0;  // current record number
  unsigned char index_entry[kIndexEntrySize] = {};  // the entry last read or about to be rewritten
  unsigned char record[kDataRecordSize] = {};      // the record last read or about to be rewritten
  char entry[kFieldCount][kSlotSize] = {};         // the contact being entered
  bool sync = false;  // fdatasync each write (interactive use); a restore syncs once at its end
  FileSystem* files = &posix_files();  // the files are opened through it (log_store_open sets it)
  // The index file's whole entries (at most kMaxRecords) as the searches
  // see them, read once at the first search and kept equal to the file by
  // every write through the store (zaro holds the log's lock: nothing else
  // writes it); index_held false until then and after the files are closed.
  IndexCopy index_copy;
  bool index_held = false;
};

struct Run {
  std::string control_name = "ZARO.CFG";  // control file name, held whole
  bool switch_run = false;   // /t or /b: no screen, messages to standard output
  char date_text[14] = {};   // Mmm/DD/YYYY, made once at start-up
  char remembered_call[kLineSize] = {};  // held whole (it comes from the line buffer or Call)
  int16_t past_qso = -1;     // record number found by the last past-QSO check, -1 none
  int speech_p1 = 0, speech_p2 = 0;  // the speech settings read at start-up
  Radio* radio = nullptr;    // the radio of an ordinary run, null without one
  Cluster* cluster = nullptr;  // the DX cluster of an ordinary run, null without one
  std::string call_frq;      // a spot taken: the Frq&Mode its call sign's follow-ups take
  LabelJobs* labels = nullptr;  // an ordinary run's labels on their way to the printer
};

struct State {
  Config cfg;
  LogStore log;
  Run run;
  unsigned char aja[kAjaRecordSize] = {};    // AJA record buffer: the record the last lookup found
  unsigned char club[kClubRecordSize] = {};  // club record buffer
  FileSystem* files = &posix_files();  // every file of the run goes through it
};

}  // namespace zaro
