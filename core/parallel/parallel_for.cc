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

// Calls `poll` (when given) if kPollInterval has passed since its last call.
class PollTimer {
 public:
  explicit PollTimer(const std::function<void()>& poll) : poll_(poll), last_(std::chrono::steady_clock::now()) {}

  void operator()() {
    if (!poll_) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < kPollInterval) return;
    last_ = now;
    poll_();
  }

 private:
  const std::function<void()>& poll_;
  std::chrono::steady_clock::time_point last_;
};

// An ordered batch on the calling thread alone: every item, then one delivery.
void ordered_on_one_thread(std::size_t count, const std::function<void(std::size_t)>& body,
                           const std::function<void(std::size_t, std::size_t)>& deliver,
                           const std::function<void(std::size_t, std::size_t)>& release, PollTimer& poll_due) {
  for (std::size_t i = 0; i < count; ++i) {
    body(i);
    poll_due();
  }
  deliver(0, count);
  if (release) release(0, count);
}

// An ordered batch on more than one thread. The items go out in chunks from
// a shared counter; the calling thread delivers the chunks done at the head
// of the batch, or computes one itself when none is; the pool threads
// compute, then release what was delivered. All shared state is under `m_`
// but `halted_`, which the workers read between two items.
class OrderedBatch {
 public:
  OrderedBatch(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& body,
               const std::function<void(std::size_t, std::size_t)>& deliver,
               const std::function<void(std::size_t, std::size_t)>& release, PollTimer& poll_due)
      : count_(count),
        threads_(threads),
        // Chunks small enough that the first results reach the caller early
        // and the last threads finish together, large enough that the lock
        // is rare.
        chunk_(std::clamp<std::size_t>(count / (std::size_t{threads} * 16), 1, 256)),
        chunks_((count + chunk_ - 1) / chunk_),
        body_(body),
        deliver_(deliver),
        release_(release),
        poll_due_(poll_due),
        done_(chunks_, 0) {}

