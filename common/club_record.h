// The club record of club.dbl and the line of club.txt that stands for it:
// the one layout clubconv writes and reads and zaro's club lookup searches.
//
// club.dbl: records of 81 bytes, no header. A field holds a text of at most
// its width, followed by a zero byte when shorter (the rest is written as
// zeros); a text of the full width has none.
//   offset 0  call sign  9    offset 9  code  8
//   offset 17 place     32    offset 49 memo 32
// club.txt: one line per record, "call,code,place,memo" with CR LF.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace club {

constexpr size_t kRecordSize = 81;
constexpr size_t kFields = 4;
enum Field : size_t { kCall = 0, kCode, kPlace, kMemo };
constexpr size_t kFieldAt[kFields] = {0, 9, 17, 49};
constexpr size_t kFieldWidth[kFields] = {9, 8, 32, 32};

// Cuts one text line (without its line end) into a record: the fields at the
// commas, each cut to its width at a character boundary; fields that the line
// does not give are empty. False when the line cannot be a record: a fifth
// field, or bytes that are not CP932 text (a zero byte, a broken character).
bool line_to_record(std::string_view line, unsigned char rec[kRecordSize]);

// The text line (without its line end) of a record, each field taken within
// its width, its bytes into out (room for kLineMax bytes): its length, or
// kNoLine when a field holds something that no line converts back into:
// bytes that are not CP932 text, a comma, a line feed or the end-of-file
// mark.
constexpr size_t kLineMax = 9 + 8 + 32 + 32 + kFields - 1;
constexpr size_t kNoLine = static_cast<size_t>(-1);
size_t record_to_text(const unsigned char rec[kRecordSize], char* out);

}  // namespace club
