// Phonetic read-out of a call sign: each digit and capital letter spoken as
// its word, one speak request each; every other byte is silent.
#pragma once

namespace zaro {

void read_out_call(const char* call);

}  // namespace zaro
