#include "core/parallel/parallel_for.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <numeric>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace tavin::parallel {
namespace {

TEST(ThreadsFor, NeverMoreThanItemsAndAtLeastOne) {
  struct Case {
    std::size_t items;
    unsigned requested;
    unsigned expected;
  };
  const Case cases[] = {
      {0, 4, 1},   // an empty batch still reports one thread, which does nothing
      {1, 4, 1},
      {3, 8, 3},
      {100, 2, 2},
      {100, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.items << " items, " << c.requested << " requested");
    EXPECT_EQ(threads_for(c.items, c.requested), c.expected);
  }
  EXPECT_EQ(threads_for(1000000, 0), std::min<unsigned>(hardware_threads(), 1000000));
}

TEST(ParallelFor, EveryItemOnceInItsOwnSlot) {
  for (unsigned threads : {1u, 2u, 4u, 16u}) {
    SCOPED_TRACE(threads);
    std::vector<int> calls(1000, 0);
    parallel_for(calls.size(), threads, [&](std::size_t i) { calls[i] += static_cast<int>(i) + 1; });
    std::vector<int> expected(calls.size());
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(calls, expected);
  }
}

TEST(ParallelFor, UsesSeveralThreads) {
  std::mutex m;
  std::set<std::thread::id> seen;
  std::atomic<int> waiting{0};
  // Each of the first items waits until two threads are in: one thread alone
  // would never get past the first item, so the test would hang, not pass.
  parallel_for(2, 2, [&](std::size_t) {
    {
      std::lock_guard lock(m);
      seen.insert(std::this_thread::get_id());
    }
    ++waiting;
    while (waiting.load() < 2) std::this_thread::yield();
  });
  EXPECT_EQ(seen.size(), 2u);
}

TEST(ParallelFor, RethrowsTheFailureOnTheCaller) {
  std::atomic<int> done{0};
  EXPECT_THROW(parallel_for(10000, 4,
                            [&](std::size_t i) {
                              if (i == 10) throw std::runtime_error("item 10");
                              ++done;
                            }),
               std::runtime_error);
  EXPECT_LT(done.load(), 10000);
}

TEST(ParallelFor, EmptyBatchCallsNothing) {
  parallel_for(0, 4, [](std::size_t) { FAIL() << "called"; });
}

TEST(ParallelForOrdered, DeliversEveryItemOnceInOrderAfterItIsComputed) {
  for (std::size_t count : {1u, 7u, 1000u, 5000u}) {
    for (unsigned threads : {1u, 2u, 4u, 16u}) {
      SCOPED_TRACE(testing::Message() << count << " items, " << threads << " threads");
      std::vector<std::atomic<int>> computed(count);
      std::vector<int> delivered;
      std::size_t expected_begin = 0;
      parallel_for_ordered(
          count, threads, [&](std::size_t i) { computed[i] = static_cast<int>(i) + 1; },
          [&](std::size_t begin, std::size_t end) {
            ASSERT_EQ(begin, expected_begin);
            ASSERT_LT(begin, end);
            for (std::size_t i = begin; i < end; ++i) delivered.push_back(computed[i].load());
            expected_begin = end;
          });
      std::vector<int> expected(count);
      std::iota(expected.begin(), expected.end(), 1);
      EXPECT_EQ(delivered, expected);  // a zero would be an item delivered before it was computed
    }
  }
}

TEST(ParallelForOrdered, DeliversOnTheCallingThread) {
  const auto caller = std::this_thread::get_id();
  parallel_for_ordered(
      1000, 4, [](std::size_t) {},
      [&](std::size_t, std::size_t) { EXPECT_EQ(std::this_thread::get_id(), caller); });
}

TEST(ParallelForOrdered, AFailureStopsTheDeliveries) {
  struct Case {
    const char* name;
    bool body_throws;  // else deliver throws
  };
  for (const Case& c : {Case{"body", true}, Case{"deliver", false}}) {
    SCOPED_TRACE(c.name);
    std::size_t delivered = 0;
    EXPECT_THROW(parallel_for_ordered(
                     10000, 4,
                     [&](std::size_t i) {
                       if (c.body_throws && i == 3000) throw std::runtime_error("body");
                     },
                     [&](std::size_t begin, std::size_t end) {
                       if (!c.body_throws && end > 3000) throw std::runtime_error("deliver");
                       delivered = end;
                     }),
                 std::runtime_error);
    EXPECT_LE(delivered, 3000u);  // nothing past the failing item reached the caller
  }
}

// What was delivered is released exactly once, only once delivered, and,
// while the batch runs, off the calling thread, which the batch waits on.
TEST(ParallelForOrdered, ReleasesEveryDeliveredItemOnceAfterItsDelivery) {
  for (std::size_t count : {1u, 7u, 5000u}) {
    for (unsigned threads : {1u, 2u, 4u, 16u}) {
      SCOPED_TRACE(testing::Message() << count << " items, " << threads << " threads");
      const auto caller = std::this_thread::get_id();
      std::vector<std::atomic<int>> state(count);  // 1 computed, 2 delivered, 3 released
      std::atomic<std::size_t> released_elsewhere{0}, bad{0};
      parallel_for_ordered(
          count, threads, [&](std::size_t i) { state[i] = 1; },
          [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) bad += state[i].exchange(2) != 1;
          },
          [&](std::size_t begin, std::size_t end) {
            if (std::this_thread::get_id() != caller) released_elsewhere += end - begin;
            for (std::size_t i = begin; i < end; ++i) bad += state[i].exchange(3) != 2;
          });
      EXPECT_EQ(bad, 0u);
      for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(state[i], 3) << i;
      if (threads == 1 || count == 1) EXPECT_EQ(released_elsewhere, 0u);  // no other thread to do it
    }
  }
}

