// The club lookup: finds the entry buffer's Call in the club list (DATABASE1).
#pragma once

namespace zaro {

// 0 with the matching record in g.club (call 0..8, code 9..16, place 17..48,
// memo 49..80), or -1 (no match, or the list did not open).
int club_lookup();

}  // namespace zaro
