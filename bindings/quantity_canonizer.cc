// tavin.nlp.ner.measure_recognizer.quantity_canonizer: CanonizedFinding and
// QuantityCanonizer. When the canonizer's finder is a QuantityFinder whose
// pipeline is its own, a sentence goes through the native pipeline and
// straight into canonized records. The "normalizer" section is indexed the
// host's way (a missing key or a factor of the wrong type fails exactly as
// the section's owner would expect); reading the number and scaling it is
// the core's. A method a caller replaces is called through Python.
#include <pybind11/pybind11.h>

#include <array>
#include <optional>
#include <span>
#include <utility>

#include "bindings/common/batch.h"
#include "bindings/common/objects.h"
#include "bindings/common/overrides.h"
#include "bindings/common/plain_class.h"
#include "bindings/common/native_finder.h"
#include "bindings/common/record.h"
#include "bindings/common/text.h"
#include "core/quantity/canonizer.h"

namespace pybind = pybind11;

namespace tavin::py {
namespace {

struct ModuleState {
  PyTypeObject* canonized_type = nullptr;
  pybind::object module_file;
  pybind::object finder_class;
  const RecordApi* api = nullptr;
  MethodOverrides overrides;         // over kCanonizerMethods
  MethodOverrides finder_overrides;  // the finder's, over kPipelineMethods
  MethodOverrides batch_overrides;      // all of the canonizer's and all of the finder's, for the batch
  MethodOverrides finder_batch_overrides;
};

ModuleState& module_state() {
  static ModuleState* state = new ModuleState();  // kept for the process, as the module is
  return *state;
}

// The methods normalize runs, directly or below another one.
constexpr const char* kCanonizerMethods[] = {"_format_normalize_results", "normalize_length", "normalize_speed",
                                             "normalize_weight", "normalize_person", "_normalize_unit_value",
                                             "_convert_unit_to_float"};

// The methods of kCanonizerMethods that an object replaces.
struct ReplacedCanonizerMethods {
  explicit ReplacedCanonizerMethods(pybind::handle self) : bits(module_state().overrides.of(self)) {}
  bool any(std::initializer_list<const char*> names) const {
    for (const char* n : names)
      if (bits & module_state().overrides.bit(n)) return true;
    return false;
  }
  std::uint64_t bits;
};

bool check_normalized_unit(PyObject* const* params) {
  PyObject* unit = params[6];
  if (unit == Py_None || PyUnicode_CheckExact(unit)) return true;
  PyErr_Format(PyExc_TypeError, "normalized_unit must be str or None, not %.200s", Py_TYPE(unit)->tp_name);
  return false;
}

// _convert_unit_to_float: never raises.
pybind::object convert_unit_to_float(pybind::handle word, pybind::handle unit) {
  if (!PyUnicode_Check(word.ptr()) || !PyUnicode_Check(unit.ptr())) return pybind::none();
  std::optional<double> v = quantity::convert_unit_to_float(to_u32(word.ptr()), to_u32(unit.ptr()));
  if (!v) return pybind::none();
  return pybind::float_(*v);
}

pybind::dict canonized(pybind::object value, pybind::object unit) {
  pybind::dict d;
  d[interned("normalized_value")] = value;
  d[interned("normalized_unit")] = unit;
  return d;
}

using quantity::CanonizedKind;
using quantity::kCanonizedKinds;

// A kind's scale table as the host holds it, for quantity::canonize: the
// table and the standard unit looked up in the section when it is made, so
// that a missing key raises whatever the unit, then asked the host's way
// (`unit in scaler`, `scaler[unit]`, a product as the host multiplies), with
// the number read by the caller's _convert_unit_to_float where one replaces it.
class HostScaleTable {
 public:
  using Value = pybind::object;
  using Standard = pybind::object;

  HostScaleTable(pybind::handle self, pybind::handle scaler_key, pybind::handle unit_key) : self_(self) {
    pybind::object section = attr(self, "normalizer_pattern");
    scaler_ = steal(PyObject_GetItem(section.ptr(), scaler_key.ptr()));
    standard_ = steal(PyObject_GetItem(section.ptr(), unit_key.ptr()));
  }
  bool factor_of(pybind::handle unit) const {
    const int known = PySequence_Contains(scaler_.ptr(), unit.ptr());
    if (known < 0) throw pybind::error_already_set();
    return known;
  }
  std::optional<pybind::object> number(pybind::handle word, pybind::handle unit) const {
    pybind::object n = ReplacedCanonizerMethods(self_).any({"_convert_unit_to_float"}) ? self_.attr("_convert_unit_to_float")(word, unit)
                                                                       : convert_unit_to_float(word, unit);
    if (n.is_none()) return std::nullopt;
    return n;
  }
  pybind::object scaled(const pybind::object& number, bool, pybind::handle unit) const {
    pybind::object factor = steal(PyObject_GetItem(scaler_.ptr(), unit.ptr()));
    return steal(PyNumber_Multiply(number.ptr(), factor.ptr()));
  }
  const pybind::object& standard_unit() const { return standard_; }

