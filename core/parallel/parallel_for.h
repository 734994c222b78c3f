// Running one piece of work per item of a batch on a small pool of threads.
//
//   std::vector<Findings> out(texts.size());
//   tavin::parallel::parallel_for(texts.size(), 4, [&](std::size_t i) { out[i] = finder.recognize(texts[i], c, a); });
//
// Items are handed out one at a time from a shared counter, so a batch that
// mixes short sentences and long documents keeps every thread busy; each
// result goes to its own slot, so the output order is the input order.
//
// When the results must then pass through a stage that only one thread may
// run (making the host language's objects), parallel_for_ordered hands them
// to the calling thread in input order as they complete, so that stage runs
// while the other threads still compute:
//
//   parallel_for_ordered(texts.size(), 4, compute, [&](std::size_t begin, std::size_t end) { /* deliver */ },
//                        [&](std::size_t begin, std::size_t end) { /* free what was delivered */ });
#pragma once

#include <cstddef>
#include <functional>

namespace tavin::parallel {

// Returns the number of threads the machine runs at once (at least 1).
unsigned hardware_threads();

// Returns how many threads a batch of `items` uses when `requested` were
// asked for (0: the machine's): never more than the items, at least one.
unsigned threads_for(std::size_t items, unsigned requested);

// Calls body(i) for every i in [0, count) on threads_for(count, threads)
// threads, the calling thread among them, and returns when all are done.
// If a call throws, the items not yet started are skipped and the first
// exception is rethrown on the calling thread. Threads the system refuses to
// start are done without.
void parallel_for(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& body);

// Calls body(i) for every i in [0, count) as parallel_for does, and on the
// calling thread deliver(begin, end) for consecutive ranges that together
// cover [0, count) in order, each once body has returned for all of its
// items. The calling thread delivers whatever is complete and otherwise
// computes items itself, so exactly threads_for(count, threads) threads run.
// If body or deliver throws, nothing more is delivered, the items not yet
// started are skipped and the first exception is rethrown.
//
// `release(begin, end)`, when given, is called once for every range that was
// delivered, on one of the other threads where there are any, so that what
// freeing the items' results costs is not spent on the thread that delivers
// (the one a batch waits on). Every delivered range is released before the
// function returns, also when it throws; `release` itself must not throw.
//
// `poll()`, when given, is called on the calling thread between its items
// and deliveries and while it waits, about every 50 ms, so that the caller
// can stop a long batch (an interrupt) by throwing from it: the batch then
// stops as when body throws.
//
// A thread the system refuses to start (an address-space or process limit)
// is done without: the batch runs on the threads that started.
void parallel_for_ordered(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& body,
                          const std::function<void(std::size_t, std::size_t)>& deliver,
                          const std::function<void(std::size_t, std::size_t)>& release = {},
                          const std::function<void()>& poll = {});

}  // namespace tavin::parallel
