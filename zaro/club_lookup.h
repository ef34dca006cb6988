// The club lookup: finds the entry buffer's Call in the club list (DATABASE1).
#pragma once

#include "platform/file.h"
#include "zaro/state.h"

namespace zaro {

// Looks for `call` in cfg's club list (DATABASE1): 0 with the matching record
// in rec (kClubRecordSize bytes, common/club_record.h), or -1 (no match, or the
// list did not open).
int club_lookup(FileSystem& files, const Config& cfg, const char* call, unsigned char* rec);

}  // namespace zaro
