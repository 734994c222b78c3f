// tavin.nlp.ner.measure_recognizer.quantity_finder: QuantityFinding and
// QuantityFinder. The finder's dimensions and stages run in the core; this
// module reads the word-list file with the host's own open() and json (so its
// errors are the host's), converts arguments and records, and releases the
// GIL while the core works.
#include <pybind11/pybind11.h>

#include <memory>
#include <unordered_map>

#include "bindings/common/batch.h"
#include "bindings/common/engine_handle.h"
#include "bindings/common/plain_class.h"
#include "bindings/common/quantity_glue.h"
#include "bindings/common/record.h"
#include "bindings/common/text.h"
#include "core/quantity/stages.h"
#include "core/regex/regex.h"

namespace pybind = pybind11;
using namespace pybind::literals;

namespace tavin::py {
namespace {

using quantity::Findings;
using quantity::Value;

PyTypeObject* g_finding_type = nullptr;  // QuantityFinding
pybind::object g_package_dir_source;     // the module's __file__

pybind::object steal(PyObject* p) {
  if (p == nullptr) throw pybind::error_already_set();
  return pybind::reinterpret_steal<pybind::object>(p);
}

void check_str(pybind::handle obj, const char* name) {
  if (!check_exact_str(obj.ptr(), name, true)) throw pybind::error_already_set();
}

FinderState& state_of(pybind::handle self) {
  FinderState* s = finder_state(self);
  if (s == nullptr) throw pybind::type_error("QuantityFinder method called on an object QuantityFinder() did not build");
  return *s;
}

// ---- construction -------------------------------------------------------

// Returns the strings of `list` (any iterable); a non-str member raises
// TypeError naming where it sits.
quantity::Words words_of(pybind::handle list, const std::string& where) {
  quantity::Words out;
  std::size_t i = 0;
  for (pybind::handle item : pybind::iter(pybind::reinterpret_borrow<pybind::object>(list))) {
    if (!PyUnicode_Check(item.ptr()))
      throw pybind::type_error(where + "[" + std::to_string(i) + "] must be str, not " + Py_TYPE(item.ptr())->tp_name);
    out.push_back(to_u32(item.ptr()));
    ++i;
  }
  return out;
}

struct AttrSource {
  const char* attr;
  const char* key;
  const char* subkey;  // nullptr for a top-level key
};

constexpr AttrSource kAttributes[] = {
    {"link_words", "link_words", nullptr},
    {"time_prefix_words", "modify", "time_prefix"},
    {"prefix_words", "modify", "prefix"},
    {"suffix_words", "modify", "suffix"},
    {"length_pat", "pat", "length"},
    {"weight_pat", "pat", "weight"},
    {"speed_pat", "pat", "speed"},
    {"power_pat", "pat", "power"},
    {"person_pat", "pat", "person"},
    {"acceleration_pat", "pat", "acceleration"},
    {"age_pat", "pat", "age"},
    {"quantifier_pat", "pat", "quantifier"},
    {"volume_pat", "pat", "volume"},
    {"area_pat", "pat", "area"},
    {"degree_pat", "pat", "degree"},
    {"default_metrometers", "others", "default_micrometers"},
};

void construct(pybind::object self) {
  pybind::object doc = read_word_list(g_package_dir_source);
  for (const AttrSource& a : kAttributes) {
    pybind::object v = doc[pybind::str(a.key)];
    if (a.subkey) v = v[pybind::str(a.subkey)];
    pybind::setattr(self, a.attr, v);
  }
  pybind::object numbers = self.attr("num_recognizer");
  pybind::setattr(self, "percentage_model", numbers.attr("get_percentage_model")());
  pybind::object units = self.attr("num_quantity_finder");
  pybind::setattr(self, "currency_model", units.attr("get_currency_model")());
  pybind::setattr(self, "age_model", units.attr("get_age_model")());

  quantity::WordList w;
  w.link_words = words_of(self.attr("link_words"), "link_words");
  w.time_prefix_words = words_of(self.attr("time_prefix_words"), "modify.time_prefix");
  w.prefix_words = words_of(self.attr("prefix_words"), "modify.prefix");
  w.suffix_words = words_of(self.attr("suffix_words"), "modify.suffix");
  for (std::size_t i = 0; i < quantity::kPatternDimensions.size(); ++i) {
    const std::string name(quantity::kPatternDimensions[i]);
    w.pat[i] = words_of(self.attr((name + "_pat").c_str()), "pat." + name);
  }
  std::unique_ptr<FinderState> state;
  try {
    pybind::gil_scoped_release release;
    state = std::make_unique<FinderState>(w);
  } catch (...) {
    rethrow_core_error();
  }
  for (auto [held, name] : {std::pair{&state->percentage, "percentage_model"}, {&state->currency, "currency_model"},
                            {&state->age, "age_model"}}) {
    held->object = self.attr(name);
    held->native = engine_model(held->object.ptr());
  }
  pybind::capsule capsule(state.get(), kFinderStateCapsule, [](PyObject* c) {
    delete static_cast<FinderState*>(PyCapsule_GetPointer(c, kFinderStateCapsule));
  });
  state.release();
  pybind::setattr(self, kFinderStateSlot, capsule);
}

// ---- dimensions ---------------------------------------------------------

pybind::list pattern_dimension(pybind::handle self, std::string_view name, pybind::handle sent) {
  check_str(sent, "sent");
  FinderState& state = state_of(self);
  if (sent.is_none()) raise_search_on_none();
  const std::u32string text = to_u32(sent.ptr());
  Findings found;
  {
    pybind::gil_scoped_release release;
    regex::Subject s(text);
    found = state.finder.find(name, s);
  }
  return Crossing().to_list(found, g_finding_type);
}

pybind::list library_dimension(pybind::handle self, const char* model_attr, const HeldModel FinderState::*held,
                               std::u32string_view tag, pybind::handle sent) {
  FinderState& state = state_of(self);
  Crossing crossing;
  const HeldModel model = current_model(self, model_attr, state.*held);
  return crossing.to_list(library_findings(state, model, sent, Value::text(std::u32string(tag)), crossing),
                          g_finding_type);
}

pybind::object engine_module() { return pybind::module_::import("tavin.nlp.ner.engine"); }

pybind::list recognize_time(pybind::handle self, pybind::handle sent) {
  FinderState& state = state_of(self);
  pybind::object engine = engine_module();
  if (!pybind::hasattr(engine, "recognize_datetime"))
  {
    PyErr_SetString(PyExc_NotImplementedError,
                    "recognize_time needs the date-time engine (tavin.nlp.ner.engine.recognize_datetime), "
                    "which this build does not include yet");
    throw pybind::error_already_set();
  }
  pybind::object results = engine.attr("recognize_datetime")(sent, engine.attr("Culture").attr("Chinese"));
  Crossing crossing;
  return crossing.to_list(trans_format(state, results, pybind::str("time"), crossing), g_finding_type);
}

// The engine's temperature model, taken from the engine module at load so
// that this module shares the engine module's models.
const zh::Model* g_temperature = nullptr;

pybind::list recognize_temperature(pybind::handle self, pybind::handle sent) {
  FinderState& state = state_of(self);
  static const Value kTag = Value::text(U"temperature");
  Crossing crossing;
  if (g_temperature && PyUnicode_CheckExact(sent.ptr())) {
    HeldModel model{pybind::none(), g_temperature};
    return crossing.to_list(library_findings(state, model, sent, kTag, crossing), g_finding_type);
  }
  pybind::object engine = engine_module();
  pybind::object results = engine.attr("recognize_temperature")(sent, engine.attr("Culture").attr("Chinese"));
  return crossing.to_list(trans_format(state, results, pybind::str("temperature"), crossing), g_finding_type);
}

pybind::list get_metrometers(pybind::handle self, pybind::handle sent) {
  check_str(sent, "sent");
  if (sent.is_none()) raise_search_on_none();
  state_of(self);
  pybind::list out;
  out.append(pattern_dimension(self, "length", sent));
  out.append(library_dimension(self, "currency_model", &FinderState::currency, U"currency", sent));
  out.append(library_dimension(self, "age_model", &FinderState::age, U"age", sent));
  for (std::string_view name : {"speed", "power", "weight", "person", "area", "num", "volume", "degree"})
    out.append(pattern_dimension(self, name, sent));
  return out;
}

// ---- ad-hoc patterns ----------------------------------------------------

[[noreturn]] void raise_re_error(const std::string& what) {
  PyErr_SetObject(pybind::module_::import("re").attr("error").ptr(), pybind::str(what).ptr());
  throw pybind::error_already_set();
}

pybind::list scan(FinderState& state, const regex::Regex& pattern, pybind::handle sent, pybind::handle metrometer) {
  if (sent.is_none()) raise_search_on_none();
  Crossing crossing;
  const Value tag = crossing.value_of(metrometer);
  const std::u32string text = to_u32(sent.ptr());
  Findings found;
  try {
    pybind::gil_scoped_release release;
    regex::Subject s(text);
    found = quantity::match_pattern(pattern, s, tag, state.finder.unit_extractor());
  } catch (const regex::PatternError& e) {
    // a pattern that matches the empty text: the scan would never end
    throw pybind::value_error(e.what());
  }
  return crossing.to_list(found, g_finding_type);
}

std::shared_ptr<const regex::Regex> compile_or_raise(const std::u32string& pattern) {
  try {
    return std::make_shared<const regex::Regex>(pattern);
  } catch (const regex::PatternError& e) {
    raise_re_error(e.what());
  }
}

pybind::list match(pybind::handle self, pybind::handle sent, pybind::handle pattern, pybind::handle metrometer,
                   pybind::handle) {
  check_str(sent, "sent");
  check_str(pattern, "pattern");
  check_str(metrometer, "metrometer");
  FinderState& state = state_of(self);
  if (pattern.is_none()) throw pybind::type_error("first argument must be string or compiled pattern");
  static std::mutex mutex;
  static std::unordered_map<std::u32string, std::shared_ptr<const regex::Regex>> cache;
  const std::u32string p = to_u32(pattern.ptr());
  std::shared_ptr<const regex::Regex> r;
  {
    std::lock_guard lock(mutex);
    if (auto it = cache.find(p); it != cache.end()) r = it->second;
  }
  if (!r) {
    r = compile_or_raise(p);
    std::lock_guard lock(mutex);
    if (cache.size() > 64) cache.clear();
    cache.emplace(p, r);
  }
  return scan(state, *r, sent, metrometer);
}

pybind::list recognize_units(pybind::handle self, pybind::handle units, pybind::handle sent, pybind::handle metrometer) {
  FinderState& state = state_of(self);
  quantity::Words list;
  std::size_t i = 0;
  for (pybind::handle u : pybind::iter(pybind::reinterpret_borrow<pybind::object>(units))) {
    if (!PyUnicode_Check(u.ptr()))
      throw pybind::type_error("sequence item " + std::to_string(i) + ": expected str instance, " +
                               Py_TYPE(u.ptr())->tp_name + " found");
    list.push_back(to_u32(u.ptr()));
    ++i;
  }
  check_str(sent, "sent");
  check_str(metrometer, "metrometer");
  auto r = compile_or_raise(quantity::build_matching_expression(list));
  return scan(state, *r, sent, metrometer);
}

pybind::object extract_unit(pybind::handle self, pybind::handle word) {
  check_str(word, "word");
  FinderState& state = state_of(self);
  if (word.is_none()) {
    if (!pybind::len(self.attr("link_words"))) raise_search_on_none();
    throw pybind::type_error("argument of type 'NoneType' is not iterable");
  }
  return steal(new_str(state.finder.extract_unit(to_u32(word.ptr()))));
}

// ---- stages -------------------------------------------------------------

pybind::dict link_word_index(pybind::handle self, pybind::handle sent) {
  check_str(sent, "sent");
  FinderState& state = state_of(self);
  pybind::dict out;
  if (sent.is_none()) {
    if (pybind::len(self.attr("link_words"))) raise_search_on_none();
    return out;
  }
  const std::u32string text = to_u32(sent.ptr());
  quantity::LinkWordIndex index;
  {
    pybind::gil_scoped_release release;
    regex::Subject s(text);
    index = state.finder.link_words_in(s);
  }
  for (const auto& [at, word] : index) out[pybind::int_(at)] = steal(new_str(word.content));
  return out;
}

pybind::list merged_link_work_unit(pybind::handle self, pybind::handle results, pybind::handle links) {
  if (!PyDict_CheckExact(links.ptr()) && !links.is_none())
    throw pybind::type_error(std::string("link_word_index2text must be dict or None, not ") +
                             Py_TYPE(links.ptr())->tp_name);
  state_of(self);
  if (links.is_none()) throw pybind::type_error("'NoneType' object is not iterable");
  Crossing crossing;
  quantity::LinkWordIndex index;
  PyObject *key, *value;
  Py_ssize_t pos = 0;
  while (PyDict_Next(links.ptr(), &pos, &key, &value)) {
    std::int64_t at;
    if (PyLong_Check(key)) {
      long long v = PyLong_AsLongLong(key);
      if (v == -1 && PyErr_Occurred()) {  // beyond any offset
        PyErr_Clear();
        continue;
      }
      at = v;
    } else if (PyFloat_Check(key) && PyFloat_AS_DOUBLE(key) == static_cast<double>(static_cast<std::int64_t>(
                                                                    PyFloat_AS_DOUBLE(key)))) {
      at = static_cast<std::int64_t>(PyFloat_AS_DOUBLE(key));  // 3.0 finds offset 3 as a dict lookup does
    } else {
      continue;  // equal to no integer offset
    }
    index.push_back({at, crossing.value_of(value)});
  }
  Findings in = crossing.read_records(results, kAllFields);
  Findings out;
  try {
    pybind::gil_scoped_release release;
    out = quantity::merged_link_work_unit(std::move(in), index);
  } catch (const quantity::ValueTypeError& e) {
    throw pybind::type_error("can only concatenate str (not \"" +
                             std::string(Py_TYPE(crossing.object_of(index[e.index].second).ptr())->tp_name) +
                             "\") to str");
  }
  return crossing.to_list(out, g_finding_type);
}

template <Findings (*Stage)(Findings)>
pybind::list run_stage(pybind::handle self, pybind::handle records, unsigned fields) {
  state_of(self);
  Crossing crossing;
  Findings in = crossing.read_records(records, fields);
  Findings out;
  {
    pybind::gil_scoped_release release;
    out = Stage(std::move(in));
  }
  return crossing.to_list(out, g_finding_type);
}

pybind::object add_qualifier(pybind::handle self, pybind::object results, pybind::handle sent) {
  check_str(sent, "sent");
  FinderState& state = state_of(self);
  Crossing crossing;
  const Findings before = crossing.read_records(results, kWord | kOffset | kLength | kType | kUnit);
  const quantity::Qualifiers& q = state.finder.qualifiers();
  if (sent.is_none()) {
    for (const auto& f : before)
      if (!q.suffix.empty() || !q.prefix.empty() || (!q.time_prefix.empty() && f.type.is(U"length")))
        throw pybind::type_error("argument of type 'NoneType' is not iterable");
    return results;
  }
  const std::u32string text = to_u32(sent.ptr());
  Findings after = before;
  std::optional<std::size_t> failed;
  try {
    pybind::gil_scoped_release release;
    quantity::add_qualifier(after, text, q);
  } catch (const quantity::ValueTypeError& e) {
    failed = e.index;
  }
  // Write the changes back into the caller's records, field by field in the
  // order the stage sets them.
  for (std::size_t i = 0; i < after.size(); ++i) {
    const auto& b = before[i];
    const auto& a = after[i];
    pybind::handle rec = crossing.record(i);
    if (a.word != b.word) pybind::setattr(rec, "word", steal(new_str(a.word)));
    if (a.length != b.length) pybind::setattr(rec, "length", pybind::int_(a.length));
    if (a.offset != b.offset) pybind::setattr(rec, "offset", pybind::int_(a.offset));
    if (a.type != b.type) pybind::setattr(rec, "type_", crossing.object_of(a.type));
    if (failed && *failed == i) {
      // The unit could not take "/": let the host say why, as `unit + "/"` does.
      pybind::object unit = crossing.object_of(b.unit);
      steal(PyNumber_Add(unit.ptr(), pybind::str("/").ptr()));
      throw pybind::type_error("unit must be a str to take a time prefix");
    }
    if (a.unit != b.unit) pybind::setattr(rec, "unit", crossing.object_of(a.unit));
    if (a.normalized != b.normalized) pybind::setattr(rec, "normalized", crossing.object_of(a.normalized));
  }
  return results;
}

// ---- the class ----------------------------------------------------------

constexpr const char* kRecognizeDoc =
    "对文本中的单位进行识别\n        :param sent: [待识别文本]\n        :type sent: str\n"
    "        :return: [识别结果]\n        :rtype: List[QuantityFinding]\n        ";
constexpr const char* kRecognizeManyDoc =
    "recognize_many(texts, threads=None)\n\nReturns [self.recognize(t) for t in texts], computed on `threads` threads "
    "(default: the machine's) with the GIL released.";
constexpr const char* kLinkIndexDoc =
    "提取连接词（如\"到\"、\"至\"、\"-\"）在句子中的位置\n        :param sent: [待识别文本]\n"
    "        :return: {位置: 连接词}\n        ";

struct PatternOp {
  const char* name;
  const char* dimension;
  const char* doc;
};

constexpr PatternOp kPatternOps[] = {
    {"recognize_length", "length", "长度识别"},       {"recognize_speed", "speed", "速度"},
    {"recognize_acceleration", "acceleration", "加速度"}, {"recognize_power", "power", "功率"},
    {"recognize_weight", "weight", "重量"},           {"recognize_person", "person", "人员"},
    {"recognize_quantifier", "quantifier", "次，个，级等"}, {"recognize_volume", "volume", "体积"},
    {"recognize_area", "area", "面积"},               {"recognize_degree", "degree", "角度"},
    {"recognize_number", "num", "所有数字"},
};

pybind::object make_finder_class(pybind::module_& m) {
  pybind::dict ns;
  ns["__module__"] = m.attr("__name__");
  ns["__qualname__"] = "QuantityFinder";
  ns["__doc__"] = pybind::str("度量器");
  // The native state sits in a slot, not in the instance __dict__, which
  // holds exactly the attributes construction sets.
  ns["__slots__"] = pybind::make_tuple("__dict__", "__weakref__", kFinderStateSlot);
  pybind::object cls = pybind::reinterpret_borrow<pybind::object>(reinterpret_cast<PyObject*>(&PyType_Type))(
      "QuantityFinder", pybind::make_tuple(), ns);
  m.attr("QuantityFinder") = cls;
  return cls;
}

}  // namespace
}  // namespace tavin::py

