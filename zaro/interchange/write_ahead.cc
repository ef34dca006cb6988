#include "zaro/interchange/write_ahead.h"

#include <cstring>
#include <system_error>

namespace zaro {

WriteAhead::WriteAhead(LogStore& log, size_t most)
    : log_(log), most_(most), images_(new const RecordImage*[most ? most : 1]),
      records_(new unsigned char[(most ? most : 1) * kDataRecordSize]) {
  try {
    thread_ = std::thread([this] { run(); });
  } catch (const std::system_error&) {
    // Written with the rest at the append.
  }
}

WriteAhead::~WriteAhead() { finish(); }

void WriteAhead::hand_over() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    ready_ = added_;
  }
  cv_.notify_one();
}

GatheredRecords WriteAhead::finish() {
  if (thread_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(mu_);
      ready_ = added_;
      stop_ = true;
    }
    cv_.notify_one();
    thread_.join();
  }
  return GatheredRecords{records_.get(), gathered_, on_file_};
}

void WriteAhead::run() {
  // Each time, all that was handed over since the last write: the writes
  // are few, and the end waits for what is left (the last piece's records).
  for (;;) {
    size_t ready;
    bool stop;
    {
      std::unique_lock<std::mutex> lock(mu_);
      cv_.wait(lock, [this] { return stop_ || ready_ > gathered_; });
      ready = ready_;
      stop = stop_;
    }
    const size_t from = gathered_;
    for (size_t k = from; k < ready; ++k) std::memcpy(&records_[k * kDataRecordSize], images_[k]->record(), kDataRecordSize);
    gathered_ = ready;
    if (!failed_ && ready > from) {
      unsigned char first[kIndexEntrySize];
      std::memcpy(first, images_[0]->entry(), kIndexEntrySize);
      touched_ = true;
      LogStatus st = log_store_write_ahead(log_, first, &records_[from * kDataRecordSize], static_cast<int>(from),
                                           static_cast<int>(ready - from));
      // After a failure nothing more is written ahead: the append writes
      // the rest, and meets the failure where it belongs.
      if (st.ok()) {
        on_file_ = ready;
      } else {
        failed_ = true;
      }
    }
    if (stop) return;
  }
}

}  // namespace zaro
