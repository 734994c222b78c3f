// tavin.nlp.ner.engine: the Chinese number and number-with-unit recognizers.
//
// The object model of the recognizer library it stands in for: a recognizer
// per culture hands out models, a model's parse(query) returns ModelResult
// objects with text, start, end (inclusive), type_name and resolution. The
// work runs in the C++ engine with the GIL released.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cctype>
#include <string>

#include "bindings/common/engine_handle.h"
#include "bindings/common/plain_class.h"
#include "bindings/common/text.h"
#include "core/zh/engine.h"

namespace pybind = pybind11;

namespace {

constexpr const char* kChinese = "zh-cn";

pybind::object steal(PyObject* p) {
  if (p == nullptr) throw pybind::error_already_set();
  return pybind::reinterpret_steal<pybind::object>(p);
}

// Returns the culture code of `culture` (a str such as Culture.Chinese);
// only Chinese is offered.
std::string check_culture(pybind::handle culture) {
  if (!PyUnicode_Check(culture.ptr()))
    throw pybind::type_error(std::string("culture must be str, not ") + Py_TYPE(culture.ptr())->tp_name);
  std::string code = culture.cast<std::string>();
  std::string lower;
  for (char c : code) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  if (lower != kChinese && lower != "zh")
    throw pybind::value_error("unsupported culture '" + code + "': only Culture.Chinese ('zh-cn') is available");
  return kChinese;
}

struct ModelResult {
  pybind::object text, start, end, type_name, resolution;
};

pybind::list to_python(const std::vector<tavin::zh::Result>& results) {
  pybind::list out;
  for (const tavin::zh::Result& r : results) {
    pybind::dict resolution;
    for (const auto& [k, v] : r.resolution.entries)
      resolution[steal(tavin::py::new_str_utf8(k))] = steal(tavin::py::new_str_utf8(v));
    for (const auto& k : r.resolution.null_keys) resolution[steal(tavin::py::new_str_utf8(k))] = pybind::none();
    out.append(ModelResult{steal(tavin::py::new_str(r.text)), pybind::int_(r.start), pybind::int_(r.end),
                           steal(tavin::py::new_str_utf8(r.type_name)), std::move(resolution)});
  }
  return out;
}

pybind::list parse_with(const tavin::zh::Model& model, pybind::handle query) {
  if (!PyUnicode_Check(query.ptr()))
    throw pybind::type_error(std::string("query must be str, not ") + Py_TYPE(query.ptr())->tp_name);
  std::u32string text = tavin::py::to_u32(query.ptr());
  std::vector<tavin::zh::Result> results;
  {
    pybind::gil_scoped_release release;
    results = model.parse(text);
  }
  return to_python(results);
}

struct Model {
  const tavin::zh::Model* model;
  const char* kind;
};

using Getter = const tavin::zh::Model& (tavin::zh::Engine::*)() const;

Model model_of(Getter getter, const char* kind) { return {&(tavin::zh::Engine::chinese().*getter)(), kind}; }

struct NumberRecognizer {
  std::string culture;
};
struct NumberWithUnitRecognizer {
  std::string culture;
};

struct Kind {
  const char* getter;    // NumberRecognizer.get_number_model
  const char* function;  // recognize_number
  const char* type_name;
  Getter model;
};

constexpr Kind kNumberKinds[] = {
    {"get_number_model", "recognize_number", "number", &tavin::zh::Engine::number},
    {"get_ordinal_model", "recognize_ordinal", "ordinal", &tavin::zh::Engine::ordinal},
    {"get_percentage_model", "recognize_percentage", "percentage", &tavin::zh::Engine::percentage},
};
constexpr Kind kUnitKinds[] = {
    {"get_currency_model", "recognize_currency", "currency", &tavin::zh::Engine::currency},
    {"get_age_model", "recognize_age", "age", &tavin::zh::Engine::age},
    {"get_temperature_model", "recognize_temperature", "temperature", &tavin::zh::Engine::temperature},
    {"get_dimension_model", "recognize_dimension", "dimension", &tavin::zh::Engine::dimension},
};

template <typename Class, std::size_t N>
void add_kinds(pybind::module_& m, Class& cls, const Kind (&kinds)[N]) {
  for (const Kind& k : kinds) {
    Getter getter = k.model;
    const char* type_name = k.type_name;
    cls.def(k.getter, [getter, type_name](const typename Class::type&) { return model_of(getter, type_name); },
            (std::string("Returns the ") + type_name + " model.").c_str());
    m.def(
        k.function,
        [getter](pybind::handle query, pybind::handle culture) {
          check_culture(culture);
          return parse_with((tavin::zh::Engine::chinese().*getter)(), query);
        },
        pybind::arg("query"), pybind::arg("culture"),
        (std::string("Returns the ") + type_name + " results of the model of `culture` on `query`.").c_str());
  }
}

}  // namespace