 private:
  pybind::handle self_;
  pybind::object scaler_, standard_;
};

pybind::dict normalize_unit_value(pybind::handle self, pybind::handle word, pybind::handle unit,
                                  pybind::handle scaler_key, pybind::handle unit_key) {
  const std::optional<std::pair<pybind::object, pybind::object>> c =
      quantity::canonize(HostScaleTable(self, scaler_key, unit_key), word, unit);
  // A product that a caller's number or factor makes None reports nothing either.
  if (!c || c->first.is_none()) return canonized(pybind::none(), pybind::none());
  return canonized(c->first, c->second);
}

pybind::object normalize_kind(pybind::handle self, const CanonizedKind& k, pybind::handle word, pybind::handle unit) {
  if (ReplacedCanonizerMethods(self).any({"_normalize_unit_value", "_convert_unit_to_float"}))
    return self.attr("_normalize_unit_value")(word, unit, k.scaler_key, k.unit_key);
  return normalize_unit_value(self, word, unit, interned(k.scaler_key), interned(k.unit_key));
}

// Returns the kind of `type`, compared as the host compares it with each
// kind's tag, in kCanonizedKinds order; nullptr for other kinds.
const CanonizedKind* kind_of(pybind::handle type) {
  if (PyUnicode_CheckExact(type.ptr())) {
    std::optional<std::size_t> k = quantity::canonized_kind(to_u32(type.ptr()));
    return k ? &kCanonizedKinds[*k] : nullptr;
  }
  for (const CanonizedKind& k : kCanonizedKinds) {
    pybind::object tag = steal(new_str(k.tag));
    int same = PyObject_RichCompareBool(type.ptr(), tag.ptr(), Py_EQ);
    if (same < 0) throw pybind::error_already_set();
    if (same) return &k;
  }
  return nullptr;
}

pybind::object canonized_record(pybind::handle self, const ReplacedCanonizerMethods& replaced, pybind::object word,
                                pybind::object offset, pybind::object length, pybind::object type,
                                pybind::object unit) {
  pybind::object value = pybind::none(), standard = pybind::none();
  if (const CanonizedKind* k = kind_of(type)) {
    pybind::object d = replaced.any({k->operation}) ? self.attr(k->operation)(word, unit)
                                                 : normalize_kind(self, *k, word, unit);
    value = d[interned("normalized_value")];
    standard = d[interned("normalized_unit")];
  }
  PyObject* params[7] = {word.ptr(), offset.ptr(), length.ptr(), type.ptr(), unit.ptr(), value.ptr(), standard.ptr()};
  if (!check_normalized_unit(params)) throw pybind::error_already_set();
  PyObject* fields[7];
  for (int i = 0; i < 7; ++i) {
    Py_INCREF(params[i]);
    fields[i] = params[i];
  }
  return steal(module_state().api->new_record(module_state().canonized_type, fields, 7));
}

pybind::list format_results(pybind::handle self, pybind::handle findings) {
  const ReplacedCanonizerMethods replaced(self);
  pybind::list out;
  for (pybind::handle f : pybind::iter(pybind::reinterpret_borrow<pybind::object>(findings))) {
    pybind::object word = attr(f, "word");
    pybind::object offset = attr(f, "offset");
    pybind::object length = attr(f, "length");
    pybind::object unit = attr(f, "unit");
    pybind::object type = attr(f, "type_");
    out.append(canonized_record(self, replaced, word, offset, length, type, unit));
  }
  return out;
}

// Returns the canonized records of findings the core made; `objects` maps
// their values back to the objects they came from.
pybind::list canonized_list(pybind::handle self, const ReplacedCanonizerMethods& replaced, const quantity::Findings& found,
                            const ObjectTable& objects) {
  pybind::list out(found.size());
  for (std::size_t i = 0; i < found.size(); ++i) {
    const quantity::Finding& f = found[i];
    pybind::object r = canonized_record(self, replaced, steal(new_str(f.word)), pybind::int_(f.offset),
                                        pybind::int_(f.length), objects.object_of(f.type), objects.object_of(f.unit));
    PyList_SET_ITEM(out.ptr(), static_cast<Py_ssize_t>(i), r.release().ptr());
  }
  return out;
}

pybind::object normalize(pybind::object self, pybind::object sent) {
  if (!check_exact_str(sent.ptr(), "sent", true)) throw pybind::error_already_set();
  pybind::object finder = attr(self, "quantity_finder");
  const ReplacedCanonizerMethods replaced(self);
  if (replaced.any({"_format_normalize_results"}))
    return self.attr("_format_normalize_results")(finder.attr("recognize")(sent));
  const SharedFinderState state =
      PyObject_TypeCheck(finder.ptr(), reinterpret_cast<PyTypeObject*>(module_state().finder_class.ptr()))
          ? finder_state(finder)
          : nullptr;
  if (state == nullptr || module_state().finder_overrides.of(finder))
    return format_results(self, finder.attr("recognize")(sent));
  // The finder's pipeline is its own: its findings go from the core straight into records.
  ObjectTable objects;
  const quantity::Findings found = run_pipeline(finder, *state, sent, objects);
  return canonized_list(self, replaced, found, objects);
}

// The "normalizer" section read once for a batch, when it is plain data: a
// dict whose scalers are dicts from str to float or int (each a double
// exactly as the host converts it to multiply) and whose standard units are
// str or None. Then the workers canonize with these tables, each standard
// unit standing as its index among the batch's objects; otherwise each
// record is canonized the host's way, under the GIL.
struct PlainScales {
  quantity::ScaleTables<std::size_t> tables;
  std::array<pybind::object, kCanonizedKinds.size()> standards;  // held while the batch runs
  std::array<PyObject*, kCanonizedKinds.size()> standard_ptrs{};
};

std::optional<PlainScales> read_plain_scales(pybind::handle self) {
  PyObject* section = PyObject_GetAttr(self.ptr(), interned("normalizer_pattern"));
  if (section == nullptr) {
    PyErr_Clear();
    return std::nullopt;
  }
  pybind::object held = steal(section);
  if (!PyDict_CheckExact(section)) return std::nullopt;
  PlainScales plain;
  for (std::size_t k = 0; k < kCanonizedKinds.size(); ++k) {
    PyObject* scaler = PyDict_GetItemString(section, kCanonizedKinds[k].scaler_key);  // borrowed
    PyObject* standard = PyDict_GetItemString(section, kCanonizedKinds[k].unit_key);
    if (scaler == nullptr || standard == nullptr || !PyDict_CheckExact(scaler)) return std::nullopt;
    if (standard != Py_None && !PyUnicode_CheckExact(standard)) return std::nullopt;
    plain.standards[k] = pybind::reinterpret_borrow<pybind::object>(standard);
    plain.standard_ptrs[k] = standard;
    plain.tables[k].standard = k;
    PyObject *unit, *factor;
    Py_ssize_t pos = 0;
    while (PyDict_Next(scaler, &pos, &unit, &factor)) {
      if (!PyUnicode_CheckExact(unit) || !(PyFloat_CheckExact(factor) || PyLong_CheckExact(factor))) return std::nullopt;
      const double f = PyFloat_AsDouble(factor);
      if (f == -1.0 && PyErr_Occurred()) {
        PyErr_Clear();  // an int beyond a double: the host's path raises its error
        return std::nullopt;
      }
      plain.tables[k].factors.emplace(to_u32(unit), f);
    }
  }
  return plain;
}

// Lays out the records canonized_list makes, canonizing with `plain`.
bool prepare_canonized(const PlainScales& plain, const quantity::Findings& found, PreparedValues& out) {
  out.list(found.size());
  for (const quantity::Finding& f : found) {
    // word, offset, length, type_, unit, normalized_value, normalized_unit
    out.record(0, 7);
    out.str(f.word);
    out.integer(f.offset);
    out.integer(f.length);
    prepare_value(f.type, out, true);
    prepare_value(f.unit, out, true);
    std::optional<std::pair<double, std::size_t>> c;
    if (f.type.is_text() && f.unit.is_text())
      c = quantity::canonize_finding(plain.tables, f.type.content, f.word, f.unit.content);
    if (c) {
      out.real(c->first);
      out.object(c->second);
    } else {
      out.none();
      out.none();
    }
  }
  return true;
}

// normalize_many: the batch runs in the core when normalize and the finder
// are ours and the finder's models the engine's; otherwise one by one.
pybind::list normalize_many(pybind::object self, pybind::object iterable, pybind::object threads) {
  if (!check_not_one_text(iterable.ptr(), "normalize_many")) throw pybind::error_already_set();
  const pybind::list texts(iterable);
  const unsigned n = read_threads(threads);
  pybind::object finder = attr(self, "quantity_finder");
  HeldFinder held;
  if (Py_TYPE(finder.ptr()) == reinterpret_cast<PyTypeObject*>(module_state().finder_class.ptr()) &&
      !module_state().batch_overrides.of(self) && !module_state().finder_batch_overrides.of(finder))
    held = hold_finder(finder);
  std::optional<Texts> in;
  if (held.native()) in = read_texts(texts, TextCheck::kExactStr);
  if (!in) return one_by_one(self, "normalize", texts);
  const ReplacedCanonizerMethods replaced(self);
  const std::optional<PlainScales> plain = read_plain_scales(self);
  PyTypeObject* const types[] = {module_state().canonized_type};
  const BuildContext context{module_state().api, types,
                             plain ? std::span<PyObject* const>(plain->standard_ptrs) : std::span<PyObject* const>()};
  return quantity_batch(
      held, *in, n,
      [&](const quantity::Findings& found, PreparedValues& out) { return plain && prepare_canonized(*plain, found, out); },
      [&](const quantity::Findings& found) { return canonized_list(self, replaced, found, ObjectTable()); }, context);
}

void construct(pybind::object self) {
  pybind::object doc = read_word_list(module_state().module_file);
  pybind::setattr(self, "quantity_finder", module_state().finder_class());
  pybind::setattr(self, "normalizer_pattern", doc[pybind::str("normalizer")]);
}

constexpr const char* kNormalizeDoc =
    "单位归一化\n        :param sent: [传输的字符串]\n        :type sent: str\n"
    "        :return: [格式化后并且归一化后的结果]\n        :rtype: List[CanonizedFinding]\n        ";

}  // namespace
}  // namespace tavin::py

