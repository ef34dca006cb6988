// The records an import adds, written to the log's data file on a thread of
// their own while the rest of the text is still being matched
// (log_store_write_ahead), so that little is left to write, and to wait
// for at the sync, when the import appends them. The records are handed
// over in the order the log will hold them, and each is left unchanged from
// add() until finish().
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>

#include "zaro/interchange/log_records.h"
#include "zaro/log_store.h"

namespace zaro {

class WriteAhead {
 public:
  // For up to `most` records after the log's. Without a thread for it,
  // nothing is written ahead.
  WriteAhead(LogStore& log, size_t most);
  ~WriteAhead();
  WriteAhead(const WriteAhead&) = delete;
  WriteAhead& operator=(const WriteAhead&) = delete;

  // The next record; past `most`, none is taken any more.
  void add(const RecordImage& r) {
    if (added_ < most_) images_[added_++] = &r;
  }
  // The records added so far, to be written.
  void hand_over();
  // Waits until the thread has written all that was added. The records'
  // bytes as gathered (room for `most`), how many were gathered, and how
  // many of those are in the data file (after a failed write, those before
  // it); the append writes the rest.
  GatheredRecords finish();
  size_t room() const { return most_; }
  // Whether any of the log's files may have been written.
  bool touched() const { return touched_; }

 private:
  void run();

  LogStore& log_;
  const size_t most_;
  std::unique_ptr<const RecordImage*[]> images_;
  std::unique_ptr<unsigned char[]> records_;
  size_t added_ = 0;  // (the calling thread's)
  std::mutex mu_;
  std::condition_variable cv_;
  size_t ready_ = 0;  // handed over (under mu_)
  bool stop_ = false;
  // The thread's, read once it has ended.
  size_t gathered_ = 0, on_file_ = 0;
  bool failed_ = false, touched_ = false;
  std::thread thread_;
};

}  // namespace zaro
