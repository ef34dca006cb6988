#include "zaro/list_file.h"

#include <cerrno>

#include "common/dos_path.h"

namespace zaro {

int list_open(FileSystem& files, const std::string& name) {
  if (name.empty()) return -1;
  // The name as written first; only a name that is not there is looked for
  // without regard to letter case, as DOS found files.
  int fd = files.open(name, FileMode::kRead);
  if (fd >= 0 || errno != ENOENT) return fd;
  return files.open(dos_find(name), FileMode::kRead);
}

}  // namespace zaro
