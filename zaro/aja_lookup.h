// The AJA lookup: finds a place in the AJA list file of the contact's call area.
#pragma once

namespace zaro {

enum AjaAnswer : int { AJA_NONE = -1, AJA_BY_NAME = 0, AJA_BY_READING = 1, AJA_BY_CODE = 2 };

// Searches AJAPATH + area + "AJA.DBL" for the text of field f; on a match the
// record is in g.aja (code 0..7, name 8..39, reading 40..71) and the answer
// tells the search mode that matched.
int aja_lookup(const char* call, int f, const char* text);

}  // namespace zaro
