// AJA records and the standard output of awdconv, as the tests expect them.
#pragma once
#include <string>

#include "tests/helpers/converter_folder.h"

namespace conv_test {

// The 72 bytes of an AJA record of CP932 texts, zeros after each text.
inline std::string aja_rec(const std::string& code, const std::string& name, const std::string& reading) {
  std::string r(72, '\0');
  r.replace(0, code.size(), code);
  r.replace(8, name.size(), name);
  r.replace(40, reading.size(), reading);
  return r;
}

// Standard output (UTF-8) up to the first prompt.
inline const std::string kHeadToList = "\nZaroﾃﾞｰﾀ作成  \nescｷｰで終了\n\n";
inline const std::string kHeadToText = "\nﾃｷｽﾄﾃﾞｰﾀ作成  \nescｷｰで終了\n\n";
inline const std::string kPrompt = "\nエリアナンバー?: ";

}  // namespace conv_test