PYBIND11_MODULE(quantity_canonizer, m) {
  using namespace tavin::py;
  pybind::options options;
  options.disable_function_signatures();

  ModuleState& state = module_state();
  state.finder_class = pybind::module_::import("tavin.nlp.ner.measure_recognizer.quantity_finder").attr("QuantityFinder");
  state.api = import_record_api();
  if (state.api == nullptr) throw pybind::error_already_set();
  set_record_api(state.api);
  state.module_file = m.attr("__file__");

  static const char* fields[] = {"unit", "normalized_value", "normalized_unit"};
  static const char* params[] = {"word", "offset", "length", "type_", "unit", "normalized_value", "normalized_unit"};
  static RecordTypeSpec layout_desc{"tavin.nlp.ner.measure_recognizer.quantity_canonizer.CanonizedFinding", nullptr,
                                    fields, 3, params, 7, 5, check_normalized_unit};
  state.canonized_type = state.api->make_type(&layout_desc, state.api->finding_record);
  if (state.canonized_type == nullptr) throw pybind::error_already_set();
  Py_INCREF(state.canonized_type);
  m.attr("CanonizedFinding") =
      pybind::reinterpret_steal<pybind::object>(reinterpret_cast<PyObject*>(state.canonized_type));

  pybind::object cls = make_plain_class(m, "QuantityCanonizer", nullptr);
  auto arg = [](const char* n) { return pybind::arg(n); };
  add_method(cls, "__init__", [](pybind::object self) { construct(self); }, nullptr);
  add_method(cls, "normalize", normalize, kNormalizeDoc, arg("sent"));
  add_method(cls, "normalize_many",
         [](pybind::object self, pybind::object texts, pybind::object threads) {
           return normalize_many(self, texts, threads);
         },
         "normalize_many(texts, threads=None)\n\nReturns [self.normalize(t) for t in texts], computed on `threads` "
         "threads (default: the machine's) with the GIL released.",
         arg("texts"), arg("threads") = pybind::none());
  for (const CanonizedKind& k : kCanonizedKinds) {
    add_method(cls, k.operation,
               [&k](pybind::object self, pybind::object word, pybind::object unit) {
                 return normalize_kind(self, k, word, unit);
               },
               k.description, arg("word"), arg("unit"));
  }
  add_method(cls, "_format_normalize_results", format_results, nullptr, arg("quantity_find_results"));
  add_method(cls, "_normalize_unit_value", normalize_unit_value, nullptr, arg("word"), arg("unit"),
             arg("scaler_pattern_key"), arg("unit_pattern_key"));
  add_method(cls, "_convert_unit_to_float",
             [](pybind::object, pybind::object word, pybind::object unit) { return convert_unit_to_float(word, unit); },
             nullptr, arg("word"), arg("unit"));
  state.overrides.init(cls, kCanonizerMethods);
  state.finder_overrides.init(state.finder_class, kPipelineMethods);
  state.batch_overrides.init_every(cls);
  state.finder_batch_overrides.init_every(state.finder_class);
}
