// Club records as the tests of clubconv expect them.
#pragma once
#include <string>

#include "tests/helpers/converter_folder.h"

namespace conv_test {

// The 81 bytes of a club record of CP932 texts (each at most its width),
// zeros after each shorter text.
inline std::string club_rec(const std::string& call, const std::string& code, const std::string& place,
                            const std::string& memo) {
  std::string r(81, '\0');
  r.replace(0, call.size(), call);
  r.replace(9, code.size(), code);
  r.replace(17, place.size(), place);
  r.replace(49, memo.size(), memo);
  EXPECT_EQ(r.size(), 81u) << "a test text longer than its field";
  return r;
}

}  // namespace conv_test
