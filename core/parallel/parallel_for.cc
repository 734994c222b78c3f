#include "core/parallel/parallel_for.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace tavin::parallel {

namespace {

// Starts up to `wanted` threads running `work` and returns those the system
// gave: past an address-space or process limit a thread fails to start, and
// the batch then runs on the threads it has (the calling thread among them).
template <typename Work>
std::vector<std::jthread> start_threads(unsigned wanted, const Work& work) {
  std::vector<std::jthread> pool;
  pool.reserve(wanted);
  for (unsigned t = 0; t < wanted; ++t) {
    try {
      pool.emplace_back(work);
    } catch (const std::system_error&) {
      break;
    }
  }
  return pool;
}

// How often the calling thread of an ordered batch calls its `poll`.
constexpr std::chrono::milliseconds kPollInterval{50};

}  // namespace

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
  std::vector<std::jthread> pool = start_threads(n - 1, work);
  work();
  pool.clear();  // joins
  if (failure) std::rethrow_exception(failure);
}

void parallel_for_ordered(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& body,
                          const std::function<void(std::size_t, std::size_t)>& deliver,
                          const std::function<void(std::size_t, std::size_t)>& release,
                          const std::function<void()>& poll) {
  const unsigned n = threads_for(count, threads);
  if (count == 0) return;
  auto last_poll = std::chrono::steady_clock::now();
  // Calls poll when kPollInterval has passed since the last call.
  auto poll_due = [&] {
    if (!poll) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - last_poll < kPollInterval) return;
    last_poll = now;
    poll();
  };
  if (n == 1) {
    for (std::size_t i = 0; i < count; ++i) {
      body(i);
      poll_due();
    }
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
  // `stop` as the workers read it between two items, without the lock: a
  // batch stopped by a failure or by Ctrl-C ends within one item, not one
  // chunk (a chunk can hold seconds of work).
  std::atomic<bool> halted{false};
  bool finished = false;  // the caller delivers nothing more
  std::exception_ptr failure;
  // Delivered ranges, oldest first; those before `released` are released.
  std::vector<std::pair<std::size_t, std::size_t>> delivered_ranges;
  std::size_t released = 0;
  auto fail = [&](std::exception_ptr e) {
    std::lock_guard lock(m);
    if (!failure) failure = e;
    stop = true;
    halted = true;
    changed.notify_all();
    releasable.notify_all();
  };
  // Runs f(); returns false, the batch stopped, when it throws.
  auto attempt = [&](auto&& f) {
    try {
      f();
      return true;
    } catch (...) {
      fail(std::current_exception());
      return false;
    }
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
  // Computes chunk `c` and marks it done; false when a body (or, on the
  // calling thread, poll) threw.
  auto compute = [&](std::size_t c, bool caller) {
    bool whole = true;
    if (!attempt([&] {
          for (auto [i, end] = items_of(c); i < end; ++i) {
            if (halted.load(std::memory_order_relaxed)) {
              whole = false;
              return;
            }
            body(i);
            if (caller) poll_due();
          }
        }) ||
        !whole)
      return false;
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
        if (!compute(c, false)) return;
        lock.lock();
        continue;
      }
      if (!release || finished) return;
      ++idle;
      releasable.wait(lock);
      --idle;
    }
  };
  std::vector<std::jthread> pool = start_threads(n - 1, work);
  std::size_t delivered = 0;  // chunks handed to deliver
  {
    // However the caller leaves (the end, or an exception from anything it
    // calls), the pool stops before it is joined, so no worker waits for a
    // delivery that will not come.
    struct Finish {
      std::mutex& m;
      bool& stop;
      std::atomic<bool>& halted;
      bool& finished;
      std::condition_variable& releasable;
      ~Finish() {
        std::lock_guard lock(m);
        stop = finished = true;
        halted = true;
        releasable.notify_all();
      }
    } finish{m, stop, halted, finished, releasable};
    while (delivered < chunks) {
      if (!attempt(poll_due)) break;
      std::unique_lock lock(m);
      if (stop) break;
      if (done[delivered]) {
        std::size_t upto = delivered;
        while (upto < chunks && done[upto]) ++upto;
        lock.unlock();
        const std::size_t begin = items_of(delivered).first, end = items_of(upto - 1).second;
        if (!attempt([&] { deliver(begin, end); })) break;
        delivered = upto;
        lock.lock();
        delivered_ranges.emplace_back(begin, end);
        // One idle thread is enough, and waking none costs the caller nothing.
        if (idle) releasable.notify_one();
      } else if (next < chunks) {
        const std::size_t c = next++;
        lock.unlock();
        if (!compute(c, true)) break;
      } else {
        changed.wait_for(lock, kPollInterval, [&] { return stop || done[delivered]; });
      }
    }
  }
  pool.clear();  // joins
  // What the pool left (after a failure, or the last ranges) is released here.
  if (release)
    for (std::size_t r = released; r < delivered_ranges.size(); ++r)
      release(delivered_ranges[r].first, delivered_ranges[r].second);
  if (failure) std::rethrow_exception(failure);
}

}  // namespace tavin::parallel
