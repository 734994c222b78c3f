// tavin.nlp.ner.engine: the Chinese number, number-with-unit and date-time
// recognizers.
//
// The object model of the recognizer library it stands in for: a recognizer
// per culture hands out models, a model's parse(query) returns ModelResult
// objects with text, start, end (inclusive), type_name and resolution. A
// date-time model's parse(query, reference=None) resolves relative
// expressions against `reference`, a naive datetime.datetime (the wall clock
// of "now"). The work runs in the C++ engine with the GIL released.
#include <Python.h>
#include <structmember.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cctype>
#include <cstdint>
#include <new>
#include <string>

#include "bindings/common/collector.h"
#include "bindings/common/engine_handle.h"
#include "bindings/common/errors.h"
#include "bindings/common/objects.h"
#include "bindings/common/parse.h"
#include "bindings/common/plain_class.h"
#include "bindings/common/reference.h"
#include "bindings/common/resolution.h"
#include "bindings/common/text.h"
#include "core/zh/engine.h"
#include "core/zh/unit/unit_models.h"

namespace pybind = pybind11;

namespace {

constexpr const char* kChinese = "zh-cn";

using tavin::py::steal;

// Returns the culture code of `culture` (a str such as Culture.Chinese);
// only Chinese is offered.
std::string check_culture(pybind::handle culture) {
  if (!PyUnicode_Check(culture.ptr()))
    throw pybind::type_error(std::string("culture must be str, not ") + Py_TYPE(culture.ptr())->tp_name);
  // Only an ASCII code can name a culture; any other str (a lone surrogate,
  // which has no UTF-8 form) is refused like an unknown code, and the
  // message quotes its repr, whole even past a NUL.
  std::string lower;
  if (PyUnicode_IS_ASCII(culture.ptr())) {
    Py_ssize_t n = 0;
    const char* code = PyUnicode_AsUTF8AndSize(culture.ptr(), &n);
    if (code == nullptr) throw pybind::error_already_set();
    for (Py_ssize_t i = 0; i < n; ++i) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(code[i]))));
  }
  if (lower != kChinese && lower != "zh") {
    PyErr_Format(PyExc_ValueError, "unsupported culture %R: only Culture.Chinese ('zh-cn') is available",
                 culture.ptr());
    throw pybind::error_already_set();
  }
  return kChinese;
}

// ModelResult and Model are plain CPython types: a parse call is one C
// function call and each result one small object, which keeps the cost per
// short sentence far below that of generic bindings.
//
// The resolution, a dict of lists and dicts (six objects for a date), is made
// when it is first read: until then the result holds the engine's own value,
// moved in. A text dense with dates yields a result every dozen characters,
// and a caller that counts or locates them never pays for dicts it does not
// read; one that reads them gets the same dict, made once.
struct ModelResultObject {
  PyObject_HEAD
  PyObject* text;
  PyObject* start;
  PyObject* end;
  PyObject* type_name;
  PyObject* resolution;  // nullptr until read (or after del r.resolution)
  bool has_pending;      // `pending` holds the resolution not yet made
  alignas(tavin::zh::Resolution) unsigned char pending[sizeof(tavin::zh::Resolution)];
};

tavin::zh::Resolution& pending_of(ModelResultObject* r) {
  return *std::launder(reinterpret_cast<tavin::zh::Resolution*>(r->pending));
}

void drop_pending(ModelResultObject* r) {
  if (!r->has_pending) return;
  r->has_pending = false;
  pending_of(r).~Resolution();
}

PyMemberDef result_members[] = {
    {"text", T_OBJECT_EX, offsetof(ModelResultObject, text), 0, "the matched text"},
    {"start", T_OBJECT_EX, offsetof(ModelResultObject, start), 0, "code-point index of its first character"},
    {"end", T_OBJECT_EX, offsetof(ModelResultObject, end), 0, "code-point index of its last character (inclusive)"},
    {"type_name", T_OBJECT_EX, offsetof(ModelResultObject, type_name), 0, "the kind of finding"},
    {nullptr, 0, 0, 0, nullptr},
};

