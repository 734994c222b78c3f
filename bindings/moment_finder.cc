// tavin.nlp.ner.moment_finder.moment_finder: DateTimeFinding, RangeTimeFinding
// and the single-instance MomentFinder over the engine's date-time model.
//
//   finder = MomentFinder()                        # the one instance of the process
//   finder.recognize("我明天下午三点到五点在北京开会", reference=datetime(2026, 12, 19, 9, 0))
//
// A result whose type name holds "range" becomes a RangeTimeFinding (start and
// end of its first resolved value), any other a DateTimeFinding (the value).
// On the normal path the engine parses in C++ and the records are built here
// from its results. When the module's recognize_datetime is replaced, or a
// subclass or instance overrides _get_results or _recognize_result, those are
// called through Python instead.
#include <pybind11/pybind11.h>

#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bindings/common/batch.h"
#include "bindings/common/collector.h"
#include "bindings/common/engine_handle.h"
#include "bindings/common/errors.h"
#include "bindings/common/gil.h"
#include "bindings/common/overrides.h"
#include "bindings/common/parse.h"
#include "bindings/common/plain_class.h"
#include "bindings/common/record.h"
#include "bindings/common/reference.h"
#include "bindings/common/resolution.h"
#include "bindings/common/text.h"

namespace pybind = pybind11;

