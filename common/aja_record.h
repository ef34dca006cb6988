// The AJA list record and the line of the AJA text file that stands for it:
// the one layout awdconv writes and reads and zaro's AJA lookup searches.
//
// AJA list file: records of 72 bytes, no header. Each field holds a text
// followed by a zero byte; the bytes after it are written as zeros.
//   offset 0  code     8 bytes (text of at most 7)
//   offset 8  name    32 bytes (text of at most 30)
//   offset 40 reading 32 bytes (text of at most 30)
// AJA text file: one line per record, "code,name,reading" with CR LF; the
// reading is the rest of the line after the second comma.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace aja {

constexpr size_t kRecordSize = 72;
constexpr size_t kCodeAt = 0, kCodeSlot = 8, kCodeMax = 7;
constexpr size_t kNameAt = 8, kNameSlot = 32, kNameMax = 30;
constexpr size_t kReadingAt = 40, kReadingSlot = 32, kReadingMax = 30;

// Cuts one text line (without its line end) into a record: the code up to the
// first comma, the name up to the second, the reading the rest; a field that
// the line leaves out, or gives as nothing, is empty. False when the line
// cannot be a record: a field longer than its width, or bytes that are not
// CP932 text (a zero byte, a broken double-byte character).
bool line_to_record(std::string_view line, unsigned char rec[kRecordSize]);

// The text line (without its line end) of a record, its bytes into out
// (room for kLineMax bytes): its length, or kNoLine when the record
// holds something that no text line converts back into: a field without its
// zero byte within its width, bytes that are not CP932 text, a line feed or
// the end-of-file mark, or a comma in the code or the name.
constexpr size_t kLineMax = (kCodeMax + 1) + 1 + (kNameMax + 1) + 1 + (kReadingMax + 1);
constexpr size_t kNoLine = static_cast<size_t>(-1);
size_t record_to_text(const unsigned char rec[kRecordSize], char* out);

}  // namespace aja