// r.resolution: made from the pending value on the first read; an
// AttributeError once deleted, as a plain member.
PyObject* result_get_resolution(PyObject* self, void*) {
  auto* r = reinterpret_cast<ModelResultObject*>(self);
  if (r->resolution == nullptr && r->has_pending) {
    r->resolution = tavin::py::new_resolution(pending_of(r));
    if (r->resolution == nullptr) return nullptr;  // kept pending: a later read tries again
    drop_pending(r);
  }
  if (r->resolution == nullptr) {
    PyErr_Format(PyExc_AttributeError, "'%.200s' object has no attribute 'resolution'", Py_TYPE(self)->tp_name);
    return nullptr;
  }
  Py_INCREF(r->resolution);
  return r->resolution;
}

int result_set_resolution(PyObject* self, PyObject* value, void*) {
  auto* r = reinterpret_cast<ModelResultObject*>(self);
  if (value == nullptr && r->resolution == nullptr && !r->has_pending) {
    PyErr_SetString(PyExc_AttributeError, "resolution");
    return -1;
  }
  drop_pending(r);
  Py_XINCREF(value);
  Py_XSETREF(r->resolution, value);
  return 0;
}

PyGetSetDef result_getset[] = {
    {"resolution", result_get_resolution, result_set_resolution, "its value, a dict", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

int result_traverse(PyObject* self, visitproc visit, void* arg) {
  auto* r = reinterpret_cast<ModelResultObject*>(self);
  Py_VISIT(r->text);
  Py_VISIT(r->start);
  Py_VISIT(r->end);
  Py_VISIT(r->type_name);
  Py_VISIT(r->resolution);  // (a pending value holds no Python object)
  Py_VISIT(Py_TYPE(self));
  return 0;
}

int result_clear(PyObject* self) {
  auto* r = reinterpret_cast<ModelResultObject*>(self);
  Py_CLEAR(r->text);
  Py_CLEAR(r->start);
  Py_CLEAR(r->end);
  Py_CLEAR(r->type_name);
  Py_CLEAR(r->resolution);
  return 0;
}

void result_dealloc(PyObject* self) {
  PyTypeObject* type = Py_TYPE(self);
  PyObject_GC_UnTrack(self);
  result_clear(self);
  drop_pending(reinterpret_cast<ModelResultObject*>(self));
  type->tp_free(self);
  Py_DECREF(type);
}

PyObject* result_repr(PyObject* self) {
  auto* r = reinterpret_cast<ModelResultObject*>(self);
  PyObject* resolution = Py_None;
  if (r->resolution != nullptr || r->has_pending) {
    resolution = result_get_resolution(self, nullptr);
    if (resolution == nullptr) return nullptr;
  } else {
    Py_INCREF(resolution);
  }
  PyObject* out = PyUnicode_FromFormat("ModelResult(text=%R, start=%R, end=%R, type_name=%R, resolution=%R)",
                                       r->text ? r->text : Py_None, r->start ? r->start : Py_None,
                                       r->end ? r->end : Py_None, r->type_name ? r->type_name : Py_None, resolution);
  Py_DECREF(resolution);
  return out;
}

PyType_Slot result_slots[] = {
    {Py_tp_doc, const_cast<char*>("One finding: text, start, end (inclusive), type_name, resolution.")},
    {Py_tp_members, result_members},
    {Py_tp_getset, result_getset},
    {Py_tp_traverse, reinterpret_cast<void*>(result_traverse)},
    {Py_tp_clear, reinterpret_cast<void*>(result_clear)},
    {Py_tp_dealloc, reinterpret_cast<void*>(result_dealloc)},
    {Py_tp_repr, reinterpret_cast<void*>(result_repr)},
    {0, nullptr},
};

PyType_Spec result_spec = {"tavin.nlp.ner.engine.ModelResult", sizeof(ModelResultObject), 0,
                           Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC | Py_TPFLAGS_DISALLOW_INSTANTIATION,
                           result_slots};

// Set once at module load.
struct ModuleState {
  PyTypeObject* result_type = nullptr;          // ModelResult
  PyTypeObject* model_type = nullptr;           // Model
  PyTypeObject* datetime_model_type = nullptr;  // DateTimeModel
};

ModuleState& module_state() {
  static ModuleState* state = new ModuleState();  // kept for the process, as the module is
  return *state;
}

// Returns a new list of ModelResult, or nullptr with an error set.
PyObject* to_python(std::vector<tavin::zh::Result>&& results) {
  PyObject* list = PyList_New(static_cast<Py_ssize_t>(results.size()));
  if (list == nullptr) return nullptr;
  const tavin::py::CollectorPaused paused;  // results come by the thousand in a text dense with dates
  for (std::size_t i = 0; i < results.size(); ++i) {
    tavin::zh::Result& r = results[i];
    auto* obj = reinterpret_cast<ModelResultObject*>(PyType_GenericAlloc(module_state().result_type, 0));
    if (obj == nullptr) {
      Py_DECREF(list);
      return nullptr;
    }
    PyList_SET_ITEM(list, static_cast<Py_ssize_t>(i), reinterpret_cast<PyObject*>(obj));
    obj->text = tavin::py::new_str(r.text);
    obj->start = PyLong_FromSize_t(r.start);
    obj->end = PyLong_FromSize_t(r.end);
    obj->type_name = tavin::py::shared_str(r.type_name);
    new (obj->pending) tavin::zh::Resolution(std::move(r.resolution));
    obj->has_pending = true;
    if (!obj->text || !obj->start || !obj->end || !obj->type_name) {
      Py_DECREF(list);
      return nullptr;
    }
    // The result stays tracked by the collector: its fields are writable
    // (r.resolution["me"] = r makes a cycle only the collector can free).
  }
  return list;
}

// Returns the findings of `model` in the str `query` as a new list, or
// nullptr with TypeError set for any other argument.
PyObject* parse_with(const tavin::zh::Model& model, PyObject* query, const tavin::zh::ParseContext& context = {}) {
  if (!PyUnicode_Check(query)) {
    PyErr_Format(PyExc_TypeError, "query must be str, not %.200s", Py_TYPE(query)->tp_name);
    return nullptr;
  }
  try {
    return to_python(tavin::py::parse_text(model, tavin::py::to_u32(query), context));
  } catch (...) {
    tavin::py::set_current_error();
    return nullptr;
  }
}

// Reads the `options` of recognize_datetime (an int of flags, 0 for the
// default) into `context`; returns false with a Python error otherwise.
bool read_options(PyObject* options, tavin::zh::ParseContext& context) {
  if (!PyLong_Check(options)) {
    PyErr_Format(PyExc_TypeError, "options must be int, not %.200s", Py_TYPE(options)->tp_name);
    return false;
  }
  const unsigned long long flags = PyLong_AsUnsignedLongLong(options);
  if ((flags == static_cast<unsigned long long>(-1) && PyErr_Occurred()) || flags > UINT32_MAX) {
    PyErr_Clear();
    PyErr_SetString(PyExc_ValueError, "options must be a flag set between 0 and 2**32-1");
    return false;
  }
  context.options = static_cast<std::uint32_t>(flags);
  return true;
}

struct ModelObject {
  PyObject_HEAD
  const tavin::zh::Model* model;
  const char* kind;
  std::uint32_t options;  // ParseContext::options of every parse: the recognizer's switches
};

PyObject* model_parse(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  Py_ssize_t nkw = kwnames ? PyTuple_GET_SIZE(kwnames) : 0;
  PyObject* query = nullptr;
  if (nargs == 1 && nkw == 0) {
    query = args[0];
  } else if (nargs == 0 && nkw == 1 && PyUnicode_CompareWithASCIIString(PyTuple_GET_ITEM(kwnames, 0), "query") == 0) {
    query = args[0];
  } else {
    PyErr_SetString(PyExc_TypeError, "parse() takes exactly one argument (query)");
    return nullptr;
  }
  const auto* model = reinterpret_cast<ModelObject*>(self);
  tavin::zh::ParseContext context;
  context.options = model->options;
  return parse_with(*model->model, query, context);
}

PyObject* datetime_model_parse(PyObject* self, PyObject* args, PyObject* kwargs) {
  static const char* keywords[] = {"query", "reference", nullptr};
  PyObject* query = nullptr;
  PyObject* reference = Py_None;
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O|O:parse", const_cast<char**>(keywords), &query, &reference))
    return nullptr;
  const auto* model = reinterpret_cast<ModelObject*>(self);
  tavin::zh::ParseContext context;
  context.options = model->options;
  if (!tavin::py::read_reference(reference, context)) return nullptr;
  return parse_with(*model->model, query, context);
}

PyObject* model_type_name(PyObject* self, void*) {
  return PyUnicode_FromString(reinterpret_cast<ModelObject*>(self)->kind);
}

PyObject* model_capsule(PyObject* self, void*) {
  // The capsule's callers parse with the default context; a model switched
  // otherwise (ranges=True) must be called through its parse.
  if (reinterpret_cast<ModelObject*>(self)->options != 0) {
    PyErr_SetString(PyExc_AttributeError, "a model with options set has no _model_capsule");
    return nullptr;
  }
  PyObject* capsule = PyCapsule_New(const_cast<tavin::zh::Model*>(reinterpret_cast<ModelObject*>(self)->model),
                                    tavin::py::kModelCapsuleName, nullptr);
  if (capsule != nullptr && PyCapsule_SetContext(capsule, Py_TYPE(self)) != 0) Py_CLEAR(capsule);
  return capsule;
}

PyObject* model_repr(PyObject* self) {
  return PyUnicode_FromFormat("<%s %s>", Py_TYPE(self)->tp_name, reinterpret_cast<ModelObject*>(self)->kind);
}

void model_dealloc(PyObject* self) {
  PyTypeObject* type = Py_TYPE(self);
  type->tp_free(self);
  Py_DECREF(type);
}

PyMethodDef model_methods[] = {
    {"parse", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(model_parse)), METH_FASTCALL | METH_KEYWORDS,
     "Returns the findings in `query` as a list of ModelResult, in order of start."},
    {nullptr, nullptr, 0, nullptr},
};

PyMethodDef datetime_model_methods[] = {
    {"parse", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(datetime_model_parse)),
     METH_VARARGS | METH_KEYWORDS,
     "Returns the date-time findings in `query` as a list of ModelResult, in order of start; relative expressions "
     "resolve against `reference`, a naive datetime.datetime (None: the current local time)."},
    {nullptr, nullptr, 0, nullptr},
};

