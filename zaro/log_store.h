// The log store: the log index file (.DBC, 14-byte entries: record number and
// Call) and the log data file (.DBL, 131-byte records: Date .. Grid), open from
// start-up to shutdown, with the index entry buffer, the record buffer and the
// entry buffer in g.log. Every write reaches the file system before the
// program speaks again; a write that fails ends the program with "ｶｷｺﾐｴﾗｰ".
#pragma once
#include <cstdint>
#include <vector>

#include "zaro/state.h"

namespace zaro {

// Where each field lives: Call in the index entry (offset 2, 12 bytes), the
// others in the data record.
struct FieldSlot {
  int offset;
  int width;
};
extern const FieldSlot kFieldSlots[NFIELDS];

// Log file names from DATA_PATH and the control file name: DATA_PATH + the
// base name (up to its first "." after any leading dots) + ".DBC" / ".DBL".
void log_names(const std::string& data_path, const std::string& control_name,
               std::string* idx_name, std::string* dat_name);

// Opens or creates both files (ends the program on failure, see the messages
// in the .cc); sets the record count and current record number 0. Takes an
// exclusive lock on the index file: a second zaro on the same log is refused.
// The record count is the number of whole index entries, never more than the
// number of whole data records. An index file missing beside a data file that
// holds records: the program ends (exit code 1) and touches nothing.
// A new log is announced with "新規ﾃﾞｰﾀ作成しました": on the message line, or
// in a switch run spoken and printed as a line on standard output.
void log_open();
// Closes data then index file; a log of 0 records loses both files (unless
// one of them still holds a whole entry: nothing that might be read is removed).
void log_close();
// Closes both files as they are, removing nothing (every end of the program
// other than the shutdown: the files stay as the last write left them).
void log_release();

void log_read_entry(int16_t n);   // index entry n into g.log.index_entry (unchanged past the end)
void log_read_record(int16_t n);  // data record n into g.log.record (unchanged past the end)
// Reads up to n log records from record `first` on, the index entries into
// entries (n x 14 bytes) and the data records into records (n x 131 bytes).
// Returns how many were read whole from both files; the index entry buffer
// and the record buffer end holding the last of them, as if each had been
// read on its own.
int log_read_block(int16_t first, int n, unsigned char* entries, unsigned char* records);
// Appends the entry buffer as record g.log.current (record count + 1). A log
// of 32767 records takes no more: returns -1 after a spoken and shown message,
// writing nothing. Returns 0 after a write.
int log_append();
void log_rewrite_entry();   // g.log.index_entry at g.log.current
void log_rewrite_record();  // g.log.record at g.log.current
// Record number of the first (all = false) or last (all = true) entry from
// record `start` on whose Call matches the pattern ("?" = any one character,
// letters without regard to case, the Call must begin with the pattern), or -1.
// Leaves the last matching record in g.log.record and the last entry read in
// g.log.index_entry. With `matches`, every matching record number up to the
// one returned is added to it, in order.
int16_t log_search(const char* pattern, int16_t start, bool all, std::vector<int16_t>* matches = nullptr);
// Syncs both files to disk (used once at the end of a restore).
void log_sync();
// Cuts both files to n records (record count at most n): an overwriting
// restore leaves exactly the records it wrote.
void log_truncate(int16_t n);
// The message for a log that takes no more records ("ﾃﾞｰﾀｶﾞ ｲｯﾊﾟｲﾃﾞｽ").
const char* log_full_text();

// Field f of the last record read (Call from the index entry buffer), read
// within its width, zero-terminated into out (room for 33 bytes).
void record_field_get(int f, char* out);
// Stores text into field f of the index entry or record buffer, within the
// field's width, cut at a character boundary.
void record_field_put(int f, const char* text);

}  // namespace zaro