PYBIND11_MODULE(quantity_finder, m) {
  using namespace tavin::py;
  pybind::options options;
  options.disable_function_signatures();

  pybind::module_ engine = pybind::module_::import("tavin.nlp.ner.engine");
  const RecordApi* api = import_record_api();
  if (api == nullptr) throw pybind::error_already_set();
  set_record_api(api);
  g_package_dir_source = m.attr("__file__");

  static const char* fields[] = {"normalized", "unit"};
  static const char* params[] = {"word", "offset", "length", "type_", "normalized", "unit"};
  static RecordTypeSpec layout_desc{"tavin.nlp.ner.measure_recognizer.quantity_finder.QuantityFinding", "返回数据格式",
                             fields, 2, params, 6, 6, nullptr};
  g_finding_type = api->make_type(&layout_desc, api->finding_record);
  if (g_finding_type == nullptr) throw pybind::error_already_set();
  m.attr("QuantityFinding") = pybind::reinterpret_steal<pybind::object>(reinterpret_cast<PyObject*>(g_finding_type));
  Py_INCREF(g_finding_type);  // kept for the life of the process

  pybind::object cls = make_finder_class(m);
  pybind::object chinese = engine.attr("Culture").attr("Chinese");
  cls.attr("num_recognizer") = engine.attr("NumberRecognizer")(chinese);
  cls.attr("num_quantity_finder") = engine.attr("NumberWithUnitRecognizer")(chinese);
  g_temperature = engine_model(engine.attr("NumberWithUnitRecognizer")(chinese).attr("get_temperature_model")().ptr());

  auto arg = [](const char* n) { return pybind::arg(n); };
  add_method(cls, "__init__", [](pybind::object self) { construct(self); }, nullptr);
  add_method(cls, "recognize",
         [](pybind::object self, pybind::object sent) {
           check_str(sent, "sent");
           FinderState& state = state_of(self);
           Crossing crossing;
           return crossing.to_list(run_pipeline(self, state, sent, crossing), g_finding_type);
         },
         kRecognizeDoc, arg("sent"));
  add_method(cls, "recognize_many",
         [cls](pybind::object self, pybind::object iterable, pybind::object threads) {
           const pybind::list texts(iterable);  // read once, even from a generator
           const unsigned n = read_threads(threads);
           const HeldFinder held = hold_finder(self);
           std::optional<Texts> in;
           if (held.native() && !overrides_any(self, cls))
             in = read_texts(texts, TextCheck::kExactStr);
           if (!in) return one_by_one(self, "recognize", texts);
           return quantity_batch(held, *in, n, [](Findings& found) { return Crossing().to_list(found, g_finding_type); });
         },
         kRecognizeManyDoc, arg("texts"), arg("threads") = pybind::none());
  for (const PatternOp& op : kPatternOps) {
    std::string_view dim = op.dimension;
    add_method(cls, op.name, [dim](pybind::object self, pybind::object sent) { return pattern_dimension(self, dim, sent); },
           op.doc, arg("sent"));
  }
  add_method(cls, "recognize_rank_num", [](pybind::object, pybind::object) {}, "中文序号：如第一", arg("sent"));
  add_method(cls, "recognize_dimension", [](pybind::object, pybind::object) {}, "维度：包含很多如长度，速度，重量等等",
         arg("sent"));
  add_method(cls, "_get_metrometers", get_metrometers, "用到的度量器列表", arg("sent"));
  add_method(cls, "_recognize", recognize_units, "单个度量器匹配", arg("units"), arg("sent"), arg("metrometer"));
  add_method(cls, "_match", match, "根据正则表达式查询结果", arg("sent"), arg("pattern"), arg("metrometer"), arg("units"));
  add_method(cls, "_extract_unit", extract_unit, nullptr, arg("word"));
  add_method(cls, "recognize_time", recognize_time, "时间识别", arg("sent"));
  add_method(cls, "recognize_percentage",
         [](pybind::object self, pybind::object sent) {
           return library_dimension(self, "percentage_model", &FinderState::percentage, U"percentage", sent);
         },
         "百分比识别", arg("sent"));
  add_method(cls, "recognize_currency",
         [](pybind::object self, pybind::object sent) {
           return library_dimension(self, "currency_model", &FinderState::currency, U"currency", sent);
         },
         "货币识别", arg("sent"));
  add_method(cls, "recognize_age",
         [](pybind::object self, pybind::object sent) {
           return library_dimension(self, "age_model", &FinderState::age, U"age", sent);
         },
         "年龄识别", arg("sent"));
  add_method(cls, "recognize_temperature", recognize_temperature, "温度识别", arg("sent"));
  add_method(cls, "_trans_format",
         [](pybind::object self, pybind::object match_results, pybind::object metrometer) {
           FinderState& state = state_of(self);
           Crossing crossing;
           return crossing.to_list(trans_format(state, match_results, metrometer, crossing), g_finding_type);
         },
         nullptr, arg("match_results"), arg("metrometer"));
  add_method(cls, "_extract_link_word_index2text", link_word_index, kLinkIndexDoc, arg("sent"));
  add_method(cls, "_merged_link_work_unit", merged_link_work_unit, nullptr, arg("results"), arg("link_word_index2text"));
  add_method(cls, "_delete_duplication",
         [](pybind::object self, pybind::object r) {
           return run_stage<tavin::quantity::delete_duplication>(self, r, kOffset | kWord);
         },
         nullptr, arg("recognize_results"));
  add_method(cls, "_merged_around_word",
         [](pybind::object self, pybind::object r) {
           return run_stage<tavin::quantity::merged_around_word>(self, r, kAllFields);
         },
         nullptr, arg("results"));
  add_method(cls, "_filter_result",
         [](pybind::object self, pybind::object r) { return run_stage<tavin::quantity::filter_result>(self, r, kType); },
         nullptr, arg("recognize_results"));
  add_method(cls, "_add_qualifier", add_qualifier, nullptr, arg("results"), arg("sent"));
}