TEST(ParallelForOrdered, ReleasesWhatWasDeliveredBeforeAFailure) {
  std::vector<char> delivered(10000, 0), released(10000, 0);
  EXPECT_THROW(parallel_for_ordered(
                   10000, 4,
                   [&](std::size_t i) {
                     if (i == 6000) throw std::runtime_error("body");
                   },
                   [&](std::size_t begin, std::size_t end) {
                     for (std::size_t i = begin; i < end; ++i) delivered[i] = 1;
                   },
                   [&](std::size_t begin, std::size_t end) {
                     for (std::size_t i = begin; i < end; ++i) released[i] = 1;
                   }),
               std::runtime_error);
  EXPECT_EQ(released, delivered);
}

// A poll that throws (an interrupt) stops a long batch early, on the calling
// thread, as a failing body does: what was delivered is released, nothing
// more is computed once the pool has stopped.
TEST(ParallelForOrdered, APollThatThrowsStopsTheBatch) {
  for (unsigned threads : {1u, 4u}) {
    SCOPED_TRACE(threads);
    const auto caller = std::this_thread::get_id();
    constexpr std::size_t kCount = 100000;  // some 100 s of work
    std::atomic<std::size_t> computed{0};
    std::vector<char> delivered(kCount, 0), released(kCount, 0);
    int polls = 0;
    EXPECT_THROW(parallel_for_ordered(
                     kCount, threads,
                     [&](std::size_t) {
                       std::this_thread::sleep_for(std::chrono::milliseconds(1));
                       ++computed;
                     },
                     [&](std::size_t begin, std::size_t end) {
                       for (std::size_t i = begin; i < end; ++i) delivered[i] = 1;
                     },
                     [&](std::size_t begin, std::size_t end) {
                       for (std::size_t i = begin; i < end; ++i) released[i] = 1;
                     },
                     [&] {
                       EXPECT_EQ(std::this_thread::get_id(), caller);
                       if (++polls == 3) throw std::runtime_error("interrupt");
                     }),
                 std::runtime_error);
    EXPECT_EQ(polls, 3);
    EXPECT_LT(computed.load(), kCount / 10);
    EXPECT_EQ(released, delivered);
  }
}

// A stopped batch ends within one item on every thread, not at the end of
// each thread's chunk: 16,384 items on 4 threads are chunks of 256, and the
// failure comes once the other threads are inside theirs.
TEST(ParallelForOrdered, AFailureStopsEveryThreadWithinAnItem) {
  constexpr std::size_t kCount = 4 * 16 * 256;
  std::atomic<std::size_t> computed{0};
  EXPECT_THROW(parallel_for_ordered(
                   kCount, 4,
                   [&](std::size_t i) {
                     if (i == 0) {
                       // Waits (a second at most) until the other threads are at work.
                       for (int t = 0; t < 1000 && computed.load() < 3; ++t)
                         std::this_thread::sleep_for(std::chrono::milliseconds(1));
                       throw std::runtime_error("failed");
                     }
                     std::this_thread::sleep_for(std::chrono::microseconds(200));
                     ++computed;
                   },
                   [](std::size_t, std::size_t) {}),
               std::runtime_error);
  EXPECT_LT(computed.load(), 256u);
}

}  // namespace
}  // namespace tavin::parallel