PYBIND11_MODULE(engine, m) {
  pybind::options options;
  options.disable_function_signatures();
  m.doc() =
      "Chinese number and number-with-unit recognizers: numbers, ordinals, percentages, money, ages, "
      "temperatures and dimensions.";

  pybind::object culture = tavin::py::make_plain_class(m, "Culture", "Culture codes of the recognizers.");
  culture.attr("Chinese") = kChinese;

  pybind::class_<ModelResult>(m, "ModelResult", "One finding: text, start, end (inclusive), type_name, resolution.")
      .def_readwrite("text", &ModelResult::text)
      .def_readwrite("start", &ModelResult::start)
      .def_readwrite("end", &ModelResult::end)
      .def_readwrite("type_name", &ModelResult::type_name)
      .def_readwrite("resolution", &ModelResult::resolution)
      .def("__repr__", [](const ModelResult& r) {
        return pybind::str("ModelResult(text={!r}, start={!r}, end={!r}, type_name={!r}, resolution={!r})")
            .format(r.text, r.start, r.end, r.type_name, r.resolution);
      });

  pybind::class_<Model>(m, "Model", "A model of the Chinese engine; parse(query) returns its findings.")
      .def("parse", [](const Model& self, pybind::handle query) { return parse_with(*self.model, query); },
           pybind::arg("query"), "Returns the findings in `query` as a list of ModelResult, in order of start.")
      .def_property_readonly(
          "model_type_name", [](const Model& self) { return std::string(self.kind); }, "The kind of the model.")
      .def_property_readonly(
          "_model_capsule",
          [](pybind::handle self) {
            const Model& model = self.cast<const Model&>();
            PyObject* capsule = PyCapsule_New(const_cast<tavin::zh::Model*>(model.model),
                                              tavin::py::kModelCapsuleName, nullptr);
            if (capsule == nullptr || PyCapsule_SetContext(capsule, Py_TYPE(self.ptr())) != 0)
              throw pybind::error_already_set();
            return steal(capsule);
          },
          "The C++ model behind this object (see bindings/common/engine_handle.h).")
      .def("__repr__", [](const Model& self) { return std::string("<tavin.nlp.ner.engine.Model ") + self.kind + ">"; });

  pybind::class_<NumberRecognizer> numbers(m, "NumberRecognizer", "Numbers, ordinals and percentages of a culture.");
  numbers.def(pybind::init([](pybind::handle c) { return NumberRecognizer{check_culture(c)}; }), pybind::arg("culture"));
  add_kinds(m, numbers, kNumberKinds);
  pybind::class_<NumberWithUnitRecognizer> units(m, "NumberWithUnitRecognizer",
                                                 "Money, ages, temperatures and dimensions of a culture.");
  units.def(pybind::init([](pybind::handle c) { return NumberWithUnitRecognizer{check_culture(c)}; }),
            pybind::arg("culture"));
  add_kinds(m, units, kUnitKinds);
}
