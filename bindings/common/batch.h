// The batch calls of the recognizers (recognize_many, normalize_many): the
// texts are read under the GIL, the core runs over them on a small pool of
// threads with the GIL released, and the calling thread takes the GIL back
// to build the records of the texts done so far, in input order, while the
// other threads go on.
//
//   std::optional<Texts> texts = read_texts(arg, TextCheck::kExactStr);
//   if (!texts) return one_by_one(self, "recognize", arg);   // the single call's own errors
//   return quantity_batch(held, *texts, read_threads(threads),
//                         [](quantity::Findings& f) { return Crossing().to_list(f, type); });
//
// A finder whose models or methods a caller has replaced with Python objects
// goes one by one under the GIL instead (one_by_one), so the caller's objects
// are called exactly as the single calls would call them.
#pragma once

#include <pybind11/pybind11.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bindings/common/quantity_glue.h"
#include "core/quantity/finding.h"
#include "core/zh/model.h"

namespace tavin::py {

namespace pybind = pybind11;

using Texts = std::vector<std::u32string>;

enum class TextCheck { kExactStr, kAnyStr };

// Returns the number of threads `threads` asks for: 0 (the machine's) for
// None, else a positive int. Raises TypeError or ValueError otherwise.
unsigned read_threads(pybind::handle threads);

// Returns the code points of every item of the iterable `texts`, or nullopt
// when an item is not a str (exactly a str for kExactStr): the caller then
// goes one by one, so that item fails as the single call fails on it.
std::optional<Texts> read_texts(pybind::handle texts, TextCheck check);

// Returns [getattr(self, method)(t) for t in texts], under the GIL.
pybind::list one_by_one(pybind::handle self, const char* method, pybind::handle texts);

// Returns whether `self` answers the name of any method of `cls` (the class
// this module built) with something else: an attribute of the instance or a
// subclass's own method. The batch then goes one by one, so that whatever a
// caller replaced is called exactly as the single calls would call it.
bool overrides_any(pybind::handle self, pybind::handle cls);

// The finder's state for a batch: held so that re-running __init__ or
// deleting the state's slot while the batch runs frees nothing it uses.
struct HeldFinder {
  SharedFinderState state;
  const zh::Model* currency = nullptr;  // nullptr: the caller's model, called in Python
  const zh::Model* age = nullptr;
  // Whether the whole pipeline can run in the core (both models the engine's).
  bool native() const { return state && currency && age; }
};

// Returns the state and the current models of the QuantityFinder `finder`
// (state nullptr when `finder` is no QuantityFinder QuantityFinder() built).
HeldFinder hold_finder(pybind::handle finder);

// Calls compute(i) for every i in [0, count) on `threads` threads with the
// GIL released, and deliver(i) for each, in order, on the calling thread
// with the GIL held.
void run_batch(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& compute,
               const std::function<void(std::size_t)>& deliver);

// Returns the list [make(compute(i)) for i in range(count)], computed as run_batch does.
template <typename Result, typename Compute, typename Make>
pybind::list batch_list(std::size_t count, unsigned threads, Compute&& compute, Make&& make) {
  std::vector<Result> results(count);
  pybind::list out(count);
  run_batch(
      count, threads, [&](std::size_t i) { results[i] = compute(i); },
      [&](std::size_t i) {
        pybind::object item = make(results[i]);
        results[i] = Result();  // its records hold what the caller needs
        PyList_SET_ITEM(out.ptr(), static_cast<Py_ssize_t>(i), item.release().ptr());
      });
  return out;
}

using MakeRecords = std::function<pybind::object(quantity::Findings&)>;

// Returns [make(findings of the pipeline on t)] for every text; `finder`
// must be native().
pybind::list quantity_batch(const HeldFinder& finder, const Texts& texts, unsigned threads, const MakeRecords& make);

// Returns [make(results of each of `models` in turn on t)] for every text,
// each model parsing with `context` (a date-time model's reference time).
pybind::list parse_batch(const std::vector<const zh::Model*>& models, const Texts& texts, unsigned threads,
                         const std::function<pybind::object(std::vector<zh::Result>&)>& make,
                         const zh::ParseContext& context = {});

}  // namespace tavin::py