PyGetSetDef model_getset[] = {
    {"model_type_name", model_type_name, nullptr, "The kind of the model.", nullptr},
    {"_model_capsule", model_capsule, nullptr, "The C++ model behind this object (see bindings/common/engine_handle.h).",
     nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyType_Slot model_slots[] = {
    {Py_tp_doc, const_cast<char*>("A model of the Chinese engine; parse(query) returns its findings.")},
    {Py_tp_methods, model_methods},
    {Py_tp_getset, model_getset},
    {Py_tp_repr, reinterpret_cast<void*>(model_repr)},
    {Py_tp_dealloc, reinterpret_cast<void*>(model_dealloc)},
    {0, nullptr},
};

PyType_Slot datetime_model_slots[] = {
    {Py_tp_doc, const_cast<char*>("The date-time model of the Chinese engine; parse(query, reference=None) returns "
                                  "its findings.")},
    {Py_tp_methods, datetime_model_methods},
    {Py_tp_getset, model_getset},
    {Py_tp_repr, reinterpret_cast<void*>(model_repr)},
    {Py_tp_dealloc, reinterpret_cast<void*>(model_dealloc)},
    {0, nullptr},
};

PyType_Spec model_spec = {"tavin.nlp.ner.engine.Model", sizeof(ModelObject), 0,
                          Py_TPFLAGS_DEFAULT | Py_TPFLAGS_DISALLOW_INSTANTIATION, model_slots};
PyType_Spec datetime_model_spec = {"tavin.nlp.ner.engine.DateTimeModel", sizeof(ModelObject), 0,
                                   Py_TPFLAGS_DEFAULT | Py_TPFLAGS_DISALLOW_INSTANTIATION, datetime_model_slots};

pybind::object model_of(const tavin::zh::Model& model, const char* kind, PyTypeObject* type, std::uint32_t options) {
  auto* obj = reinterpret_cast<ModelObject*>(PyType_GenericAlloc(type, 0));
  if (obj == nullptr) throw pybind::error_already_set();
  obj->model = &model;
  obj->kind = kind;
  obj->options = options;
  return steal(reinterpret_cast<PyObject*>(obj));
}

// `options`: the ParseContext::options its models parse with.
struct NumberRecognizer {
  std::string culture;
  std::uint32_t options = 0;
};
struct NumberWithUnitRecognizer {
  std::string culture;
  std::uint32_t options = 0;
};
struct DateTimeRecognizer {
  std::string culture;
  std::uint32_t options = 0;
};

// Returns the `ranges` keyword of NumberWithUnitRecognizer as options.
std::uint32_t unit_options(pybind::handle ranges) {
  if (!PyBool_Check(ranges.ptr()))
    throw pybind::type_error(std::string("ranges must be bool, not ") + Py_TYPE(ranges.ptr())->tp_name);
  return ranges.ptr() == Py_True ? tavin::zh::kUnitIntervals : 0;
}

// Adds a getter to `cls` and a recognize_ function to `m` for every model row
// of `recognizer`. Date-time functions also take the library's `options` and
// `reference`: recognize_datetime(query, culture, options=0, reference=None).
template <typename Class>
void add_models(pybind::module_& m, Class& cls, tavin::zh::Recognizer recognizer) {
  const bool date_time = recognizer == tavin::zh::Recognizer::date_time;
  PyTypeObject* type = date_time ? module_state().datetime_model_type : module_state().model_type;
  const auto rows = tavin::zh::model_rows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const tavin::zh::ModelRow& row = rows[i];
    if (row.recognizer != recognizer) continue;
    const tavin::zh::Model* model = &tavin::zh::Engine::chinese().model_at(i);
    const char* kind = row.name.data();  // the rows' names are literals
    const std::string name(row.name);
    cls.def(std::string(row.getter).c_str(),
            [model, kind, type](const typename Class::type& self) { return model_of(*model, kind, type, self.options); },
            ("Returns the " + name + " model.").c_str());
    const std::string function(row.function);
    const std::string doc = "Returns the " + name + " results of the model of `culture` on `query`.";
    if (recognizer == tavin::zh::Recognizer::number_with_unit) {
      // recognize_currency(query, culture, *, ranges=False), as NumberWithUnitRecognizer takes it.
      m.def(
          function.c_str(),
          [model](pybind::handle query, pybind::handle culture, pybind::handle ranges) {
            check_culture(culture);
            tavin::zh::ParseContext context;
            context.options = unit_options(ranges);
            return steal(parse_with(*model, query.ptr(), context));
          },
          pybind::arg("query"), pybind::arg("culture"), pybind::kw_only(), pybind::arg("ranges") = false,
          (doc + " With ranges=True, ranges, bounds and approximations come back as one result each.").c_str());
      continue;
    }
    if (!date_time) {
      m.def(
          function.c_str(),
          [model](pybind::handle query, pybind::handle culture) {
            check_culture(culture);
            return steal(parse_with(*model, query.ptr()));
          },
          pybind::arg("query"), pybind::arg("culture"), doc.c_str());
      continue;
    }
    m.def(
        function.c_str(),
        [model](pybind::handle query, pybind::handle culture, pybind::handle options, pybind::handle reference) {
          check_culture(culture);
          tavin::zh::ParseContext context;
          if (!read_options(options.ptr(), context) || !tavin::py::read_reference(reference.ptr(), context))
            throw pybind::error_already_set();
          return steal(parse_with(*model, query.ptr(), context));
        },
        pybind::arg("query"), pybind::arg("culture"), pybind::arg("options") = 0,
        pybind::arg("reference") = pybind::none(),
        (doc + " `options` are flags (0: the default behaviour); relative expressions resolve against "
               "`reference`, a naive datetime.datetime (None: the current local time).")
            .c_str());
  }
}

}  // namespace

