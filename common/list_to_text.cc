/*
 * Reads records in blocks, turns each into a line through to_text and gathers the lines in a
 * BlockWriter, which is flushed after each block and before a bad record is reported.
 */
#include "common/list_to_text.h"

#include <algorithm>
#include <vector>

#include "common/block_writer.h"
#include "common/record_file.h"

ListToText list_to_text(int in, int out, long records, size_t record_size, size_t line_max,
                        size_t (*to_text)(const unsigned char* rec, char* line), size_t no_line) {
  constexpr long kBlock = 1024;  // a block of about 64 KB, used again for each
  std::vector<unsigned char> block(static_cast<size_t>(kBlock) * record_size);
  // The two extra bytes hold the CR LF after a line of full length.
  std::vector<char> line(line_max + 2);
  BlockWriter text(out);
  for (long first = 0; first < records; first += kBlock) {
    // 2500 records are read as 1024, 1024 and 452.
    long want = std::min(kBlock, records - first);
    long got = rec_read_block(in, first, record_size, block.data(), want);
    for (long i = 0; i < got; ++i) {
      const size_t n = to_text(block.data() + static_cast<size_t>(i) * record_size, line.data());
      if (n == no_line) {
        // The lines before it are written first, as they would have been one by one.
        if (!text.flush()) return {ListToText::kWriteError, 0};
        return {ListToText::kBadRecord, first + i};
      }
      line[n] = '\r';
      line[n + 1] = '\n';
      if (!text.add(line.data(), n + 2)) return {ListToText::kWriteError, 0};
    }
    if (!text.flush()) return {ListToText::kWriteError, 0};
    // Tested after the flush, so whole records read before a short read still reach the output.
    if (got < want) return {ListToText::kReadError, 0};
  }
  return {};
}
