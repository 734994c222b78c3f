// The dimensions of QuantityFinder: the pattern dimensions, the library-backed
// ones, the caller's own patterns (_recognize, _match) and _get_metrometers.
#include "bindings/common/gil.h"
#include "bindings/common/objects.h"
#include "bindings/common/text.h"
#include "bindings/quantity_finder/finder_methods.h"
#include "core/quantity/dimension.h"
#include "core/regex/regex.h"

namespace tavin::py::quantity_finder {

using quantity::Findings;
using quantity::Value;

// The dimensions the finder's own patterns find, in the order of the core's table.
const std::array<PatternOp, kPatternOpCount> kPatternOps = [] {
  // kPatternOpCount is computed with the same has_pattern_op predicate, so the filter in this loop
  // has to stay identical to it: a looser test would write past the end of the array, and a
  // stricter one would leave entries with null names at its tail.
  std::array<PatternOp, kPatternOpCount> out{};
  std::size_t n = 0;
  for (const quantity::Dimension& d : quantity::kDimensions)
    if (has_pattern_op(d)) out[n++] = {d.operation, d.tag, d.attribute, d.description};
  return out;
}();

namespace {

// What runs under a pattern dimension: _recognize, then _match, which asks
// _extract_unit for each match's unit.
std::uint64_t pattern_scan_bits() {
  // Worked out on the first call instead of during static initialisation, because method_bit reads
  // the override table in the module state, which is set at module load.
  static const std::uint64_t bits = method_bit("_recognize") | method_bit("_match") | method_bit("_extract_unit");
  return bits;
}

pybind::list str_list(const quantity::Words& words) {
  pybind::list out(words.size());
  // The list starts with empty slots, and PyList_SET_ITEM takes over the reference it is given,
  // hence the release(). Each slot has to be filled before Python code can see the list.
  for (std::size_t i = 0; i < words.size(); ++i)
    PyList_SET_ITEM(out.ptr(), static_cast<Py_ssize_t>(i), steal(new_str(words[i])).release().ptr());
  return out;
}

// Returns the findings of `pattern` on `sent`, tagged `metrometer`.
pybind::list scan(pybind::handle self, const FinderState& state, const regex::Regex& pattern, pybind::handle sent,
                  pybind::handle metrometer) {
  if (sent.is_none()) raise_search_on_none();
  // The table turns Python objects into core values and back, so a tag of the caller's can travel
  // through the core and return in the findings.
  ObjectTable objects;
  const Value tag = objects.value_of(metrometer);
  // The text is copied out of the Python string while the GIL is held; the scan below then touches
  // no Python object and can run without it.
  const std::u32string text = to_u32(sent.ptr());
  Findings found = call_core([&] {
    tavin::py::ReleasedGil release;
    regex::Subject s(text);
    return state.finder.match(pattern, s, tag);
  });
  // The core has already given each finding a unit. A replaced _extract_unit overrides that unit,
  // called once per match with the matched word, after the whole scan is over and the GIL is held
  // again. Its result may be an object other than a str, so it goes through the table.
  if (replaced_methods(self) & method_bit("_extract_unit")) {
    for (quantity::Finding& f : found) {
      pybind::object unit = self.attr("_extract_unit")(steal(new_str(f.word)));
      f.unit = objects.value_of(unit);
    }
  }
  return to_list(objects, found);
}

}  // namespace

// Chooses between two routes to the same dimension: through the finder's Python methods when one
// of the three scan methods is replaced, otherwise straight into the core by dimension name.
pybind::object pattern_dimension(pybind::handle self, const PatternOp& op, pybind::handle sent) {
  if (replaced_methods(self) & pattern_scan_bits()) {
    // The units attribute is read at call time, so this route sees a list the caller has changed
    // since construction. An operation without such an attribute passes a list holding one empty
    // string.
    pybind::object units = op.units_attr ? attr(self, op.units_attr) : pybind::object(str_list({U""}));
    return self.attr("_recognize")(units, sent, op.dimension);
  }
  check_str(sent, "sent");
  // The shared pointer is held in a local so that the state outlives the stretch below where the
  // GIL is released and other threads may run.
  const SharedFinderState state = state_of(self);
  if (sent.is_none()) raise_search_on_none();
  const std::u32string text = to_u32(sent.ptr());
  Findings found;
  {
    tavin::py::ReleasedGil release;
    regex::Subject s(text);
    found = state->finder.find(op.dimension, s);
  }
  // An empty table is enough here: the core was given a dimension name and text, and no value made
  // from a caller's object.
  return to_list(ObjectTable(), found);
}

// `held` is a pointer to member that selects which of the state's model slots goes with
// `model_attr`, so one function serves each library-backed dimension. The two arguments must name
// the same model.
pybind::object library_dimension(pybind::handle self, const char* model_attr, HeldModel FinderState::*held,
                                 std::u32string_view tag, pybind::handle sent) {
  const SharedFinderState state = state_of(self);
  // A replaced _trans_format expects the library's Python results, so in that case the model
  // object's own parse is called and its output handed over unconverted.
  if (replaced_methods(self) & method_bit("_trans_format")) {
    pybind::object results = attr(self, model_attr).attr("parse")(sent);
    return self.attr("_trans_format")(results, steal(new_str(tag)));
  }
  ObjectTable objects;
  const HeldModel model = current_model(self, model_attr, (*state).*held);
  return to_list(objects, library_findings(*state, model, sent, Value::text(std::u32string(tag)), objects));
}

namespace {

// A library dimension the pipeline does not run: the engine module's model
// in C++ unless the caller replaced _trans_format, else the module function
// `function` (recognize_temperature, recognize_datetime) through Python.
pybind::object module_dimension(pybind::handle self, const zh::Model* model, const char* function, std::u32string_view tag,
                                pybind::handle sent) {
  const SharedFinderState state = state_of(self);
  const Value value_tag = Value::text(std::u32string(tag));
  const bool own_conversion = replaced_methods(self) & method_bit("_trans_format");
  ObjectTable objects;
  // The native model is used for an exact str only. A str subclass, None or another type goes to
  // the engine's Python function, which then decides how to treat it, as does any call while the
  // model pointer is null.
  if (model && PyUnicode_CheckExact(sent.ptr()) && !own_conversion) {
    // These models come from the module state and not from an attribute of the finder, so there is
    // no Python object to pair with the pointer and None takes its place.
    HeldModel held{pybind::none(), model};
    return to_list(objects, library_findings(*state, held, sent, value_tag, objects));
  }
  pybind::object engine = pybind::module_::import("tavin.nlp.ner.engine");
  pybind::object results = engine.attr(function)(sent, engine.attr("Culture").attr("Chinese"));
  pybind::object py_tag = steal(new_str(tag));
  // Both branches receive the same Python results; they differ only in who converts them, the
  // caller's method or the native trans_format.
  if (own_conversion) return self.attr("_trans_format")(results, py_tag);
  return to_list(objects, trans_format(*state, results, py_tag, objects));
}

}  // namespace

pybind::object recognize_temperature(pybind::handle self, pybind::handle sent) {
  return module_dimension(self, module_state().temperature, "recognize_temperature", U"temperature", sent);
}

pybind::object recognize_time(pybind::handle self, pybind::handle sent) {
  return module_dimension(self, module_state().datetime, "recognize_datetime", U"time", sent);
}

pybind::list trans_format_method(pybind::handle self, pybind::handle match_results, pybind::handle metrometer) {
  const SharedFinderState state = state_of(self);
  ObjectTable objects;
  return to_list(objects, trans_format(*state, match_results, metrometer, objects));
}

// Gathers one list of findings per dimension, in pipeline order. Callers get a list of lists,
// which recognize_through_methods flattens.
pybind::object get_metrometers(pybind::handle self, pybind::handle sent) {
  check_str(sent, "sent");
  if (sent.is_none()) raise_search_on_none();
  const SharedFinderState state = state_of(self);
  // The dimension operations it gathers and what runs below them.
  static const std::uint64_t kDimensionMethodBits = [] {
    // The scan methods and _trans_format are included along with the dimensions themselves:
    // replacing one of them changes what a dimension returns, even when the dimension's own method
    // is untouched.
    std::uint64_t bits = pattern_scan_bits() | method_bit("_trans_format");
    for (const quantity::Dimension* d : quantity::kPipelineOrder) bits |= method_bit(d->operation);
    return bits;
  }();
  pybind::list out;
  if (replaced_methods(self) & kDimensionMethodBits) {
    for (const quantity::Dimension* d : quantity::kPipelineOrder) out.append(attr(self, d->operation)(sent));
    return out;
  }
  ObjectTable objects;
  LibraryInputs inputs;
  // Currency and age depend on the library models and may involve Python objects, so they are read
  // before the GIL is released. The other lists are worked out inside metrometers.
  inputs.read(self, *state, sent, objects);
  const std::u32string text = to_u32(sent.ptr());
  std::vector<Findings> lists;
  {
    tavin::py::ReleasedGil release;
    regex::Subject s(text);
    lists = state->finder.metrometers(s, inputs.currency, inputs.age);
  }
  for (const Findings& l : lists) out.append(to_list(objects, l));
  return out;
}

// The last argument, the unit list, takes no part in the native match. It stays in the signature
// because recognize_units passes it, and a replacement _match may want it.
pybind::list match(pybind::handle self, pybind::handle sent, pybind::handle pattern, pybind::handle metrometer,
                   pybind::handle) {
  check_str(sent, "sent");
  check_str(pattern, "pattern");
  check_str(metrometer, "metrometer");
  const SharedFinderState state = state_of(self);
  if (pattern.is_none()) throw pybind::type_error("first argument must be string or compiled pattern");
  // The host's re is the judge of what an expression is: what it refuses
  // ("nothing to repeat" in ^* or \A{2}) fails with its own error here.
  static PyObject* const compile = steal(PyObject_GetAttrString(pybind::module_::import("re").ptr(), "compile")).release().ptr();
  // Only the side effect counts: the compiled Python pattern is dropped, and the core's own
  // expression does the matching.
  steal(PyObject_CallOneArg(compile, pattern.ptr()));
  const std::shared_ptr<const regex::Regex> r = call_core([&] { return state->finder.expression(to_u32(pattern.ptr())); });
  return scan(self, *state, *r, sent, metrometer);
}

pybind::object recognize_units(pybind::handle self, pybind::handle units, pybind::handle sent,
                               pybind::handle metrometer) {
  const SharedFinderState state = state_of(self);
  quantity::Words list;
  std::size_t i = 0;
  for (pybind::handle u : pybind::iter(pybind::reinterpret_borrow<pybind::object>(units))) {
    // The wording follows str.join: for the units ["a", 3] the loop stops at i = 1 and reports
    // "sequence item 1: expected str instance, int found".
    if (!PyUnicode_Check(u.ptr()))
      throw pybind::type_error("sequence item " + std::to_string(i) + ": expected str instance, " +
                               Py_TYPE(u.ptr())->tp_name + " found");
    list.push_back(to_u32(u.ptr()));
    ++i;
  }
  // A replaced _match must be given the pattern as a Python str, while a replaced _extract_unit
  // alone still reaches the native match, whose scan applies it. This route uses build_expression;
  // the native route below uses build_matching_expression, so a change to one builder has to be
  // weighed against the other.
  if (replaced_methods(self) & (method_bit("_match") | method_bit("_extract_unit"))) {
    pybind::object pattern = steal(new_str(quantity::build_expression(list)));
    return self.attr("_match")(sent, pattern, metrometer, str_list(quantity::sort_units(list)));
  }
  check_str(sent, "sent");
  check_str(metrometer, "metrometer");
  const std::shared_ptr<const regex::Regex> r =
      call_core([&] { return state->finder.expression(quantity::build_matching_expression(list)); });
  return scan(self, *state, *r, sent, metrometer);
}

pybind::object extract_unit(pybind::handle self, pybind::handle word) {
  check_str(word, "word");
  const SharedFinderState state = state_of(self);
  if (word.is_none()) {
    // Which error None raises depends on the link words: with at least one, it is the regex
    // search's error; with an empty list, it is the failed membership test below.
    if (!pybind::len(attr(self, "link_words"))) raise_search_on_none();
    throw pybind::type_error("argument of type 'NoneType' is not iterable");
  }
  return steal(new_str(state->finder.extract_unit(to_u32(word.ptr()))));
}

}  // namespace tavin::py::quantity_finder
