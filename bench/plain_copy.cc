// The limit of a whole switch run: a plain program that reads its input
// files through once and writes a number of bytes to one output file once,
// then syncs it (and, with --folder, the folder that holds it).
//   plain_copy [--folder] OUT BYTES IN...
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  int a = 1;
  const bool folder = argc > 1 && std::strcmp(argv[1], "--folder") == 0;
  if (folder) ++a;
  if (argc - a < 3) return 2;
  const std::string out = argv[a];
  size_t left = std::strtoull(argv[a + 1], nullptr, 10);
  std::vector<char> buf(65536);
  for (int i = a + 2; i < argc; ++i) {
    int fd = open(argv[i], O_RDONLY);
    if (fd < 0) return 1;
    while (read(fd, buf.data(), buf.size()) > 0) {
    }
    close(fd);
  }
  int w = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (w < 0) return 1;
  while (left > 0) {
    size_t n = left < buf.size() ? left : buf.size();
    if (write(w, buf.data(), n) != static_cast<ssize_t>(n)) return 1;
    left -= n;
  }
  if (fdatasync(w) != 0) return 1;
  close(w);
  if (folder) {
    const size_t slash = out.rfind('/');
    int d = open(slash == std::string::npos ? "." : out.substr(0, slash + 1).c_str(), O_RDONLY | O_DIRECTORY);
    if (d < 0 || fsync(d) != 0) return 1;
    close(d);
  }
  return 0;
}
