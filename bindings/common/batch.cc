#include "bindings/common/batch.h"

#include <exception>
#include <iterator>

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
  Texts out;
  for (pybind::handle t : pybind::iter(pybind::reinterpret_borrow<pybind::object>(texts))) {
    const bool ok = check == TextCheck::kExactStr ? PyUnicode_CheckExact(t.ptr()) : PyUnicode_Check(t.ptr());
    if (!ok) return std::nullopt;
    out.push_back(to_u32(t.ptr()));
  }
  return out;
}

pybind::list one_by_one(pybind::handle self, const char* method, pybind::handle texts) {
  pybind::object call = self.attr(method);
  pybind::list out;
  for (pybind::handle t : pybind::iter(pybind::reinterpret_borrow<pybind::object>(texts))) out.append(call(t));
  return out;
}

bool overrides_any(pybind::handle self, pybind::handle cls) {
  PyObject* methods = reinterpret_cast<PyTypeObject*>(cls.ptr())->tp_dict;  // borrowed
  PyObject* own = PyObject_GenericGetDict(self.ptr(), nullptr);
  if (own == nullptr) PyErr_Clear();
  bool replaced = false;
  PyObject *name, *method;
  Py_ssize_t pos = 0;
  while (!replaced && PyDict_Next(methods, &pos, &name, &method)) {
    if (!PyCallable_Check(method) || !PyUnicode_Check(name)) continue;
    if (PyUnicode_GET_LENGTH(name) > 4 && PyUnicode_READ_CHAR(name, 0) == '_' && PyUnicode_READ_CHAR(name, 1) == '_')
      continue;  // __init__ and the rest: no recognition call goes through them
    replaced = (own != nullptr && PyDict_GetItem(own, name) != nullptr) ||
               _PyType_Lookup(Py_TYPE(self.ptr()), name) != method;
  }
  Py_XDECREF(own);
  return replaced;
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
               const std::function<void(std::size_t)>& deliver) {
  // The thread state is saved and restored by hand around each delivery: an
  // error raised while delivering is caught with the GIL held and leaves
  // this function only once the GIL is held again.
  struct Released {
    PyThreadState* state = PyEval_SaveThread();
    ~Released() { PyEval_RestoreThread(state); }
  } released;
  parallel::parallel_for_ordered(count, threads, compute, [&](std::size_t begin, std::size_t end) {
    PyEval_RestoreThread(released.state);
    std::exception_ptr failure;
    try {
      for (std::size_t i = begin; i < end; ++i) deliver(i);
    } catch (...) {
      failure = std::current_exception();
    }
    released.state = PyEval_SaveThread();
    if (failure) std::rethrow_exception(failure);
  });
}

pybind::list quantity_batch(const HeldFinder& finder, const Texts& texts, unsigned threads, const MakeRecords& make) {
  const quantity::LibraryInput currency{finder.currency, nullptr};
  const quantity::LibraryInput age{finder.age, nullptr};
  const quantity::Finder& core = finder.state->finder;
  return batch_list<quantity::Findings>(
      texts.size(), threads, [&](std::size_t i) { return core.recognize(texts[i], currency, age); }, make);
}

pybind::list parse_batch(const std::vector<const zh::Model*>& models, const Texts& texts, unsigned threads,
                         const std::function<pybind::object(std::vector<zh::Result>&)>& make,
                         const zh::ParseContext& context) {
  return batch_list<std::vector<zh::Result>>(
      texts.size(), threads,
      [&](std::size_t i) {
        std::vector<zh::Result> all;
        for (const zh::Model* m : models) {
          std::vector<zh::Result> r = m->parse(texts[i], context);
          all.insert(all.end(), std::make_move_iterator(r.begin()), std::make_move_iterator(r.end()));
        }
        return all;
      },
      make);
}

}  // namespace tavin::py
