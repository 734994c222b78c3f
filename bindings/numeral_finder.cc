// tavin.nlp.ner.numeral_finder.numeral_finder: NumeralFinding and the
// single-instance NumeralFinder over the engine's number, ordinal,
// percentage, age and currency models.
//
// The finder reads its models from its own attributes at every call and
// turns the results they return into records; the engine's models release
// the GIL while they parse. A kind method or _parse_results that a caller
// replaces is what recognize and the kind methods call.
#include <pybind11/pybind11.h>

#include "bindings/common/batch.h"
#include "bindings/common/engine_handle.h"
#include "bindings/common/overrides.h"
#include "bindings/common/plain_class.h"
#include "bindings/common/record.h"
#include "bindings/common/resolution.h"
#include "bindings/common/text.h"

namespace pybind = pybind11;

namespace {

// Set once at module load.
struct ModuleState {
  const tavin::py::RecordApi* api = nullptr;  // the record machinery
  PyTypeObject* finding_type = nullptr;       // NumeralFinding
  tavin::py::MethodOverrides overrides;       // over kReplaceable
  tavin::py::MethodOverrides batch_overrides;    // over all of them, for the batch
  std::uint64_t judge_data_bit = 0;           // overrides' bits, looked up once
  std::uint64_t parse_results_bit = 0;
};

ModuleState& module_state() {
  static ModuleState* state = new ModuleState();  // kept for the process, as the module is
  return *state;
}

void judge_data(pybind::handle data) {
  if (!PyUnicode_Check(data.ptr())) throw pybind::type_error("数据类型错误");
}

pybind::list parse_results(pybind::handle results) {
  pybind::list out;
  for (pybind::handle r : pybind::iter(pybind::reinterpret_borrow<pybind::object>(results))) {
    pybind::object text = r.attr("text");
    pybind::object start = r.attr("start");
    pybind::object length = pybind::int_(pybind::len(text));
    pybind::object resolution = r.attr("resolution");
    pybind::object type_name = r.attr("type_name");
    // The record's storage order: word, offset, length, type_, resolution.
    PyObject* values[5] = {text.release().ptr(), start.release().ptr(), length.release().ptr(),
                           type_name.release().ptr(), resolution.release().ptr()};
    PyObject* record = module_state().api->new_record(module_state().finding_type, values, 5);
    if (record == nullptr) throw pybind::error_already_set();
    out.append(pybind::reinterpret_steal<pybind::object>(record));
  }
  return out;
}

struct Kind {
  const char* method;
  const char* doc;
  const char* model;           // the finder's attribute holding the model
  const char* getter;          // the finder's method that asks for the model
  const char* getter_doc;
  const char* recognizer;      // the finder's attribute holding the recognizer
  const char* recognizer_call; // the recognizer's model getter
};

// In the order recognize() reports them, which is also the order the
// constructor asks for the models.
constexpr Kind kKinds[] = {
    {"recognize_number", "识别数字--返回结果", "num_model", "_get_number_model", "识别数字--建模",
     "num_recognizer", "get_number_model"},
    {"recognize_ordinal", "识别序数--返回结果", "ordinal_model", "_get_ordinal_model", "识别序数--建模",
     "num_recognizer", "get_ordinal_model"},
    {"recognize_percentage", "识别百分数--返回结果", "percentage_model", "_get_percentage_model",
     "识别百分数--建模", "num_recognizer", "get_percentage_model"},
    {"recognize_age", "识别年龄--返回结果", "age_model", "_get_age_model", "识别年龄--建模",
     "quantity_finder", "get_age_model"},
    {"recognize_currency", "识别货币--返回结果", "currency_model", "_get_currency_model", "识别货币--建模",
     "quantity_finder", "get_currency_model"},
};

// recognize runs _judge_data and the kind methods, and each of those
// _judge_data and _parse_results.
constexpr const char* kReplaceable[] = {"recognize_number", "recognize_ordinal", "recognize_percentage",
                                        "recognize_age",    "recognize_currency", "_parse_results",
                                        "_judge_data"};
// Checks `data` with the finder's own _judge_data, a caller's if replaced.
void judge_data_of(pybind::handle self, std::uint64_t replaced, pybind::handle data) {
  if (replaced & module_state().judge_data_bit)
    self.attr("_judge_data")(data);
  else
    judge_data(data);
}

pybind::object recognize_kind(pybind::handle self, const Kind& kind, pybind::handle data) {
  const tavin::py::MethodOverrides& overrides = module_state().overrides;
  const std::uint64_t replaced = overrides.of(self);
  judge_data_of(self, replaced, data);
  pybind::object results = self.attr(kind.model).attr("parse")(data);
  if (replaced & module_state().parse_results_bit) return self.attr("_parse_results")(results);
  return parse_results(results);
}

// Returns the records of results the core made, as parse_results reads the
// engine's ModelResult objects.
pybind::list native_records(const std::vector<tavin::zh::Result>& results) {
  pybind::list out(results.size());
  for (std::size_t i = 0; i < results.size(); ++i) {
    const tavin::zh::Result& r = results[i];
    PyObject* values[5] = {tavin::py::new_str(r.text), PyLong_FromSize_t(r.start), PyLong_FromSize_t(r.text.size()),
                           tavin::py::shared_str(r.type_name), tavin::py::new_resolution(r.resolution)};
    for (PyObject* v : values)
      if (v == nullptr) {
        for (PyObject* w : values) Py_XDECREF(w);
        throw pybind::error_already_set();
      }
    PyObject* record = module_state().api->new_record(module_state().finding_type, values, 5);
    if (record == nullptr) throw pybind::error_already_set();
    PyList_SET_ITEM(out.ptr(), static_cast<Py_ssize_t>(i), record);
  }
  return out;
}

// Lays out the records native_records makes.
bool prepare_records(const std::vector<tavin::zh::Result>& results, tavin::py::PreparedValues& out) {
  out.list(results.size());
  for (const tavin::zh::Result& r : results) {
    out.record(0, 5);  // word, offset, length, type_, resolution
    out.str(r.text);
    out.integer(static_cast<std::int64_t>(r.start));
    out.integer(static_cast<std::int64_t>(r.text.size()));
    out.shared_utf8(r.type_name);
    out.resolution(r.resolution);
  }
  return true;
}

// recognize_many: in the core when recognize is this module's and every model
// attribute an engine model; otherwise one by one.
pybind::list recognize_many(pybind::handle self, pybind::handle iterable, pybind::handle threads) {
  if (!tavin::py::check_not_one_text(iterable.ptr(), "recognize_many")) throw pybind::error_already_set();
  const pybind::list texts(pybind::reinterpret_borrow<pybind::object>(iterable));  // read once, even from a generator
  const unsigned n = tavin::py::read_threads(threads);
  std::vector<pybind::object> held;  // keeps the models alive while the batch runs
  std::vector<const tavin::zh::Model*> models;
  bool native = !module_state().batch_overrides.of(self);
  for (const Kind& kind : kKinds) {
    if (!native) break;
    held.push_back(self.attr(kind.model));
    models.push_back(tavin::py::engine_model(held.back().ptr()));
    native = models.back() != nullptr;
  }
  std::optional<tavin::py::Texts> in;
  if (native) in = tavin::py::read_texts(texts, tavin::py::TextCheck::kAnyStr);
  if (!in) return tavin::py::one_by_one(self, "recognize", texts);
  PyTypeObject* const types[] = {module_state().finding_type};
  return tavin::py::parse_batch(
      models, *in, n, prepare_records, [](const std::vector<tavin::zh::Result>& r) { return native_records(r); },
      {module_state().api, types, {}});
}

}  // namespace

