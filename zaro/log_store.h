// The log store: the log index file (.DBC, 14-byte entries: record number and
// Call) and the log data file (.DBL, 131-byte records: Date .. Grid), open from
// start-up to shutdown, with the index entry buffer, the record buffer and the
// entry buffer: a LogStore (zaro/state.h), which every function here takes.
// Every write reaches the file system before it returns. The store says nothing itself: what it ran into comes back as a
// LogStatus, and zaro/log_report.h says and shows it (a write that fails
// ends the program with "ｶｷｺﾐｴﾗｰ").
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file.h"
#include "zaro/state.h"

namespace zaro {

// Where each field lives: Call in the index entry (offset 2, 12 bytes), the
// others in the data record.
struct FieldSlot {
  int offset;
  int width;
};
extern const FieldSlot kFieldSlots[kFieldCount];

// What a store operation ran into: nothing (kOk), a message the operator
// must notice (kNotice: a new log, a torn tail), a log that takes no more
// records (kFull), or a failure after which the program cannot go on
// (kFatal). spoken is the CP932 message; detail, when not empty, a line for
// standard output naming the files and the cause (without "zaro: " and the
// line end).
struct LogStatus {
  enum Kind { kOk, kNotice, kFull, kFatal };
  Kind kind = kOk;
  const char* spoken = nullptr;
  std::string detail;
  bool ok() const { return kind == kOk; }
};

// Log file names from DATA_PATH and the control file name: DATA_PATH + the
// base name (up to its first "." after any leading dots) + ".DBC" / ".DBL".
void log_names(const std::string& data_path, const std::string& control_name,
               std::string* idx_name, std::string* dat_name);

// Opens or creates both files (kFatal on failure, see the messages in the
// .cc); sets the record count and current record number 0. Takes an
// exclusive lock on the index file: a second zaro on the same log is refused.
// The record count is the number of whole index entries, never more than the
// number of whole data records. An index file missing beside a data file that
// holds records: kFatal, and nothing is touched. A new log is kNotice
// "新規ﾃﾞｰﾀ作成しました"; files that do not agree kNotice "ﾌｶﾝｾﾞﾝﾅ ﾃﾞｰﾀｦ ﾑｼｼﾏｽ".
LogStatus log_store_open(LogStore& log, FileSystem& files, const std::string& data_path,
                         const std::string& control_name);
// Closes data then index file; a log of 0 records loses both files (unless
// one of them still holds a whole entry: nothing that might be read is removed).
void log_close(LogStore& log);
// Closes both files as they are, removing nothing (every end of the program
// other than the shutdown: the files stay as the last write left them).
void log_release(LogStore& log);

void log_read_entry(LogStore& log, int16_t n);   // index entry n into log.index_entry (unchanged past the end)
void log_read_record(LogStore& log, int16_t n);  // data record n into log.record (unchanged past the end)
// Reads up to n log records from record `first` on, the index entries into
// entries (n x 14 bytes) and the data records into records (n x 131 bytes).
// Returns how many were read whole from both files; the index entry buffer
// and the record buffer end holding the last of them, as if each had been
// read on its own.
int log_read_block(LogStore& log, int16_t first, int n, unsigned char* entries, unsigned char* records);
// Appends the entry buffer as record log.current (record count + 1). A log
// of 32767 records takes no more: kFull, writing nothing.
LogStatus log_store_append(LogStore& log);
// Appends n records at once from record log.count on: entries (n x 14
// bytes, the record numbers set here) and records (n x 131 bytes), the index
// entries in one write and then the records in one write, where n appends
// would take 2n. What reaches the disk is what n appends could have left. A
// write that fails is done again one record at a time, so that the records
// that fit are kept and the failure is the one the first record that did
// not fit ran into. *appended: how many are in the log. More than the log
// still takes: kFull, writing nothing. The count and log.current end past
// the last appended, the index entry buffer and the record buffer holding it.
LogStatus log_store_append_block(LogStore& log, unsigned char* entries, const unsigned char* records, int n,
                                 int* appended);
// As log_store_append_block, and every record of the log on the disk when
// it returns, whether or not the log syncs each write (an import adds its
// records so, once): the index and the data file synced side by side, the
// index on a thread of its own. A log whose index names no record yet has
// its first entry written and synced before anything else, so that no
// record can reach the disk beside an index without one; past that, the
// opening counts the records both files hold, whichever reached the disk
// first. A failed sync: its file's write error, the records counted.
LogStatus log_store_append_synced(LogStore& log, unsigned char* entries, const unsigned char* records, int n,
                                  int* appended);
LogStatus log_store_rewrite_entry(LogStore& log);   // log.index_entry at log.current
LogStatus log_store_rewrite_record(LogStore& log);  // log.record at log.current
// The first (all = false) or last (all = true) entry from record `start` on
// whose Call matches the pattern ("?" = any one character, letters without
// regard to case, the Call must begin with the pattern), with its record.
struct LogMatch {
  int16_t n = -1;                          // its record number, -1 for none
  unsigned char entry[kIndexEntrySize] = {};    // its index entry
  unsigned char record[kDataRecordSize] = {};  // its data record, when record_read
  bool record_read = false;
  unsigned char last_entry[kIndexEntrySize] = {};  // the last entry looked at, when looked
  bool looked = false;
  std::vector<int16_t> found;  // every matching record number up to n, in order
};
// The index is searched in the store's copy (log.index_copy, read from the
// file at the first search); the record found is read from the data file.
LogMatch log_find(LogStore& log, const char* pattern, int16_t start, bool all);
// log_find's record number, leaving the record found in log.record and the
// last entry looked at in log.index_entry (as the past-QSO check reads them).
// With found, every matching record number up to it is put there, in order.
int16_t log_search(LogStore& log, const char* pattern, int16_t start, bool all,
                   std::vector<int16_t>* found = nullptr);
// The store's copy of the index, read from the file when not yet held; *n:
// how many of its first entries are the log's (at most the record count).
const IndexCopy& log_index_copy(LogStore& log, long* n);
// An index entry written at entry n by a writer other than this store's own
// (the import's append): the copy takes it, so that it stays equal to the file.
// entry null: the write failed, the file may hold part of it, and the copy is
// read from the file again at the next search.
void log_index_written(LogStore& log, long n, const unsigned char* entry);
// Field f (not Call) of data record n read from the data file alone, within
// its width: the field's bytes only, not the whole record. Empty for a
// record past the record count, a read that fails, or Call.
std::string log_read_field(const LogStore& log, int16_t n, int f);
// Syncs both files to disk, the index first (used once at the end of a
// restore).
LogStatus log_store_sync(LogStore& log);
// Cuts both files to n records (record count at most n), the data file
// first, each cut synced before the next change: an overwriting restore
// leaves exactly the records it wrote, and a power cut during it leaves a
// log of whole records, never new call signs beside old records.
LogStatus log_store_truncate(LogStore& log, int16_t n);
// The restore mark: a small file beside the log, named as the log with
// ".DBR", that is there while an overwriting restore replaces the log. The
// log's own files keep their bytes (an older zaro opens them as ever); a
// start that finds the mark knows the log may hold only part of the text.
// The mark's name for the log whose index file is idx_name.
std::string log_restore_mark_name(const std::string& idx_name);
// True when the log that data_path and the control file name is marked.
bool log_restore_marked(const std::string& data_path, const std::string& control_name);
// The mark made beside the open log and on the disk (its folder synced)
// before anything of the log is cut.
LogStatus log_store_mark_restore(LogStore& log);
// The mark removed, its folder synced: called after the restored log's last
// sync.
LogStatus log_store_clear_restore_mark(LogStore& log);
// The message for a log that takes no more records ("ﾃﾞｰﾀｶﾞ ｲｯﾊﾟｲﾃﾞｽ").
const char* log_full_text();

// Field f of the last record read (Call from the index entry buffer), read
// within its width, zero-terminated into out (room for 33 bytes).
void record_field_get(const LogStore& log, int f, char* out);
// Stores text into field f of the index entry or record buffer, within the
// field's width, cut at a character boundary.
void record_field_put(LogStore& log, int f, const char* text);

}  // namespace zaro