PYBIND11_MODULE(engine, m) {
  pybind::options options;
  options.disable_function_signatures();
  m.doc() =
      "Chinese number, number-with-unit and date-time recognizers: numbers, ordinals, percentages, number ranges, "
      "money, ages, temperatures, dimensions, dates and times. NumberWithUnitRecognizer(culture, ranges=True) reads "
      "ranges, bounds and approximations of money, ages, temperatures and dimensions as one result each.";

  pybind::object culture = tavin::py::make_plain_class(m, "Culture", "Culture codes of the recognizers.");
  culture.attr("Chinese") = kChinese;

  ModuleState& state = module_state();
  state.result_type = reinterpret_cast<PyTypeObject*>(PyType_FromSpec(&result_spec));
  state.model_type = reinterpret_cast<PyTypeObject*>(PyType_FromSpec(&model_spec));
  state.datetime_model_type = reinterpret_cast<PyTypeObject*>(PyType_FromSpec(&datetime_model_spec));
  if (state.result_type == nullptr || state.model_type == nullptr || state.datetime_model_type == nullptr)
    throw pybind::error_already_set();
  m.attr("ModelResult") = pybind::reinterpret_borrow<pybind::object>(reinterpret_cast<PyObject*>(state.result_type));
  m.attr("Model") = pybind::reinterpret_borrow<pybind::object>(reinterpret_cast<PyObject*>(state.model_type));
  m.attr("DateTimeModel") =
      pybind::reinterpret_borrow<pybind::object>(reinterpret_cast<PyObject*>(state.datetime_model_type));

  pybind::class_<NumberRecognizer> numbers(m, "NumberRecognizer", "Numbers, ordinals, percentages and number ranges of a culture.");
  numbers.def(pybind::init([](pybind::handle c) { return NumberRecognizer{check_culture(c)}; }), pybind::arg("culture"));
  add_models(m, numbers, tavin::zh::Recognizer::number);
  pybind::class_<NumberWithUnitRecognizer> units(
      m, "NumberWithUnitRecognizer",
      "Money, ages, temperatures and dimensions of a culture. With ranges=True its models read ranges (3到5米), "
      "bounds (至少七公斤) and approximations (约30元) as one result each: a range with value None and its ends "
      "as 'from' and 'to', a bound or an approximation with its value and a 'Mod' of 'more', 'less' or 'approx'.");
  units.def(pybind::init([](pybind::handle c, pybind::handle ranges) {
              return NumberWithUnitRecognizer{check_culture(c), unit_options(ranges)};
            }),
            pybind::arg("culture"), pybind::kw_only(), pybind::arg("ranges") = false);
  add_models(m, units, tavin::zh::Recognizer::number_with_unit);
  pybind::class_<DateTimeRecognizer> dates(m, "DateTimeRecognizer", "Dates, times, ranges and durations of a culture.");
  dates.def(pybind::init([](pybind::handle c) { return DateTimeRecognizer{check_culture(c)}; }), pybind::arg("culture"));
  add_models(m, dates, tavin::zh::Recognizer::date_time);

  // The registry as data, for tools that find models by row (the peer runner):
  // (name, library name, recognizer class, getter, function) per row.
  pybind::list rows;
  for (const tavin::zh::ModelRow& row : tavin::zh::model_rows()) {
    const char* recognizer = row.recognizer == tavin::zh::Recognizer::number             ? "NumberRecognizer"
                             : row.recognizer == tavin::zh::Recognizer::number_with_unit ? "NumberWithUnitRecognizer"
                                                                                         : "DateTimeRecognizer";
    rows.append(pybind::make_tuple(std::string(row.name), std::string(row.library_name), recognizer,
                                   std::string(row.getter), std::string(row.function)));
  }
  m.attr("_model_rows") = pybind::tuple(rows);
}