namespace {

const tavin::py::RecordApi* record_api = nullptr;
PyTypeObject* datetime_finding = nullptr;
PyTypeObject* range_finding = nullptr;

// The engine's date-time model and function, and what the module itself
// offers, looked up at load so a call can tell whether anything was replaced.
const tavin::zh::Model* g_model = nullptr;
PyObject* g_engine_function = nullptr;  // tavin.nlp.ner.engine.recognize_datetime
PyObject* g_chinese = nullptr;          // Culture.Chinese
PyObject* g_module_dict = nullptr;      // this module's globals
tavin::py::MethodOverrides every_method;  // for the batch
PyObject* g_get_results = nullptr;      // MomentFinder._get_results as defined here
PyObject* g_recognize_result = nullptr; // MomentFinder._recognize_result as defined here

// The first creation and set-up of the single instance run under this lock,
// taken with the GIL released so a thread waiting for it never blocks the
// holder.
std::mutex g_construction;

std::unique_lock<std::mutex> lock_construction() {
  std::unique_lock<std::mutex> lock(g_construction, std::defer_lock);
  tavin::py::ReleasedGil release;
  lock.lock();
  return lock;
}

pybind::object steal(PyObject* p) {
  if (p == nullptr) throw pybind::error_already_set();
  return pybind::reinterpret_steal<pybind::object>(p);
}

[[noreturn]] void raise_key_error(const char* key) {
  PyErr_SetObject(PyExc_KeyError, pybind::str(key).ptr());
  throw pybind::error_already_set();
}

[[noreturn]] void raise_index_error() {
  PyErr_SetString(PyExc_IndexError, "list index out of range");
  throw pybind::error_already_set();
}

// Returns the part of `type_name` after its first "." up to a second one
// ("datetimeV2.date" gives "date"); raises IndexError when it holds no ".".
std::string_view finding_type(std::string_view type_name) {
  const std::size_t dot = type_name.find('.');
  if (dot == std::string_view::npos) raise_index_error();
  std::string_view rest = type_name.substr(dot + 1);
  return rest.substr(0, rest.find('.'));
}

// Returns the first resolved value of an engine resolution,
// {"values": [{...}, ...]}, with the host's errors where one is missing.
const tavin::zh::Value::Map& first_value(const tavin::zh::Resolution& resolution) {
  const tavin::zh::Value* values = resolution.entry("values");
  if (values == nullptr) raise_key_error("values");
  const tavin::zh::Value::List* list = values->list();
  if (list == nullptr) throw pybind::type_error("resolution \"values\" must be a list");
  if (list->empty()) raise_index_error();
  const tavin::zh::Value::Map* first = list->front().map();
  if (first == nullptr) throw pybind::type_error("a resolved value must be a dict");
  return *first;
}

pybind::object value_entry(const tavin::zh::Value::Map& value, const char* key, bool required) {
  const tavin::zh::Value* entry = tavin::zh::find_entry(value, key);
  if (entry == nullptr) {
    if (required) raise_key_error(key);
    return pybind::none();  // an open range: 2016年以前 has an end and no start
  }
  return steal(tavin::py::new_value(*entry));
}

// Returns the record of one engine result, fields read in the order
// word, offset, length, type_, then value or dur_start, dur_end.
pybind::object record_of(const tavin::zh::Result& r) {
  const bool range = r.type_name.find("range") != std::string::npos;
  pybind::object word = steal(tavin::py::new_str(r.text));
  pybind::object offset = steal(PyLong_FromSize_t(r.start));
  pybind::object length = steal(PyLong_FromLongLong(static_cast<long long>(r.end) - static_cast<long long>(r.start) + 1));
  pybind::object type = steal(tavin::py::shared_str(finding_type(r.type_name)));
  const tavin::zh::Value::Map& first = first_value(r.resolution);
  PyObject* record;
  if (range) {
    pybind::object start = value_entry(first, "start", false);
    pybind::object end = value_entry(first, "end", false);
    PyObject* values[6] = {word.release().ptr(), offset.release().ptr(), length.release().ptr(),
                           type.release().ptr(),  start.release().ptr(),  end.release().ptr()};
    record = record_api->new_record(range_finding, values, 6);
  } else {
    pybind::object value = value_entry(first, "value", true);
    PyObject* values[5] = {word.release().ptr(), offset.release().ptr(), length.release().ptr(),
                           type.release().ptr(), value.release().ptr()};
    record = record_api->new_record(datetime_finding, values, 5);
  }
  return steal(record);
}

// Lays out the records records_of makes; false when one of them would
// fail, so that records_of raises the error as the single call does.
bool prepare_records(const std::vector<tavin::zh::Result>& results, tavin::py::Prepared& out) {
  out.list(results.size());
  for (const tavin::zh::Result& r : results) {
    const std::size_t dot = r.type_name.find('.');
    if (dot == std::string::npos) return false;
    const tavin::zh::Value* values = r.resolution.entry("values");
    const tavin::zh::Value::List* list = values ? values->list() : nullptr;
    const tavin::zh::Value::Map* first = list && !list->empty() ? list->front().map() : nullptr;
    if (first == nullptr) return false;
    const bool range = r.type_name.find("range") != std::string::npos;
    const std::string_view rest = std::string_view(r.type_name).substr(dot + 1);
    out.record(range ? 0 : 1, range ? 6 : 5);
    out.str(r.text);
    out.integer(static_cast<std::int64_t>(r.start));
    out.integer(static_cast<long long>(r.end) - static_cast<long long>(r.start) + 1);
    out.shared_utf8(rest.substr(0, rest.find('.')));
    auto bound = [&](const char* key) {
      const tavin::zh::Value* v = tavin::zh::find_entry(*first, key);
      if (v) out.value(*v);
      else out.none();
      return v != nullptr;
    };
    if (range) {
      bound("start");
      bound("end");
    } else if (!bound("value")) {
      return false;
    }
  }
  return true;
}

// Returns the records of `results`, in order.
pybind::list records_of(const std::vector<tavin::zh::Result>& results) {
  pybind::list out(results.size());
  const tavin::py::CollectorPaused paused;
  for (std::size_t i = 0; i < results.size(); ++i) out[i] = record_of(results[i]);
  return out;
}

// Returns the engine's findings in the str `text` as records.
pybind::list parse_natively(pybind::handle text, pybind::handle reference) {
  if (!PyUnicode_Check(text.ptr()))
    throw pybind::type_error(std::string("query must be str, not ") + Py_TYPE(text.ptr())->tp_name);
  tavin::zh::ParseContext context;
  if (!tavin::py::read_reference(reference.ptr(), context)) throw pybind::error_already_set();
  const std::u32string u32 = tavin::py::to_u32(text.ptr());
  return records_of(tavin::py::parse_text(*g_model, u32, context));
}

// Returns the record of one library result read through Python, as
// _get_results reads it, with the host's errors.
pybind::object record_from_python(pybind::handle r) {
  pybind::object type_name = r.attr("type_name");
  static PyObject* const kRange = PyUnicode_InternFromString("range");
  const int range = PySequence_Contains(type_name.ptr(), kRange);
  if (range < 0) throw pybind::error_already_set();
  pybind::object word = r.attr("text");
  pybind::object offset = r.attr("start");
  pybind::object end = r.attr("end");
  pybind::object length = steal(PyNumber_Subtract(end.ptr(), offset.ptr()));
  length = steal(PyNumber_Add(length.ptr(), pybind::int_(1).ptr()));
  pybind::object type = type_name.attr("split")(".")[pybind::int_(1)];
  pybind::object first = r.attr("resolution")[pybind::str("values")][pybind::int_(0)];
  PyObject* record;
  if (range) {
    auto bound = [&first](const char* key) -> pybind::object {
      PyObject* v = PyObject_GetItem(first.ptr(), pybind::str(key).ptr());
      if (v != nullptr) return steal(v);
      if (!PyErr_ExceptionMatches(PyExc_KeyError)) throw pybind::error_already_set();
      PyErr_Clear();  // an open range keeps its other bound
      return pybind::none();
    };
    pybind::object start = bound("start");
    pybind::object stop = bound("end");
    PyObject* values[6] = {word.release().ptr(), offset.release().ptr(), length.release().ptr(),
                           type.release().ptr(),  start.release().ptr(),  stop.release().ptr()};
    record = record_api->new_record(range_finding, values, 6);
  } else {
    pybind::object value = first[pybind::str("value")];
    PyObject* values[5] = {word.release().ptr(), offset.release().ptr(), length.release().ptr(),
                           type.release().ptr(), value.release().ptr()};
    record = record_api->new_record(datetime_finding, values, 5);
  }
  return steal(record);
}

pybind::list get_results(pybind::handle results) {
  pybind::list out;
  for (pybind::handle r : pybind::iter(pybind::reinterpret_borrow<pybind::object>(results)))
    out.append(record_from_python(r));
  return out;
}

// Returns whether `self.<name>` is still the method this module defines.
bool is_own_method(pybind::handle self, const char* name, PyObject* own) {
  pybind::object method = self.attr(name);
  return PyMethod_Check(method.ptr()) && PyMethod_GET_FUNCTION(method.ptr()) == own &&
         PyMethod_GET_SELF(method.ptr()) == self.ptr();
}

// Calls fn(text, culture), adding reference= only when one is given, so a
// caller's own two-argument function keeps working.
pybind::object call_with_reference(pybind::handle fn, pybind::handle text, pybind::handle culture,
                                   pybind::handle reference) {
  if (reference.is_none()) return pybind::reinterpret_borrow<pybind::object>(fn)(text, culture);
  return pybind::reinterpret_borrow<pybind::object>(fn)(text, culture, pybind::arg("reference") = reference);
}

// Returns the module's recognize_datetime as it is now.
pybind::object module_function() {
  PyObject* found = PyDict_GetItemString(g_module_dict, "recognize_datetime");  // borrowed
  if (found == nullptr) throw pybind::attribute_error("module has no attribute 'recognize_datetime'");
  return pybind::reinterpret_borrow<pybind::object>(found);
}

// Returns whether recognize on `self` may run the engine in C++: the module's
// function is the engine's, _get_results is this module's and the culture Chinese.
bool runs_natively(pybind::handle self, pybind::handle function, pybind::handle culture) {
  return function.ptr() == g_engine_function && g_model != nullptr &&
         is_own_method(self, "_get_results", g_get_results) && PyUnicode_Check(culture.ptr()) &&
         PyUnicode_Compare(culture.ptr(), g_chinese) == 0;
}

// recognize: every finding of `text`, one record per library result.
pybind::object recognize_all(pybind::handle self, pybind::handle text, pybind::handle reference) {
  pybind::object culture = self.attr("culture");
  pybind::object function = module_function();
  if (runs_natively(self, function, culture)) return parse_natively(text, reference);
  pybind::object results = call_with_reference(function, text, culture, reference);
  return self.attr("_get_results")(results);
}

// recognize_many: the engine on a pool of threads when recognize would run
// it natively and no method is replaced; otherwise recognize one text at a
// time. A batch without a reference reads the clock once, so that every
// text of it has the same "now".
pybind::list recognize_many(pybind::handle self, pybind::handle iterable, pybind::handle threads,
                            pybind::handle reference) {
  if (!tavin::py::check_not_one_text(iterable.ptr(), "recognize_many")) throw pybind::error_already_set();
  // Read once, even from a generator, into a tuple of the batch's own: a
  // list of the caller's may change while the batch runs (from a replaced
  // recognize, or another thread while the engine runs without the GIL).
  const pybind::tuple texts = pybind::reinterpret_steal<pybind::tuple>(PySequence_Tuple(iterable.ptr()));
  if (!texts) throw pybind::error_already_set();
  const unsigned n = tavin::py::read_threads(threads);
  tavin::zh::ParseContext context;
  if (!tavin::py::read_reference(reference.ptr(), context)) throw pybind::error_already_set();
  std::optional<tavin::py::Texts> in;
  if (!every_method.of(self) && runs_natively(self, module_function(), self.attr("culture")))
    in = tavin::py::read_texts(texts, tavin::py::TextCheck::kAnyStr);
  if (!in) {
    pybind::object recognize = self.attr("recognize");
    pybind::list out;
    for (pybind::handle t : texts) {
      out.append(reference.is_none() ? recognize(t) : recognize(t, pybind::arg("reference") = reference));
      if (PyErr_CheckSignals() != 0) throw pybind::error_already_set();  // Ctrl-C between texts
    }
    return out;
  }
  context.reference = tavin::zh::reference_or_now(context);
  PyTypeObject* const types[] = {range_finding, datetime_finding};
  return tavin::py::parse_batch(
      {g_model}, *in, n, prepare_records, [](const std::vector<tavin::zh::Result>& r) { return records_of(r); },
      {record_api, types, {}}, context);
}

pybind::list recognize_result(pybind::handle self, pybind::handle text, pybind::handle time_type,
                              pybind::handle reference) {
  pybind::object all = recognize_all(self, text, reference);
  pybind::object wanted = time_type.attr("split")(".")[pybind::int_(1)];
  pybind::list out;
  for (pybind::handle record : pybind::iter(all)) {
    const int same = PyObject_RichCompareBool(record.attr("type_").ptr(), wanted.ptr(), Py_EQ);
    if (same < 0) throw pybind::error_already_set();
    if (same) out.append(record);
  }
  return out;
}

struct Filter {
  const char* method;
  const char* type_name;
  const char* doc;
};

constexpr Filter kFilters[] = {
    {"recognize_date", "datetimeV2.date", "识别日期"},
    {"recognize_time", "datetimeV2.time", "识别时间"},
    {"recognize_dur", "datetimeV2.timerange", "识别时段"},
    {"recognize_date_time", "datetimeV2.datetime", "识别日期加时间"},
    {"recognize_date_time_dur", "datetimeV2.datetimerange", "识别时段"},
};

pybind::object recognize_filtered(pybind::handle self, const Filter& filter, pybind::handle text,
                                  pybind::handle reference) {
  pybind::str time_type(filter.type_name);
  if (is_own_method(self, "_recognize_result", g_recognize_result))
    return recognize_result(self, text, time_type, reference);
  pybind::object method = self.attr("_recognize_result");
  if (reference.is_none()) return method(text, time_type);
  return method(text, time_type, pybind::arg("reference") = reference);
}

// recognize and the filtered operations are plain CPython methods: their
// argument handling costs a fraction of a generic binding's, which matters
// at one call per sentence.

// Reads the arguments (self, text, *, reference=None) of the method `name`;
// returns false with the host's TypeError when they do not fit.
bool read_text_arguments(const char* name, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
                         PyObject** text, PyObject** reference) {
  *text = nargs == 2 ? args[1] : nullptr;
  *reference = nullptr;
  if (nargs < 1 || nargs > 2) {
    PyErr_Format(PyExc_TypeError, "%s() takes 1 positional argument (text) but %zd were given", name,
                 nargs < 1 ? nargs : nargs - 1);
    return false;
  }
  const Py_ssize_t nkw = kwnames ? PyTuple_GET_SIZE(kwnames) : 0;
  for (Py_ssize_t i = 0; i < nkw; ++i) {
    PyObject* key = PyTuple_GET_ITEM(kwnames, i);
    PyObject* value = args[nargs + i];
    if (PyUnicode_CompareWithASCIIString(key, "reference") == 0) {
      *reference = value;
    } else if (PyUnicode_CompareWithASCIIString(key, "text") == 0) {
      if (*text != nullptr) {
        PyErr_Format(PyExc_TypeError, "%s() got multiple values for argument 'text'", name);
        return false;
      }
      *text = value;
    } else {
      PyErr_Format(PyExc_TypeError, "%s() got an unexpected keyword argument %R", name, key);
      return false;
    }
  }
  if (*text == nullptr) {
    PyErr_Format(PyExc_TypeError, "%s() missing 1 required argument: 'text'", name);
    return false;
  }
  if (*reference == nullptr) *reference = Py_None;
  return true;
}

// Runs `body` and returns what it gives as a new reference, or nullptr with
// its error set as a Python exception.
template <typename Body>
PyObject* guarded(Body&& body) {
  try {
    return body().release().ptr();
  } catch (...) {
    tavin::py::set_current_error();
  }
  return nullptr;
}

PyObject* recognize_method(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  PyObject *text, *reference;
  if (!read_text_arguments("recognize", args, nargs, kwnames, &text, &reference)) return nullptr;
  return guarded([&] { return recognize_all(args[0], text, reference); });
}

template <std::size_t I>
PyObject* filtered_method(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  PyObject *text, *reference;
  if (!read_text_arguments(kFilters[I].method, args, nargs, kwnames, &text, &reference)) return nullptr;
  return guarded([&] { return recognize_filtered(args[0], kFilters[I], text, reference); });
}

// Creation: the first call makes the bare object; every call returns it.
// Any arguments are accepted here and refused by the set-up, as a class
// whose __init__ takes none refuses them. Once the instance exists a call
// only reads the class attribute; until then it is made under the lock,
// looked for again inside it.
pybind::object create_instance(pybind::handle type) {
  pybind::object instance = type.attr("instance");
  if (!instance.is_none()) return instance;
  auto lock = lock_construction();
  instance = type.attr("instance");
  if (instance.is_none()) {
    instance = steal(PyBaseObject_Type.tp_new(reinterpret_cast<PyTypeObject*>(type.ptr()), pybind::tuple().ptr(),
                                              nullptr));
    type.attr("instance") = instance;
  }
  return instance;
}

// Set-up: the first construction sets culture and clears is_first, once,
// under the lock; later ones find is_first false and do nothing.
void set_up(pybind::handle self) {
  pybind::handle type = reinterpret_cast<PyObject*>(Py_TYPE(self.ptr()));
  if (!pybind::bool_(type.attr("is_first"))) return;
  auto lock = lock_construction();
  if (pybind::bool_(type.attr("is_first"))) {
    self.attr("culture") = pybind::handle(g_chinese);
    type.attr("is_first") = pybind::bool_(false);
  }
}

PyObject* new_method(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject*) {
  if (nargs < 1 || !PyType_Check(args[0])) {
    PyErr_SetString(PyExc_TypeError, "MomentFinder.__new__(): the class is needed");
    return nullptr;
  }
  return guarded([&] { return create_instance(args[0]); });
}

PyObject* init_method(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  if (nargs != 1 || (kwnames != nullptr && PyTuple_GET_SIZE(kwnames) != 0)) {
    PyErr_SetString(PyExc_TypeError, "MomentFinder() takes no arguments");
    return nullptr;
  }
  return guarded([&] {
    set_up(args[0]);
    return pybind::none();
  });
}

template <typename Fn>
PyMethodDef method_def(const char* name, Fn fn, const char* doc) {
  return {name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(fn)), METH_FASTCALL | METH_KEYWORDS, doc};
}

