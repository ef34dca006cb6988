// Two pieces of work at once: `beside` on a thread of its own, `here` on the
// calling thread, both done when it returns (one after the other when no
// thread is to be had). The log syncs its two files so, and a text and its
// folder.
#pragma once
#include <system_error>
#include <thread>

template <class Beside, class Here>
void side_by_side(Beside&& beside, Here&& here) {
  std::thread t;
  try {
    t = std::thread([&beside] { beside(); });
  } catch (const std::system_error&) {
    beside();
  }
  struct Join {
    std::thread& t;
    ~Join() {
      if (t.joinable()) t.join();
    }
  } join{t};
  here();
}
