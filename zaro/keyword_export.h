// The keyword search of View mode: counts, or exports to a text file, the
// records whose field f begins with a keyword.
#pragma once

namespace zaro {

// 0 when the search ran to its end, -1 when nothing was done or it failed.
int keyword_search(int f, bool export_file);

}  // namespace zaro
