// Work cut into stretches done side by side: the first on the calling
// thread, each other on a thread of its own (or here, after the first, when
// no thread is to be had), all done when it returns.
#pragma once
#include <algorithm>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

// The processors this process may run on (a machine's share, or those
// `taskset` gives it), not all the machine has: on one, threads would only
// take turns. At least 1.
size_t usable_processors();

// How many stretches n items make: at least `least` items each, at most
// `most` stretches, at least one.
inline size_t stretch_count(size_t n, size_t least, size_t most) {
  return std::max<size_t>(1, std::min(most, n / std::max<size_t>(least, 1)));
}

// f(i, from, to) for the k stretches [from, to) of n items, of equal size
// but the last.
template <class F>
void in_stretches(size_t n, size_t k, F&& f) {
  if (k < 1) k = 1;
  const size_t each = (n + k - 1) / k;
  std::vector<std::thread> helpers;
  struct Join {
    std::vector<std::thread>& threads;
    ~Join() {
      for (std::thread& t : threads) t.join();
    }
  } join{helpers};
  std::vector<size_t> here;
  for (size_t i = 1; i < k && i * each < n; ++i) {
    try {
      helpers.emplace_back([&f, i, each, n] { f(i, i * each, std::min(n, (i + 1) * each)); });
    } catch (const std::system_error&) {
      here.push_back(i);
    }
  }
  f(size_t{0}, size_t{0}, std::min(n, each));
  for (size_t i : here) f(i, i * each, std::min(n, (i + 1) * each));
}