// Sets `def` on the plain class `cls` as an instance method.
void add_fast_method(pybind::object& cls, PyMethodDef* def) {
  pybind::object function = steal(PyCFunction_NewEx(def, nullptr, cls.attr("__module__").ptr()));
  pybind::setattr(cls, def->ml_name, steal(PyInstanceMethod_New(function.ptr())));
}

}  // namespace

PYBIND11_MODULE(moment_finder, m) {
  pybind::options options;
  options.disable_function_signatures();

  pybind::module_ engine = pybind::module_::import("tavin.nlp.ner.engine");
  pybind::object culture = engine.attr("Culture");
  pybind::object recognize_datetime = engine.attr("recognize_datetime");
  m.attr("Culture") = culture;
  m.attr("recognize_datetime") = recognize_datetime;
  record_api = tavin::py::import_record_api();
  if (record_api == nullptr) throw pybind::error_already_set();

  g_engine_function = recognize_datetime.inc_ref().ptr();
  g_chinese = pybind::object(culture.attr("Chinese")).release().ptr();
  g_model = tavin::py::engine_model(engine.attr("DateTimeRecognizer")(culture.attr("Chinese"))
                                        .attr("get_datetime_model")()
                                        .ptr());
  g_module_dict = pybind::reinterpret_borrow<pybind::object>(PyModule_GetDict(m.ptr())).inc_ref().ptr();

  static const char* point_fields[] = {"value"};
  static const char* point_params[] = {"word", "offset", "length", "type_", "value"};
  static const tavin::py::RecordTypeSpec point_desc = {
      "tavin.nlp.ner.moment_finder.moment_finder.DateTimeFinding", nullptr, point_fields, 1, point_params, 5, 5,
      nullptr};
  static const char* range_fields[] = {"dur_start", "dur_end"};
  static const char* range_params[] = {"word", "offset", "length", "type_", "dur_start", "dur_end"};
  static const tavin::py::RecordTypeSpec range_desc = {
      "tavin.nlp.ner.moment_finder.moment_finder.RangeTimeFinding", nullptr, range_fields, 2, range_params, 6, 6,
      nullptr};
  datetime_finding = record_api->make_type(&point_desc, record_api->finding_record);
  if (datetime_finding == nullptr) throw pybind::error_already_set();
  m.attr("DateTimeFinding") = pybind::reinterpret_borrow<pybind::object>(reinterpret_cast<PyObject*>(datetime_finding));
  range_finding = record_api->make_type(&range_desc, record_api->finding_record);
  if (range_finding == nullptr) throw pybind::error_already_set();
  m.attr("RangeTimeFinding") = pybind::reinterpret_borrow<pybind::object>(reinterpret_cast<PyObject*>(range_finding));

  pybind::object cls = tavin::py::make_plain_class(m, "MomentFinder", nullptr);
  cls.attr("instance") = pybind::none();
  cls.attr("is_first") = pybind::bool_(true);

  static PyMethodDef create_def = {"__new__", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(new_method)),
                                   METH_FASTCALL | METH_KEYWORDS, nullptr};
  pybind::object create = steal(PyCFunction_NewEx(&create_def, nullptr, m.attr("__name__").ptr()));
  pybind::setattr(cls, "__new__", steal(PyStaticMethod_New(create.ptr())));
  static PyMethodDef init_def = {"__init__", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(init_method)),
                                 METH_FASTCALL | METH_KEYWORDS, nullptr};
  add_fast_method(cls, &init_def);

  static PyMethodDef fast_methods[] = {
      method_def("recognize", recognize_method, "识别三种类型知识点"),
      method_def(kFilters[0].method, filtered_method<0>, kFilters[0].doc),
      method_def(kFilters[1].method, filtered_method<1>, kFilters[1].doc),
      method_def(kFilters[2].method, filtered_method<2>, kFilters[2].doc),
      method_def(kFilters[3].method, filtered_method<3>, kFilters[3].doc),
      method_def(kFilters[4].method, filtered_method<4>, kFilters[4].doc),
  };
  static_assert(std::size(kFilters) == 5);
  for (PyMethodDef& def : fast_methods) add_fast_method(cls, &def);
  tavin::py::add_method(
      cls, "_recognize_result",
      [](pybind::object self, pybind::object text, pybind::object time_type, pybind::object reference) {
        return recognize_result(self, text, time_type, reference);
      },
      nullptr, pybind::arg("text"), pybind::arg("time_type"), pybind::kw_only(),
      pybind::arg("reference") = pybind::none());
  tavin::py::add_method(
      cls, "_get_results", [](pybind::object, pybind::object results) { return get_results(results); },
      "处理识别结果", pybind::arg("results"));
  tavin::py::add_method(
      cls, "recognize_many",
      [](pybind::object self, pybind::object texts, pybind::object threads, pybind::object reference) {
        return recognize_many(self, texts, threads, reference);
      },
      "recognize_many(texts, threads=None, *, reference=None)\n\nReturns [self.recognize(t, reference=reference) "
      "for t in texts], computed on `threads` threads (default: the machine's) with the GIL released; without a "
      "reference every text is read against the same current time.",
      pybind::arg("texts"), pybind::arg("threads") = pybind::none(), pybind::kw_only(),
      pybind::arg("reference") = pybind::none());

  // The functions as the class holds them, to tell an override from these.
  g_get_results = pybind::object(cls.attr("_get_results")).release().ptr();
  g_recognize_result = pybind::object(cls.attr("_recognize_result")).release().ptr();
  every_method.init_every(cls);
}
