#include "zaro/list_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/dos_path.h"

namespace zaro {

int list_open(const std::string& name) {
  if (name.empty()) return -1;
  int fd = open(dos_find(name).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace zaro