PYBIND11_MODULE(numeral_finder, m) {
  pybind::options options;
  options.disable_function_signatures();

  pybind::module_ engine = pybind::module_::import("tavin.nlp.ner.engine");
  pybind::object culture = engine.attr("Culture");
  pybind::object number_recognizer = engine.attr("NumberRecognizer");
  pybind::object unit_recognizer = engine.attr("NumberWithUnitRecognizer");
  ModuleState& state = module_state();
  state.api = tavin::py::import_record_api();
  if (state.api == nullptr) throw pybind::error_already_set();
  pybind::object singleton =
      pybind::module_::import("tavin.nlp.ner.numeral_finder.common.singleton").attr("singleton");

  static const char* fields[] = {"resolution"};
  static const char* params[] = {"word", "offset", "length", "resolution", "type_"};
  static const tavin::py::RecordTypeSpec layout_desc = {
      "tavin.nlp.ner.numeral_finder.numeral_finder.NumeralFinding", nullptr, fields, 1, params, 5, 5, nullptr};
  state.finding_type = state.api->make_type(&layout_desc, state.api->finding_record);
  if (state.finding_type == nullptr) throw pybind::error_already_set();
  m.attr("NumeralFinding") =
      pybind::reinterpret_steal<pybind::object>(reinterpret_cast<PyObject*>(state.finding_type));

  pybind::object cls = tavin::py::make_plain_class(m, "NumeralFinder", nullptr);
  tavin::py::add_method(
      cls, "__init__",
      [culture, number_recognizer, unit_recognizer](pybind::object self) {
        pybind::object chinese = culture.attr("Chinese");
        self.attr("num_recognizer") = number_recognizer(chinese);
        self.attr("quantity_finder") = unit_recognizer(chinese);
        for (const Kind& kind : kKinds) self.attr(kind.model) = self.attr(kind.getter)();
      },
      nullptr);
  for (const Kind& kind : kKinds) {
    tavin::py::add_method(
        cls, kind.method, [&kind](pybind::object self, pybind::object data) { return recognize_kind(self, kind, data); },
        kind.doc, pybind::arg("data"));
    tavin::py::add_method(
        cls, kind.getter, [&kind](pybind::object self) { return self.attr(kind.recognizer).attr(kind.recognizer_call)(); },
        kind.getter_doc);
  }
  tavin::py::add_method(
      cls, "recognize",
      [](pybind::object self, pybind::object data) {
        const tavin::py::MethodOverrides& overrides = module_state().overrides;
        const std::uint64_t replaced = overrides.of(self);
        judge_data_of(self, replaced, data);
        pybind::list all;
        for (const Kind& kind : kKinds) {
          pybind::object found = replaced & overrides.bit(kind.method) ? self.attr(kind.method)(data)
                                                                       : recognize_kind(self, kind, data);
          for (pybind::handle r : found) all.append(r);
        }
        return all;
      },
      "识别所有数字", pybind::arg("data"));
  tavin::py::add_method(
      cls, "recognize_many",
      [](pybind::object self, pybind::object texts, pybind::object threads) {
        return recognize_many(self, texts, threads);
      },
      "recognize_many(texts, threads=None)\n\nReturns [self.recognize(t) for t in texts], computed on `threads` "
      "threads (default: the machine's) with the GIL released.",
      pybind::arg("texts"), pybind::arg("threads") = pybind::none());
  tavin::py::add_method(
      cls, "_judge_data", [](pybind::object, pybind::object data) { judge_data(data); }, nullptr, pybind::arg("data"));
  tavin::py::add_method(
      cls, "_parse_results", [](pybind::object, pybind::object results) { return parse_results(results); },
      "处理识别结果", pybind::arg("results"));

  state.overrides.init(cls, kReplaceable);
  state.judge_data_bit = state.overrides.bit("_judge_data");
  state.parse_results_bit = state.overrides.bit("_parse_results");
  state.batch_overrides.init_every(cls);
  // The name is bound to the single-instance accessor, as the decorator would.
  m.attr("NumeralFinder") = singleton(cls);
}
