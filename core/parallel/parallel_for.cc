#include "core/parallel/parallel_for.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace tavin::parallel {

unsigned hardware_threads() { return std::max(1u, std::thread::hardware_concurrency()); }

unsigned threads_for(std::size_t items, unsigned requested) {
  const std::size_t wanted = requested == 0 ? hardware_threads() : requested;
  return static_cast<unsigned>(std::max<std::size_t>(1, std::min(wanted, items)));
}

void parallel_for(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& body) {
  const unsigned n = threads_for(count, threads);
  if (n == 1) {
    for (std::size_t i = 0; i < count; ++i) body(i);
    return;
  }
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  std::exception_ptr failure;
  std::mutex failure_mutex;
  auto work = [&] {
    for (std::size_t i; !stop.load(std::memory_order_relaxed) && (i = next.fetch_add(1)) < count;) {
      try {
        body(i);
      } catch (...) {
        std::lock_guard lock(failure_mutex);
        if (!failure) failure = std::current_exception();
        stop = true;
      }
    }
  };
  std::vector<std::jthread> pool;
  pool.reserve(n - 1);
  for (unsigned t = 1; t < n; ++t) pool.emplace_back(work);
  work();
  pool.clear();  // joins
  if (failure) std::rethrow_exception(failure);
}

void parallel_for_ordered(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& body,
                          const std::function<void(std::size_t, std::size_t)>& deliver,
                          const std::function<void(std::size_t, std::size_t)>& release) {
  const unsigned n = threads_for(count, threads);
  if (count == 0) return;
  if (n == 1) {
    for (std::size_t i = 0; i < count; ++i) body(i);
    deliver(0, count);
    if (release) release(0, count);
    return;
  }
  // Chunks small enough that the first results reach the caller early and
  // the last threads finish together, large enough that the lock is rare.
  const std::size_t chunk = std::clamp<std::size_t>(count / (std::size_t{n} * 16), 1, 256);
  const std::size_t chunks = (count + chunk - 1) / chunk;
  auto items_of = [&](std::size_t c) { return std::pair{c * chunk, std::min(count, (c + 1) * chunk)}; };

  std::mutex m;
  std::condition_variable changed;     // a chunk done, or a failure: what the caller waits for
  std::condition_variable releasable;  // a range delivered, or the end: what idle threads wait for
  std::size_t idle = 0;                // threads waiting on `releasable`
  std::vector<char> done(chunks, 0);
  std::size_t next = 0;  // the next chunk to compute
  bool stop = false;
  bool finished = false;  // the caller delivers nothing more
  std::exception_ptr failure;
  // Delivered ranges, oldest first; those before `released` are released.
  std::vector<std::pair<std::size_t, std::size_t>> delivered_ranges;
  std::size_t released = 0;
  auto fail = [&](std::exception_ptr e) {
    std::lock_guard lock(m);
    if (!failure) failure = e;
    stop = true;
    changed.notify_all();
    releasable.notify_all();
  };
  // Releases the oldest delivered range not yet released, if there is one;
  // `lock` holds m on entry and on return.
  auto release_one = [&](std::unique_lock<std::mutex>& lock) {
    if (!release || released == delivered_ranges.size()) return false;
    const auto [begin, end] = delivered_ranges[released++];
    lock.unlock();
    release(begin, end);
    lock.lock();
    return true;
  };
  // Computes chunk `c` and marks it done; false when a body threw.
  auto compute = [&](std::size_t c) {
    try {
      for (auto [i, end] = items_of(c); i < end; ++i) body(i);
    } catch (...) {
      fail(std::current_exception());
      return false;
    }
    std::lock_guard lock(m);
    done[c] = 1;
    changed.notify_all();
    return true;
  };
  // A thread computes chunks while there are any, then stays to release
  // what the caller delivers until it delivers nothing more.
  auto work = [&] {
    std::unique_lock lock(m);
    for (;;) {
      if (release_one(lock)) continue;
      if (stop) return;
      if (next < chunks) {
        const std::size_t c = next++;
        lock.unlock();
        if (!compute(c)) return;
        lock.lock();
        continue;
      }
      if (!release || finished) return;
      ++idle;
      releasable.wait(lock);
      --idle;
    }
  };
  std::vector<std::jthread> pool;
  pool.reserve(n - 1);
  for (unsigned t = 1; t < n; ++t) pool.emplace_back(work);

  std::size_t delivered = 0;  // chunks handed to deliver
  while (delivered < chunks) {
    std::unique_lock lock(m);
    if (stop) break;
    if (done[delivered]) {
      std::size_t upto = delivered;
      while (upto < chunks && done[upto]) ++upto;
      lock.unlock();
      const std::size_t begin = items_of(delivered).first, end = items_of(upto - 1).second;
      try {
        deliver(begin, end);
      } catch (...) {
        fail(std::current_exception());
        break;
      }
      delivered = upto;
      lock.lock();
      delivered_ranges.emplace_back(begin, end);
      // One idle thread is enough, and waking none costs the caller nothing.
      if (idle) releasable.notify_one();
    } else if (next < chunks) {
      const std::size_t c = next++;
      lock.unlock();
      if (!compute(c)) break;
    } else {
      changed.wait(lock, [&] { return stop || done[delivered]; });
    }
  }
  {
    std::lock_guard lock(m);
    finished = true;
    releasable.notify_all();
  }
  pool.clear();  // joins
  // What the pool left (after a failure, or the last ranges) is released here.
  if (release)
    for (std::size_t r = released; r < delivered_ranges.size(); ++r)
      release(delivered_ranges[r].first, delivered_ranges[r].second);
  if (failure) std::rethrow_exception(failure);
}

}  // namespace tavin::parallel
