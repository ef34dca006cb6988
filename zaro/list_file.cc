#include "zaro/list_file.h"

#include "common/dos_path.h"

namespace zaro {

int list_open(FileSystem& files, const std::string& name) {
  if (name.empty()) return -1;
  return files.open(dos_find(name), FileMode::kRead);
}

}  // namespace zaro
