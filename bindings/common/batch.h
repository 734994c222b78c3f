// The batch calls of the recognizers (recognize_many, normalize_many): the
// texts are read under the GIL, the core runs over them on a small pool of
// threads with the GIL released, and each worker also lays out the records
// of its texts (PreparedValues: every string in the form CPython stores it), so
// that the calling thread, taking the GIL back to build the records of the
// texts done so far in input order while the others go on, only allocates
// and copies. Whatever holds the GIL is the part that cannot run in
// parallel, so it is kept as small as it can be.
//
//   std::optional<Texts> texts = read_texts(arg, TextCheck::kExactStr);
//   if (!texts) return one_by_one(self, "recognize", arg);   // the single call's own errors
//   return quantity_batch(held, *texts, read_threads(threads),
//                         [](const quantity::Findings& f, PreparedValues& out) { /* out.list(...) */ }, context);
//
// A finder whose models or methods a caller has replaced with Python objects
// (MethodOverrides::init_every tells the methods) goes one by one under the
// GIL instead (one_by_one), so the caller's objects are called exactly as the
// single calls would call them.
#pragma once

#include <pybind11/pybind11.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bindings/common/prepared.h"
#include "bindings/common/native_finder.h"
#include "core/quantity/finding.h"
#include "core/zh/model.h"

namespace tavin::py {

namespace pybind = pybind11;

// The texts of a batch: the str objects of a list of the batch's own, so
// that nothing a caller does meanwhile can free one, read by the worker
// threads themselves (a str does not change once made).
class Texts {
 public:
  Texts(pybind::list owner, std::vector<PyObject*> items, std::size_t code_points)
      : owner_(std::move(owner)), items_(std::move(items)), code_points_(code_points) {}
  std::size_t size() const { return items_.size(); }
  // Returns how many threads are worth starting for these texts when
  // `requested` were asked for (0: the machine's): no more than there is work
  // for, since starting and joining a thread costs about what reading a
  // thousand code points does, and a batch of a few sentences is done sooner
  // on the calling thread alone.
  unsigned threads_worth(unsigned requested) const;
  // Returns the code points of text `i`; needs no GIL.
  std::u32string code_points(std::size_t i) const;

 private:
  pybind::list owner_;
  std::vector<PyObject*> items_;  // borrowed from owner_
  std::size_t code_points_;       // of all of them
};

enum class TextCheck { kExactStr, kAnyStr };

// Returns the number of threads `threads` asks for: 0 (the machine's) for
// None, else a positive int. Raises TypeError or ValueError otherwise.
unsigned read_threads(pybind::handle threads);

// Returns the texts of the iterable `texts`, or nullopt when an item is not
// a str (exactly a str for kExactStr): the caller then goes one by one, so
// that item fails as the single call fails on it.
std::optional<Texts> read_texts(pybind::handle texts, TextCheck check);

// Returns [getattr(self, method)(t) for t in texts], under the GIL.
pybind::list one_by_one(pybind::handle self, const char* method, pybind::handle texts);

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
// GIL released, deliver(i) for each, in order, on the calling thread with
// the GIL held, and then release(i), when given, without the GIL, on another
// thread where there is one (to free what compute made for i).
void run_batch(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& compute,
               const std::function<void(std::size_t)>& deliver,
               const std::function<void(std::size_t)>& release = {});

// Lays out the records of item i in `out` (a list of them), on a worker thread.
using Prepare = std::function<void(std::size_t i, PreparedValues& out)>;
// Returns the records of item i the slow way, under the GIL, for an item
// its Prepare deferred.
using MakeDeferred = std::function<pybind::object(std::size_t i)>;

// Returns [the records of item i for i in range(count)], laid out as
// run_batch computes and built from `context` on the calling thread in order.
pybind::list prepared_batch(std::size_t count, unsigned threads, const Prepare& prepare, const BuildContext& context,
                            const MakeDeferred& make_deferred = {});

// Lays out the records of the pipeline's findings on one text; returns
// false to leave them to MakeFindings, under the GIL.
using PrepareFindings = std::function<bool(const quantity::Findings&, PreparedValues& out)>;
using MakeFindings = std::function<pybind::object(const quantity::Findings&)>;

// Returns [the records of the findings of the pipeline on t] for every
// text; `finder` must be native().
pybind::list quantity_batch(const HeldFinder& finder, const Texts& texts, unsigned threads,
                            const PrepareFindings& prepare, const MakeFindings& make, const BuildContext& context);

// Lays out a value the pipeline made: its text (shared when `share`), or None.
void prepare_value(const quantity::Value& v, PreparedValues& out, bool share);

// Lays out the records of the results of the models on one text; returns
// false to leave them to MakeResults, under the GIL.
using PrepareResults = std::function<bool(const std::vector<zh::Result>&, PreparedValues& out)>;
using MakeResults = std::function<pybind::object(const std::vector<zh::Result>&)>;

// Returns [the records of the results of each of `models` in turn on t] for
// every text, each model parsing with `parse_context` (a date-time model's
// reference time).
pybind::list parse_batch(const std::vector<const zh::Model*>& models, const Texts& texts, unsigned threads,
                         const PrepareResults& prepare, const MakeResults& make, const BuildContext& context,
                         const zh::ParseContext& parse_context = {});

}  // namespace tavin::py
