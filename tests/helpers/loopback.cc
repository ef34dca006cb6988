/*
 * Gives the test servers a listening socket on the loopback address and a send loop that copes
 * with partial writes.
 */
#include "tests/helpers/loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

int listen_on_loopback(int port, int* bound) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  struct sockaddr_in a;
  std::memset(&a, 0, sizeof a);
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<struct sockaddr*>(&a), sizeof a) != 0 || listen(fd, 8) != 0) {
    close(fd);
    return -1;
  }
  socklen_t len = sizeof a;
  // With port 0 the kernel picks the number during bind, so a holds 0 until this call reads the
  // real one back.
  getsockname(fd, reinterpret_cast<struct sockaddr*>(&a), &len);
  *bound = ntohs(a.sin_port);
  return fd;
}

bool send_all(int fd, const std::string& b) {
  size_t off = 0;
  while (off < b.size()) {
    ssize_t n = send(fd, b.data() + off, b.size() - off, MSG_NOSIGNAL);
    if (n <= 0) return false;
    // One send may take only part: if 600 of 1000 bytes go, the next round offers the remaining
    // 400.
    off += static_cast<size_t>(n);
  }
  return true;
}
