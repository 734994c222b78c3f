#include "bindings/common/batch.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <memory>
#include <utility>

#include "bindings/common/gil.h"
#include "bindings/common/text.h"
#include "core/parallel/parallel_for.h"

namespace tavin::py {

unsigned read_threads(pybind::handle threads) {
  if (threads.is_none()) return 0;
  if (!PyLong_Check(threads.ptr()) || PyBool_Check(threads.ptr()))
    throw pybind::type_error(std::string("threads must be int or None, not ") + Py_TYPE(threads.ptr())->tp_name);
  int overflow = 0;
  const long long n = PyLong_AsLongLongAndOverflow(threads.ptr(), &overflow);
  if (overflow < 0 || (overflow == 0 && n < 1)) throw pybind::value_error("threads must be at least 1");
  // More threads than the machine runs gain nothing; a huge count is the machine's.
  if (overflow > 0 || n > 1024) return 1024;
  return static_cast<unsigned>(n);
}

std::optional<Texts> read_texts(pybind::handle texts, TextCheck check) {
  pybind::list own = pybind::reinterpret_steal<pybind::list>(PySequence_List(texts.ptr()));
  if (!own) throw pybind::error_already_set();
  const Py_ssize_t n = PyList_GET_SIZE(own.ptr());
  std::vector<PyObject*> items(static_cast<std::size_t>(n));
  std::size_t code_points = 0;
  for (Py_ssize_t i = 0; i < n; ++i) {
    PyObject* t = PyList_GET_ITEM(own.ptr(), i);
    const bool ok = check == TextCheck::kExactStr ? PyUnicode_CheckExact(t) : PyUnicode_Check(t);
    if (!ok) return std::nullopt;
#if PY_VERSION_HEX < 0x030C0000
    if (PyUnicode_READY(t) < 0) throw pybind::error_already_set();  // the workers read it as it is then
#endif
    items[static_cast<std::size_t>(i)] = t;
    code_points += static_cast<std::size_t>(PyUnicode_GET_LENGTH(t));
  }
  return Texts(std::move(own), std::move(items), code_points);
}

unsigned Texts::threads_worth(unsigned requested) const {
  // Each thread gets at least this much text, some 300 us of the core's work.
  constexpr std::size_t kCodePointsPerThread = 4096;
  const std::size_t worth = std::max<std::size_t>(1, code_points_ / kCodePointsPerThread);
  return parallel::threads_for(std::min(items_.size(), worth), requested);
}

std::u32string Texts::code_points(std::size_t i) const { return to_u32(items_[i]); }

pybind::list one_by_one(pybind::handle self, const char* method, pybind::handle texts) {
  pybind::object call = self.attr(method);
  pybind::list out;
  for (pybind::handle t : pybind::iter(pybind::reinterpret_borrow<pybind::object>(texts))) {
    out.append(call(t));
    if (PyErr_CheckSignals() != 0) throw pybind::error_already_set();  // Ctrl-C between texts
  }
  return out;
}

HeldFinder hold_finder(pybind::handle finder) {
  HeldFinder held;
  if (!PyObject_HasAttrString(finder.ptr(), kFinderStateSlot)) return held;
  held.state = finder_state(finder);
  if (held.state == nullptr) return held;
  held.currency = current_model(finder, "currency_model", held.state->currency).native;
  held.age = current_model(finder, "age_model", held.state->age).native;
  return held;
}

void run_batch(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& compute,
               const std::function<void(std::size_t)>& deliver, const std::function<void(std::size_t)>& release) {
  // The GIL is taken back around each delivery and poll: an error raised
  // there is caught with the GIL held and leaves this function only once the
  // GIL is held again.
  ReleasedGil released;
  // Runs `with_gil` with the GIL held; what it throws is rethrown once the
  // GIL is let go again.
  auto holding_gil = [&](auto&& with_gil) {
    released.take();
    std::exception_ptr failure;
    try {
      with_gil();
    } catch (...) {
      failure = std::current_exception();
    }
    released.give();
    if (failure) std::rethrow_exception(failure);
  };
  try {
    parallel::parallel_for_ordered(
        count, threads, compute,
        [&](std::size_t begin, std::size_t end) {
          holding_gil([&] {
            // A delivery makes records, lists and strings by the thousand, and
            // none of them forms a cycle: the collector is paused over it rather
            // than walking every object the program holds each few hundred
            // records. It is set back before the GIL is let go, so no other
            // thread runs without it.
            const int collecting = PyGC_Disable();
            struct Restore {
              int collecting;
              ~Restore() {
                if (collecting) PyGC_Enable();
              }
            } restore{collecting};
            for (std::size_t i = begin; i < end; ++i) deliver(i);
          });
        },
        release ? [&](std::size_t begin, std::size_t end) {
          for (std::size_t i = begin; i < end; ++i) release(i);
        } : std::function<void(std::size_t, std::size_t)>(),
        // Ctrl-C (or any signal handler that raises) stops the batch within
        // the pool's polling interval, not after every result is built.
        [&] {
          holding_gil([] {
            if (PyErr_CheckSignals() != 0) throw pybind::error_already_set();
          });
        });
  } catch (const InterpreterExiting&) {
    wait_for_exit();  // the pool stopped and joined: nothing runs on this batch's behalf
  }
}

pybind::list prepared_batch(std::size_t count, unsigned threads, const Prepare& prepare, const BuildContext& context,
                            const MakeDeferred& make_deferred) {
  const std::shared_ptr<const SharedStrings> strings = shared_strings();  // taken under the GIL
  std::vector<PreparedValues> prepared(count);
  pybind::list out(count);
  run_batch(
      count, threads,
      [&](std::size_t i) {
        PreparedValues p(strings.get());
        prepare(i, p);
        p.drop_scratch();  // here, by the thread that made it
        prepared[i] = std::move(p);
      },
      [&](std::size_t i) {
        PyObject* item = prepared[i].deferred() ? make_deferred(i).release().ptr() : prepared[i].build(context);
        if (item == nullptr) throw pybind::error_already_set();
        PyList_SET_ITEM(out.ptr(), static_cast<Py_ssize_t>(i), item);
      },
      // Freed by the workers, which the batch does not wait on, not by the
      // thread that holds the GIL.
      [&](std::size_t i) { prepared[i] = PreparedValues(); });
  // A slot the pool never delivered would be a NULL item the caller's first
  // look at crashes on: a fault of the pool, raised as one.
  for (std::size_t i = 0; i < count; ++i) {
    if (PyList_GET_ITEM(out.ptr(), static_cast<Py_ssize_t>(i)) == nullptr) {
      PyErr_Format(PyExc_SystemError, "batch result %zu was not delivered", i);
      throw pybind::error_already_set();
    }
  }
  return out;
}

pybind::list quantity_batch(const HeldFinder& finder, const Texts& texts, unsigned threads,
                            const PrepareFindings& prepare, const MakeFindings& make, const BuildContext& context) {
  const quantity::LibraryInput currency{finder.currency, nullptr};
  const quantity::LibraryInput age{finder.age, nullptr};
  const quantity::Finder& core = finder.state->finder;
  std::vector<quantity::Findings> kept(texts.size());  // of the texts left to `make`
  return prepared_batch(
      texts.size(), texts.threads_worth(threads),
      [&](std::size_t i, PreparedValues& out) {
        quantity::Findings found = core.recognize(texts.code_points(i), currency, age);
        if (!prepare(found, out)) {
          out.defer();
          kept[i] = std::move(found);
        }
      },
      context, [&](std::size_t i) { return make(std::exchange(kept[i], {})); });
}

void prepare_value(const quantity::Value& v, PreparedValues& out, bool share) {
  // Values the pipeline makes carry no caller's object (handle -1): text or None.
  if (!v.is_text()) return out.none();
  if (share) return out.shared(v.content);
  out.str(v.content);
}

pybind::list parse_batch(const std::vector<const zh::Model*>& models, const Texts& texts, unsigned threads,
                         const PrepareResults& prepare, const MakeResults& make, const BuildContext& context,
                         const zh::ParseContext& parse_context) {
  // The results of texts left to `make`; the others are dropped on the
  // worker that made them, which is also where their memory is best freed.
  std::vector<std::vector<zh::Result>> kept(texts.size());
  return prepared_batch(
      texts.size(), texts.threads_worth(threads),
      [&](std::size_t i, PreparedValues& out) {
        const std::u32string text = texts.code_points(i);
        std::vector<zh::Result> all;
        for (const zh::Model* m : models) {
          std::vector<zh::Result> r = m->parse(text, parse_context);
          if (all.empty()) {
            all = std::move(r);
          } else {
            all.insert(all.end(), std::make_move_iterator(r.begin()), std::make_move_iterator(r.end()));
          }
        }
        if (!prepare(all, out)) {
          out.defer();
          kept[i] = std::move(all);
        }
      },
      context, [&](std::size_t i) { return make(std::exchange(kept[i], {})); });
}

}  // namespace tavin::py
