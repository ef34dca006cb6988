// The AJA lookup: finds a place in the AJA list file of the contact's call area.
#pragma once

#include "platform/file.h"
#include "zaro/state.h"

namespace zaro {

enum AjaAnswer : int { kAjaNone = -1, kAjaByName = 0, kAjaByReading = 1, kAjaByCode = 2 };

// Searches cfg's AJAPATH + area + "AJA.DBL" for the text of field f of the
// contact with Call `call`; on a match the record is in rec (kAjaRecordSize bytes,
// common/aja_record.h) and the answer tells the search mode that matched.
int aja_lookup(FileSystem& files, const Config& cfg, const char* call, int f, const char* text,
               unsigned char* rec);

}  // namespace zaro
