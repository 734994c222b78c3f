// tavin.nlp.ner.moment_finder.moment_finder: DateTimeFinding, RangeTimeFinding
// and the single-instance MomentFinder over the engine's date-time model.
//
//   finder = MomentFinder()                        # the one instance of the process
//   finder.recognize("我明天下午三点到五点在北京开会", reference=datetime(2026, 12, 19, 9, 0))
//
// A result becomes a RangeTimeFinding (start and end of its first resolved
// value) or a DateTimeFinding (the value) by core/moment's record_of, the
// one conversion of the engine's results (single and batch calls alike) and
// of the library results _get_results reads through Python; this module only
// builds the records and raises the host's errors. On the normal path the
// engine parses in C++. When the module's recognize_datetime is replaced, or
// a subclass or instance overrides _get_results or _recognize_result, those
// are called through Python instead.
#include <pybind11/pybind11.h>

#include <cstdint>
#include <iterator>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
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
#include "core/moment/moment.h"

namespace pybind = pybind11;

namespace {

using tavin::moment::Error;
using tavin::moment::Record;
using tavin::moment::Shape;

// The records recognize_many lays out name their types by these places.
constexpr std::size_t kRangePlace = 0, kPointPlace = 1;

// The methods recognize and the filtered operations call, when replaced.
constexpr const char* kReplaceable[] = {"_get_results", "_recognize_result"};

struct ModuleState {
  const tavin::py::RecordApi* api = nullptr;
  PyTypeObject* datetime_finding = nullptr;
  PyTypeObject* range_finding = nullptr;
  // The engine's date-time model and function, and what the module itself
  // offers, looked up at load so a call can tell whether anything was replaced.
  const tavin::zh::Model* model = nullptr;
  pybind::object engine_function;  // tavin.nlp.ner.engine.recognize_datetime
  pybind::object chinese;          // Culture.Chinese
  pybind::object module_dict;      // this module's globals
  tavin::py::MethodOverrides overrides;     // over kReplaceable
  std::uint64_t get_results_bit = 0;
  std::uint64_t recognize_result_bit = 0;
  tavin::py::MethodOverrides batch_overrides;  // for the batch
  // The first creation and set-up of the single instance run under this
  // lock, taken with the GIL released so a thread waiting for it never
  // blocks the holder.
  std::mutex construction;
};

ModuleState& module_state() {
  static ModuleState* state = new ModuleState();  // kept for the process, as the module is
  return *state;
}

std::unique_lock<std::mutex> lock_construction() {
  std::unique_lock<std::mutex> lock(module_state().construction, std::defer_lock);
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

// Raises the host's error for a result without a record, as indexing the
// result's members would raise it.
[[noreturn]] void raise_error(Error e) {
  switch (e) {
    case Error::kTypeWithoutDot:
    case Error::kEmptyValues:
      raise_index_error();
    case Error::kNoValues:
      raise_key_error("values");
    case Error::kPointWithoutValue:
      raise_key_error("value");
    case Error::kValuesNotList:
      throw pybind::type_error("resolution \"values\" must be a list");
    case Error::kValueNotMap:
      throw pybind::type_error("a resolved value must be a dict");
    case Error::kNotDateTime:
      throw pybind::value_error("a result the date-time model did not make");
    case Error::kNone:
      break;
  }
  throw std::logic_error("moment_finder: no error to raise");
}

// Returns the UTF-8 text of the str `s`, lone surrogates kept as they are
// (`keep` holds what the view reads where the str holds no UTF-8 of its own).
std::string_view utf8_of(pybind::handle s, pybind::object& keep) {
  if (!PyUnicode_Check(s.ptr()))
    throw pybind::type_error(std::string("a type name must be str, not ") + Py_TYPE(s.ptr())->tp_name);
  Py_ssize_t size = 0;
  if (const char* utf8 = PyUnicode_AsUTF8AndSize(s.ptr(), &size)) return {utf8, static_cast<std::size_t>(size)};
  PyErr_Clear();
  keep = steal(PyUnicode_AsEncodedString(s.ptr(), "utf-8", "surrogatepass"));
  return {PyBytes_AS_STRING(keep.ptr()), static_cast<std::size_t>(PyBytes_GET_SIZE(keep.ptr()))};
}

// A number of the host's, in the host's own arithmetic: a result's start
// and end may be any objects that subtract and add (the record keeps what
// the arithmetic gives, as the host would).
struct HostNumber {
  pybind::object n;
  friend HostNumber operator-(const HostNumber& a, const HostNumber& b) {
    return {steal(PyNumber_Subtract(a.n.ptr(), b.n.ptr()))};
  }
  friend HostNumber operator+(const HostNumber& a, int b) {
    return {steal(PyNumber_Add(a.n.ptr(), pybind::int_(b).ptr()))};
  }
};

// A result read through Python, as _get_results reads a library result:
// members by attribute, the resolution by item, each with the host's errors.
class HostResult {
 public:
  using Text = pybind::object;
  using Index = HostNumber;
  using Value = pybind::object;  // null: absent
  using Map = pybind::object;

  explicit HostResult(pybind::handle result) : result_(result) {}

  Error type(tavin::moment::MomentType& out) {
    type_name_ = result_.attr("type_name");
    const std::optional<tavin::moment::MomentType> type = tavin::moment::type_of_name(utf8_of(type_name_, utf8_));
    if (!type) return Error::kTypeWithoutDot;
    out = *type;
    return Error::kNone;
  }
  Text text() { return result_.attr("text"); }
  tavin::moment::Span<HostNumber> span() { return {{result_.attr("start")}, {result_.attr("end")}}; }
  Error first_value(Map& out) {
    pybind::object values = steal(PyObject_GetItem(pybind::object(result_.attr("resolution")).ptr(),
                                                   pybind::str("values").ptr()));
    out = steal(PyObject_GetItem(values.ptr(), pybind::int_(0).ptr()));  // values[0], whatever values is
    return Error::kNone;
  }
  bool entry(const Map& map, std::string_view key, Value& out) {
    pybind::object name = steal(PyUnicode_FromStringAndSize(key.data(), static_cast<Py_ssize_t>(key.size())));
    if (PyObject* v = PyObject_GetItem(map.ptr(), name.ptr())) {
      out = steal(v);
      return true;
    }
    if (!PyErr_ExceptionMatches(PyExc_KeyError)) throw pybind::error_already_set();
    PyErr_Clear();
    return false;
  }

 private:
  pybind::handle result_;
  pybind::object type_name_;  // the record's type views its text
  pybind::object utf8_;
};

// Returns a new record of `shape` from its fields: for a point `first` is
// its value; for a range `first` and `second` are its bounds.
pybind::object new_finding(Shape shape, pybind::object word, pybind::object at, pybind::object size,
                           pybind::object type, pybind::object first, pybind::object second) {
  const ModuleState& state = module_state();
  if (shape == Shape::kRange) {
    PyObject* values[6] = {word.release().ptr(), at.release().ptr(),    size.release().ptr(),
                           type.release().ptr(), first.release().ptr(), second.release().ptr()};
    return steal(state.api->new_record(state.range_finding, values, 6));
  }
  PyObject* values[5] = {word.release().ptr(), at.release().ptr(), size.release().ptr(), type.release().ptr(),
                         first.release().ptr()};
  return steal(state.api->new_record(state.datetime_finding, values, 5));
}

pybind::object bound_or_none(pybind::object v) { return v ? v : pybind::none(); }

pybind::object engine_bound(const tavin::zh::Value* v) {
  return v ? steal(tavin::py::new_value(*v)) : pybind::none();
}

// Returns the record of one engine result.
pybind::object record_of(const tavin::zh::Result& r) {
  tavin::moment::EngineResult source(r);
  Record<tavin::moment::EngineResult> record;
  if (const Error e = tavin::moment::record_of(source, record); e != Error::kNone) raise_error(e);
  const bool range = record.shape == Shape::kRange;
  return new_finding(record.shape, steal(tavin::py::new_str(record.word)), steal(PyLong_FromLongLong(record.offset)),
                     steal(PyLong_FromLongLong(record.length)),
                     steal(tavin::py::shared_str(record.type)), engine_bound(range ? record.start : record.value),
                     range ? engine_bound(record.end) : pybind::object());
}

// Lays out the records records_of makes; false when one of them would
// fail, so that records_of raises the error as the single call does.
bool prepare_records(const std::vector<tavin::zh::Result>& results, tavin::py::PreparedValues& out) {
  out.list(results.size());
  for (const tavin::zh::Result& r : results) {
    tavin::moment::EngineResult source(r);
    Record<tavin::moment::EngineResult> record;
    if (tavin::moment::record_of(source, record) != Error::kNone) return false;
    const bool range = record.shape == Shape::kRange;
    out.record(range ? kRangePlace : kPointPlace, range ? 6 : 5);
    out.str(record.word);
    out.integer(record.offset);
    out.integer(record.length);
    out.shared_utf8(record.type);
    const auto bound = [&out](const tavin::zh::Value* v) { v ? out.value(*v) : out.none(); };
    if (range) {
      bound(record.start);
      bound(record.end);
    } else {
      bound(record.value);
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
  return records_of(tavin::py::parse_text(*module_state().model, u32, context));
}

// Returns the record of one library result read through Python, as
// _get_results reads it, with the host's errors.
pybind::object record_from_python(pybind::handle r) {
  HostResult source(r);
  Record<HostResult> record;
  if (const Error e = tavin::moment::record_of(source, record); e != Error::kNone) raise_error(e);
  const bool range = record.shape == Shape::kRange;
  return new_finding(record.shape, std::move(record.word), std::move(record.offset.n), std::move(record.length.n),
                     steal(tavin::py::new_str_utf8(record.type)),
                     range ? bound_or_none(std::move(record.start)) : std::move(record.value),
                     range ? bound_or_none(std::move(record.end)) : pybind::object());
}

pybind::list get_results(pybind::handle results) {
  pybind::list out;
  for (pybind::handle r : pybind::iter(pybind::reinterpret_borrow<pybind::object>(results)))
    out.append(record_from_python(r));
  return out;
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
  PyObject* found = PyDict_GetItemString(module_state().module_dict.ptr(), "recognize_datetime");  // borrowed
  if (found == nullptr) throw pybind::attribute_error("module has no attribute 'recognize_datetime'");
  return pybind::reinterpret_borrow<pybind::object>(found);
}

// Returns whether recognize on `self` may run the engine in C++: the module's
// function is the engine's, _get_results is this module's and the culture Chinese.
bool runs_natively(pybind::handle self, pybind::handle function, pybind::handle culture) {
  const ModuleState& state = module_state();
  return function.ptr() == state.engine_function.ptr() && state.model != nullptr &&
         !(state.overrides.of(self) & state.get_results_bit) && PyUnicode_Check(culture.ptr()) &&
         PyUnicode_Compare(culture.ptr(), state.chinese.ptr()) == 0;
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
  const ModuleState& state = module_state();
  std::optional<tavin::py::Texts> in;
  if (!state.batch_overrides.of(self) && runs_natively(self, module_function(), self.attr("culture")))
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
  PyTypeObject* types[2];
  types[kRangePlace] = state.range_finding;
  types[kPointPlace] = state.datetime_finding;
  return tavin::py::parse_batch(
      {state.model}, *in, n, prepare_records, [](const std::vector<tavin::zh::Result>& r) { return records_of(r); },
      {state.api, types, {}}, context);
}

pybind::list recognize_result(pybind::handle self, pybind::handle text, pybind::handle time_type,
                              pybind::handle reference) {
  pybind::object all = recognize_all(self, text, reference);
  pybind::object utf8;
  const std::optional<tavin::moment::MomentType> wanted_type = tavin::moment::type_of_name(utf8_of(time_type, utf8));
  if (!wanted_type) raise_index_error();
  pybind::object wanted = steal(tavin::py::new_str_utf8(wanted_type->name));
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
  const ModuleState& state = module_state();
  if (!(state.overrides.of(self) & state.recognize_result_bit))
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
    self.attr("culture") = module_state().chinese;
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
  pybind::setattr(cls, def->ml_name, tavin::py::native_method(function));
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
  ModuleState& state = module_state();
  state.api = tavin::py::import_record_api();
  if (state.api == nullptr) throw pybind::error_already_set();

  state.engine_function = recognize_datetime;
  state.chinese = culture.attr("Chinese");
  state.model = tavin::py::engine_model(engine.attr("DateTimeRecognizer")(culture.attr("Chinese"))
                                        .attr("get_datetime_model")()
                                        .ptr());
  state.module_dict = pybind::reinterpret_borrow<pybind::object>(PyModule_GetDict(m.ptr()));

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
  state.datetime_finding = state.api->make_type(&point_desc, state.api->finding_record);
  if (state.datetime_finding == nullptr) throw pybind::error_already_set();
  m.attr("DateTimeFinding") =
      pybind::reinterpret_borrow<pybind::object>(reinterpret_cast<PyObject*>(state.datetime_finding));
  state.range_finding = state.api->make_type(&range_desc, state.api->finding_record);
  if (state.range_finding == nullptr) throw pybind::error_already_set();
  m.attr("RangeTimeFinding") =
      pybind::reinterpret_borrow<pybind::object>(reinterpret_cast<PyObject*>(state.range_finding));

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

  state.overrides.init(cls, kReplaceable);
  state.get_results_bit = state.overrides.bit("_get_results");
  state.recognize_result_bit = state.overrides.bit("_recognize_result");
  state.batch_overrides.init_every(cls);
}