  // Runs the batch: see parallel_for_ordered.
  void run() {
    std::vector<std::jthread> pool = start_threads(threads_ - 1, [this] { work(); });
    {
      // However the caller leaves (the end, or an exception from anything it
      // calls), the pool stops before it is joined, so no worker waits for a
      // delivery that will not come.
      struct EndPool {
        OrderedBatch& batch;
        ~EndPool() { batch.end_pool(); }
      } end_pool{*this};
      deliver_in_order();
    }
    pool.clear();  // joins
    // What the pool left (after a failure, or the last ranges) is released here.
    if (release_)
      for (std::size_t r = released_; r < delivered_ranges_.size(); ++r)
        release_(delivered_ranges_[r].first, delivered_ranges_[r].second);
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  // Returns the items [begin, end) of chunk `c`.
  std::pair<std::size_t, std::size_t> items_of(std::size_t c) const {
    return {c * chunk_, std::min(count_, (c + 1) * chunk_)};
  }

  // Keeps the first failure and stops the batch.
  void fail(std::exception_ptr e) {
    std::lock_guard lock(m_);
    if (!failure_) failure_ = e;
    stop_ = true;
    halted_ = true;
    changed_.notify_all();
    releasable_.notify_all();
  }

  // Runs f(); returns false, the batch stopped, when it throws.
  template <typename F>
  bool attempt(F&& f) {
    try {
      f();
      return true;
    } catch (...) {
      fail(std::current_exception());
      return false;
    }
  }

  // Releases the oldest delivered range not yet released, if there is one;
  // `lock` holds m_ on entry and on return.
  bool release_one(std::unique_lock<std::mutex>& lock) {
    if (!release_ || released_ == delivered_ranges_.size()) return false;
    const auto [begin, end] = delivered_ranges_[released_++];
    lock.unlock();
    release_(begin, end);
    lock.lock();
    return true;
  }

  // Computes chunk `c` and marks it done; false when a body (or, on the
  // calling thread, poll) threw or the batch stopped before its end.
  bool compute(std::size_t c, bool caller) {
    bool whole = true;
    if (!attempt([&] {
          for (auto [i, end] = items_of(c); i < end; ++i) {
            if (halted_.load(std::memory_order_relaxed)) {
              whole = false;
              return;
            }
            body_(i);
            if (caller) poll_due_();
          }
        }) ||
        !whole)
      return false;
    std::lock_guard lock(m_);
    done_[c] = 1;
    changed_.notify_all();
    return true;
  }

  // A pool thread: computes chunks while there are any, then stays to
  // release what the caller delivers until it delivers nothing more.
  void work() {
    std::unique_lock lock(m_);
    for (;;) {
      if (release_one(lock)) continue;
      if (stop_) return;
      if (next_ < chunks_) {
        const std::size_t c = next_++;
        lock.unlock();
        if (!compute(c, false)) return;
        lock.lock();
        continue;
      }
      if (!release_ || finished_) return;
      ++idle_;
      releasable_.wait(lock);
      --idle_;
    }
  }

  // The calling thread: delivers the chunks done at the head of the batch,
  // all of them at once; computes the next chunk when the head is not done;
  // waits when every chunk is taken. Returns at the end or when the batch stops.
  void deliver_in_order() {
    std::size_t delivered = 0;  // chunks handed to deliver
    while (delivered < chunks_) {
      if (!attempt(poll_due_)) return;
      std::unique_lock lock(m_);
      if (stop_) return;
      if (done_[delivered]) {
        std::size_t upto = delivered;
        while (upto < chunks_ && done_[upto]) ++upto;
        lock.unlock();
        const std::size_t begin = items_of(delivered).first, end = items_of(upto - 1).second;
        if (!attempt([&] { deliver_(begin, end); })) return;
        delivered = upto;
        lock.lock();
        delivered_ranges_.emplace_back(begin, end);
        // One idle thread is enough, and waking none costs the caller nothing.
        if (idle_) releasable_.notify_one();
      } else if (next_ < chunks_) {
        const std::size_t c = next_++;
        lock.unlock();
        if (!compute(c, true)) return;
      } else {
        changed_.wait_for(lock, kPollInterval, [&] { return stop_ || done_[delivered]; });
      }
    }
  }

  // Tells the pool that nothing more is computed or delivered.
  void end_pool() {
    std::lock_guard lock(m_);
    stop_ = finished_ = true;
    halted_ = true;
    releasable_.notify_all();
  }

  const std::size_t count_;
  const unsigned threads_;
  const std::size_t chunk_;   // items a chunk
  const std::size_t chunks_;
  const std::function<void(std::size_t)>& body_;
  const std::function<void(std::size_t, std::size_t)>& deliver_;
  const std::function<void(std::size_t, std::size_t)>& release_;
  PollTimer& poll_due_;  // the calling thread's alone

  std::mutex m_;
  std::condition_variable changed_;     // a chunk done, or a failure: what the caller waits for
  std::condition_variable releasable_;  // a range delivered, or the end: what idle threads wait for
  std::size_t idle_ = 0;                // threads waiting on `releasable_`
  std::vector<char> done_;
  std::size_t next_ = 0;  // the next chunk to compute
  bool stop_ = false;
  // `stop_` as the workers read it between two items, without the lock: a
  // batch stopped by a failure or by Ctrl-C ends within one item, not one
  // chunk (a chunk can hold seconds of work).
  std::atomic<bool> halted_{false};
  bool finished_ = false;  // the caller delivers nothing more
  std::exception_ptr failure_;
  // Delivered ranges, oldest first; those before `released_` are released.
  std::vector<std::pair<std::size_t, std::size_t>> delivered_ranges_;
  std::size_t released_ = 0;
};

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
  if (count == 0) return;
  const unsigned n = threads_for(count, threads);
  PollTimer poll_due(poll);
  if (n == 1) {
    ordered_on_one_thread(count, body, deliver, release, poll_due);
    return;
  }
  OrderedBatch(count, n, body, deliver, release, poll_due).run();
}

}  // namespace tavin::parallel
