// The program-wide records of the station log, in one place: configuration,
// the log store with its three buffers, the dialogue's line buffer and the
// run's own values. Every concern reads and changes them through g; tests
// start from state_reset().
//
// Texts are CP932 bytes in fixed-size fields. File names are the exception:
// they are held whole (std::string), however long.
#pragma once
#include <cstdint>
#include <string>

namespace zaro {

struct Radio;  // zaro/radio.h

constexpr int NFIELDS = 12;
// Field numbers in screen order; they index every per-field table.
enum Field : int {
  F_CALL = 0, F_DATE, F_TIME, F_FRQ, F_HRS, F_MRS, F_QRA, F_QTH, F_JCCG, F_MEMO, F_QSL, F_GRID
};

constexpr int INDEX_SIZE = 14;    // log index entry: 2-byte record number, 12-byte Call
constexpr int RECORD_SIZE = 131;  // log data record: Date .. Grid
constexpr int SLOT_SIZE = 40;     // entry buffer slot: at most 39 bytes and a zero byte
constexpr int LINE_SIZE = 64;     // line buffer: at most 63 bytes and a zero byte
constexpr int AJA_SIZE = 72;      // AJA record: code 8, name 32, reading 32
constexpr int CLUB_SIZE = 81;     // club record: call 9, code 8, place 32, memo 32
constexpr int16_t MAX_RECORDS = 32767;

struct Config {
  std::string data_path;  // DATA_PATH, held whole
  std::string aja_path;   // AJAPATH, held whole
  std::string database1;  // DATABASE1, held whole
  char freq[13];          // FREQ, at most 12 bytes
  char rsnum[4];          // RSNUM, at most 3 bytes
  char memo[32];          // MEMO, at most 31 bytes
  char autojump;          // 'Y' or 'N'
  char knjqra;            // 'Y' or 'N'
  char knjqth;            // 'Y' or 'N'
  std::string rig;        // RIG: rigctld's host:port, held whole ("" = no radio)
  char rigspeak;          // RIGSPEAK: 'Y' or 'N'
};

struct LogStore {
  int idx_fd;  // log index file (.DBC), -1 when closed
  int dat_fd;  // log data file (.DBL), -1 when closed
  std::string idx_name, dat_name;
  int16_t count;    // record count
  int16_t current;  // current record number
  unsigned char index_entry[INDEX_SIZE];  // the entry last read or about to be rewritten
  unsigned char record[RECORD_SIZE];      // the record last read or about to be rewritten
  char entry[NFIELDS][SLOT_SIZE];         // the contact being entered
  bool sync;  // fdatasync each write (interactive use); a restore syncs once at its end
};

struct Run {
  std::string control_name;  // control file name, held whole
  bool switch_run;           // /t or /b: no screen, messages to standard output
  char date_text[14];        // Mmm/DD/YYYY, made once at start-up
  char remembered_call[LINE_SIZE];  // held whole (it comes from the line buffer or Call)
  int16_t past_qso;          // record number found by the last past-QSO check, -1 none
  char line_buf[LINE_SIZE];  // the message line's line buffer
  int speech_p1, speech_p2;  // the speech settings read at start-up
  Radio* radio;              // the radio of an ordinary run, null without one
};

struct State {
  Config cfg;
  LogStore log;
  Run run;
  unsigned char aja[AJA_SIZE];    // AJA record buffer: the record the last lookup found
  unsigned char club[CLUB_SIZE];  // club record buffer
};

extern State g;

// Sets every record to its value at the start of a run (files closed, texts
// empty, counts 0, past-QSO record number -1). Does not close open files.
void state_reset();

}  // namespace zaro
