// Phonetic read-out of a call sign: each digit and capital letter spoken as
// its word, one speak request each, in the order of the text; every other
// byte is silent, and so is a double-byte character, both its bytes. Shows
// nothing.
#pragma once

namespace zaro {

void read_out_call(const char* call);

}  // namespace zaro
