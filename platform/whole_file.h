// The whole of a file read into memory at once: a regular file in one
// buffer of its size (a full log's .adx is tens of megabytes), read in pieces
// side by side; a file that grew while it was read, or one without a size (a
// pipe), gathered in a string.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file.h"
#include "platform/file_buffer.h"

namespace zaro {

struct WholeFile {
  FileBuffer data;
  size_t size = 0;       // bytes of data read
  std::string gathered;  // the whole text instead, when not empty
  bool past_most = false;  // the file holds more than the most asked for: nothing kept
  std::string_view bytes() const {
    return gathered.empty() ? std::string_view(data.data(), size) : std::string_view(gathered);
  }
};

// Every byte of the open file fd of files into out; fd is closed. False when
// a read failed or there was no memory for it. A file of more than `most`
// bytes is not kept (past_most), read no further than that.
bool read_whole(FileSystem& files, int fd, WholeFile* out, size_t most = SIZE_MAX);

}  // namespace zaro
