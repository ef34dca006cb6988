// For tests of opens that must never wait on a FIFO: f runs on a thread of
// its own, and a wait is caught by a bound of tens of seconds (a hang, not a
// speed). When f has not returned by then, the FIFOs are opened for writing,
// which lets a waiting open go on, and f is waited for.
#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

template <class F>
bool returns_without_waiting(F f, const std::vector<std::string>& fifos) {
  auto done = std::async(std::launch::async, f);
  if (done.wait_for(std::chrono::seconds(30)) == std::future_status::ready) return true;
  std::vector<int> fds;
  for (const std::string& n : fifos) fds.push_back(open(n.c_str(), O_RDWR));
  done.wait();
  for (int fd : fds) close(fd);
  return false;
}
