// tavin.nlp.ner.measure_recognizer.quantity_canonizer: CanonizedFinding and
// QuantityCanonizer. When the canonizer's finder is a QuantityFinder, a
// sentence goes through the native pipeline and straight into canonized
// records; the scale lookups use the host's own indexing of the
// "normalizer" section, so a missing key or a factor of the wrong type fails
// exactly as the section's owner would expect.
#include <pybind11/pybind11.h>

#include <unordered_map>

#include "bindings/common/batch.h"
#include "bindings/common/plain_class.h"
#include "bindings/common/quantity_glue.h"
#include "bindings/common/record.h"
#include "bindings/common/text.h"
#include "core/quantity/canonizer.h"

namespace pybind = pybind11;
using namespace pybind::literals;

namespace tavin::py {
namespace {

PyTypeObject* g_canonized_type = nullptr;
pybind::object g_module_file;
pybind::object g_finder_class;
const RecordApi* g_api = nullptr;

pybind::object steal(PyObject* p) {
  if (p == nullptr) throw pybind::error_already_set();
  return pybind::reinterpret_steal<pybind::object>(p);
}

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

pybind::handle interned(const char* text);

pybind::dict canonized(pybind::object value, pybind::object unit) {
  pybind::dict d;
  d[interned("normalized_value")] = value;
  d[interned("normalized_unit")] = unit;
  return d;
}

pybind::dict normalize_unit_value(pybind::handle self, pybind::handle word, pybind::handle unit,
                                  pybind::handle scaler_key, pybind::handle unit_key) {
  pybind::object section = steal(PyObject_GetAttr(self.ptr(), interned("normalizer_pattern").ptr()));
  pybind::object scaler = steal(PyObject_GetItem(section.ptr(), scaler_key.ptr()));
  pybind::object standard = steal(PyObject_GetItem(section.ptr(), unit_key.ptr()));
  int known = PySequence_Contains(scaler.ptr(), unit.ptr());
  if (known < 0) throw pybind::error_already_set();
  if (!known) return canonized(pybind::none(), pybind::none());
  pybind::object number = convert_unit_to_float(word, unit);
  if (number.is_none()) return canonized(pybind::none(), pybind::none());
  pybind::object factor = steal(PyObject_GetItem(scaler.ptr(), unit.ptr()));
  return canonized(steal(PyNumber_Multiply(number.ptr(), factor.ptr())), standard);
}

struct Kind {
  const char* tag;
  const char* method;
  const char* scaler_key;
  const char* unit_key;
  const char* doc;
};

constexpr Kind kKinds[] = {
    {"length", "normalize_length", "length_scaler", "length_unit", "长度归一化"},
    {"speed", "normalize_speed", "speed_scaler", "speed_unit", "速度归一化"},
    {"weight", "normalize_weight", "weight_scaler", "weight_unit", "重量归一化"},
    {"person", "normalize_person", "person_scaler", "person_unit", "人数归一化"},
};

// Returns `text` as a str made once (under the GIL; the texts are literals).
pybind::handle interned(const char* text) {
  static auto* made = new std::unordered_map<const char*, PyObject*>();
  auto [it, fresh] = made->try_emplace(text, nullptr);
  if (fresh) it->second = PyUnicode_InternFromString(text);
  if (it->second == nullptr) {
    made->erase(it);
    throw pybind::error_already_set();
  }
  return it->second;
}

pybind::object canonized_record(pybind::handle self, pybind::object word, pybind::object offset, pybind::object length,
                                pybind::object type, pybind::object unit) {
  pybind::object value = pybind::none(), standard = pybind::none();
  for (const Kind& k : kKinds) {
    int same = PyObject_RichCompareBool(type.ptr(), interned(k.tag).ptr(), Py_EQ);
    if (same < 0) throw pybind::error_already_set();
    if (!same) continue;
    pybind::dict d = normalize_unit_value(self, word, unit, interned(k.scaler_key), interned(k.unit_key));
    value = d[interned("normalized_value")];
    standard = d[interned("normalized_unit")];
    break;
  }
  PyObject* params[7] = {word.ptr(), offset.ptr(), length.ptr(), type.ptr(), unit.ptr(), value.ptr(), standard.ptr()};
  if (!check_normalized_unit(params)) throw pybind::error_already_set();
  PyObject* fields[7];
  for (int i = 0; i < 7; ++i) {
    Py_INCREF(params[i]);
    fields[i] = params[i];
  }
  return steal(g_api->new_record(g_canonized_type, fields, 7));
}

pybind::list format_results(pybind::handle self, pybind::handle findings) {
  pybind::list out;
  for (pybind::handle f : pybind::iter(pybind::reinterpret_borrow<pybind::object>(findings))) {
    pybind::object word = f.attr("word");
    pybind::object offset = f.attr("offset");
    pybind::object length = f.attr("length");
    pybind::object unit = f.attr("unit");
    pybind::object type = f.attr("type_");
    out.append(canonized_record(self, word, offset, length, type, unit));
  }
  return out;
}

pybind::list normalize(pybind::object self, pybind::object sent) {
  if (!check_exact_str(sent.ptr(), "sent", true)) throw pybind::error_already_set();
  pybind::object finder = steal(PyObject_GetAttr(self.ptr(), interned("quantity_finder").ptr()));
  FinderState* state = Py_TYPE(finder.ptr()) == reinterpret_cast<PyTypeObject*>(g_finder_class.ptr())
                           ? finder_state(finder)
                           : nullptr;
  pybind::object dict = steal(PyObject_GenericGetDict(finder.ptr(), nullptr));
  const bool own_recognize = PyDict_GetItemWithError(dict.ptr(), interned("recognize").ptr()) != nullptr;
  if (PyErr_Occurred()) throw pybind::error_already_set();
  if (state == nullptr || own_recognize)
    return format_results(self, finder.attr("recognize")(sent));
  // The finder is ours: its findings go from the core straight into records.
  Crossing crossing;
  const quantity::Findings found = run_pipeline(finder, *state, sent, crossing);
  pybind::list out(found.size());
  for (std::size_t i = 0; i < found.size(); ++i) {
    const quantity::Finding& f = found[i];
    pybind::object r = canonized_record(self, steal(new_str(f.word)), pybind::int_(f.offset), pybind::int_(f.length),
                                        crossing.object_of(f.type), crossing.object_of(f.unit));
    PyList_SET_ITEM(out.ptr(), static_cast<Py_ssize_t>(i), r.release().ptr());
  }
  return out;
}

// Returns the canonized records of findings the core made (as normalize does).
pybind::list canonized_list(pybind::handle self, const quantity::Findings& found) {
  Crossing crossing;
  pybind::list out(found.size());
  for (std::size_t i = 0; i < found.size(); ++i) {
    const quantity::Finding& f = found[i];
    pybind::object r = canonized_record(self, steal(new_str(f.word)), pybind::int_(f.offset), pybind::int_(f.length),
                                        crossing.object_of(f.type), crossing.object_of(f.unit));
    PyList_SET_ITEM(out.ptr(), static_cast<Py_ssize_t>(i), r.release().ptr());
  }
  return out;
}

// normalize_many: the batch runs in the core when normalize and the finder
// are ours and the finder's models the engine's; otherwise one by one.
pybind::list normalize_many(pybind::object self, pybind::object iterable, pybind::object threads, pybind::handle cls) {
  const pybind::list texts(iterable);
  const unsigned n = read_threads(threads);
  pybind::object finder = steal(PyObject_GetAttr(self.ptr(), interned("quantity_finder").ptr()));
  HeldFinder held;
  if (Py_TYPE(finder.ptr()) == reinterpret_cast<PyTypeObject*>(g_finder_class.ptr()) &&
      !overrides_any(self, cls) && !overrides_any(finder, g_finder_class))
    held = hold_finder(finder);
  std::optional<Texts> in;
  if (held.native()) in = read_texts(texts, TextCheck::kExactStr);
  if (!in) return one_by_one(self, "normalize", texts);
  return quantity_batch(held, *in, n, [&](quantity::Findings& found) { return canonized_list(self, found); });
}

void construct(pybind::object self) {
  pybind::object doc = read_word_list(g_module_file);
  pybind::setattr(self, "quantity_finder", g_finder_class());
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

  g_finder_class = pybind::module_::import("tavin.nlp.ner.measure_recognizer.quantity_finder").attr("QuantityFinder");
  g_api = import_record_api();
  if (g_api == nullptr) throw pybind::error_already_set();
  set_record_api(g_api);
  g_module_file = m.attr("__file__");

  static const char* fields[] = {"unit", "normalized_value", "normalized_unit"};
  static const char* params[] = {"word", "offset", "length", "type_", "unit", "normalized_value", "normalized_unit"};
  static RecordTypeSpec layout_desc{"tavin.nlp.ner.measure_recognizer.quantity_canonizer.CanonizedFinding", nullptr,
                             fields, 3, params, 7, 5, check_normalized_unit};
  g_canonized_type = g_api->make_type(&layout_desc, g_api->finding_record);
  if (g_canonized_type == nullptr) throw pybind::error_already_set();
  Py_INCREF(g_canonized_type);
  m.attr("CanonizedFinding") = pybind::reinterpret_steal<pybind::object>(reinterpret_cast<PyObject*>(g_canonized_type));

  pybind::dict ns;
  ns["__module__"] = m.attr("__name__");
  ns["__qualname__"] = "QuantityCanonizer";
  ns["__doc__"] = pybind::none();
  pybind::object cls = pybind::reinterpret_borrow<pybind::object>(reinterpret_cast<PyObject*>(&PyType_Type))(
      "QuantityCanonizer", pybind::make_tuple(), ns);
  m.attr("QuantityCanonizer") = cls;

  auto arg = [](const char* n) { return pybind::arg(n); };
  add_method(cls, "__init__", [](pybind::object self) { construct(self); }, nullptr);
  add_method(cls, "normalize", normalize, kNormalizeDoc, arg("sent"));
  add_method(cls, "normalize_many",
         [cls](pybind::object self, pybind::object texts, pybind::object threads) {
           return normalize_many(self, texts, threads, cls);
         },
         "normalize_many(texts, threads=None)\n\nReturns [self.normalize(t) for t in texts], computed on `threads` "
         "threads (default: the machine's) with the GIL released.",
         arg("texts"), arg("threads") = pybind::none());
  for (const Kind& k : kKinds) {
    const char* scaler = k.scaler_key;
    const char* unit_key = k.unit_key;
    add_method(cls, k.method,
           [scaler, unit_key](pybind::object self, pybind::object word, pybind::object unit) {
             return normalize_unit_value(self, word, unit, pybind::str(scaler), pybind::str(unit_key));
           },
           k.doc, arg("word"), arg("unit"));
  }
  add_method(cls, "_format_normalize_results", format_results, nullptr, arg("quantity_find_results"));
  add_method(cls, "_normalize_unit_value", normalize_unit_value, nullptr, arg("word"), arg("unit"),
         arg("scaler_pattern_key"), arg("unit_pattern_key"));
  add_method(cls, "_convert_unit_to_float",
         [](pybind::object, pybind::object word, pybind::object unit) { return convert_unit_to_float(word, unit); },
         nullptr, arg("word"), arg("unit"));
}
