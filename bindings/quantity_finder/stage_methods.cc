// The merging stages of QuantityFinder and recognize, which runs them.
#include "bindings/common/gil.h"
#include "bindings/common/objects.h"
#include "bindings/common/text.h"
#include "bindings/quantity_finder/finder_methods.h"
#include "core/quantity/stages.h"

namespace tavin::py::quantity_finder {

using quantity::Findings;

namespace {

// Every method recognize runs, directly or below another one.
std::uint64_t pipeline_bits() {
  // recognize itself is left out. A subclass that replaces it and calls the base version has
  // changed none of the steps below, so that call can still take the native route.
  static const std::uint64_t bits = [] {
    std::uint64_t b = 0;
    for (const char* name : kPipelineMethods)
      if (std::string_view(name) != "recognize") b |= method_bit(name);
    return b;
  }();
  return bits;
}

// recognize as its steps are written, each one a method of the finder.
pybind::object recognize_through_methods(pybind::handle self, pybind::handle sent) {
  // Link words come from the untouched sentence and are kept until the second merging stage, the
  // only one that takes them.
  pybind::object links = self.attr("_extract_link_word_index2text")(sent);
  pybind::object lists = self.attr("_get_metrometers")(sent);
  pybind::list all;
  // The lists per dimension are joined into one, keeping their order, before duplicates are
  // removed across dimensions.
  for (pybind::handle list : lists)
    for (pybind::handle r : list) all.append(r);
  pybind::object r = self.attr("_delete_duplication")(all);
  r = self.attr("_merged_link_work_unit")(r, links);
  r = self.attr("_merged_around_word")(r);
  r = self.attr("_filter_result")(r);
  // The last step takes the sentence again as well as the records, because a qualifier is looked
  // for in the text around a finding.
  return self.attr("_add_qualifier")(r, sent);
}

// The stage is a template argument, so each caller gets its own instance. `fields` says which
// record attributes are read; a stage that begins to use another field needs its bit added at the
// call, or it will work on a value that was not loaded.
template <Findings (*Stage)(Findings)>
pybind::list run_stage(pybind::handle self, pybind::handle records, unsigned fields) {
  const SharedFinderState state = state_of(self);
  ObjectTable objects;
  Findings in = objects.read_records(records, fields);
  Findings out;
  {
    // The records are already plain findings at this point, so the stage can run without the GIL.
    tavin::py::ReleasedGil release;
    out = Stage(std::move(in));
  }
  return to_list(objects, out);
}

}  // namespace

pybind::object recognize(pybind::handle self, pybind::handle sent) {
  check_str(sent, "sent");
  const SharedFinderState state = state_of(self);
  // state_of runs before this test, so an object that QuantityFinder() did not build is refused on
  // either route.
  if (replaced_methods(self) & pipeline_bits()) return recognize_through_methods(self, sent);
  ObjectTable objects;
  return to_list(objects, run_pipeline(self, *state, sent, objects));
}

pybind::dict link_word_index(pybind::handle self, pybind::handle sent) {
  check_str(sent, "sent");
  const SharedFinderState state = state_of(self);
  pybind::dict out;
  if (sent.is_none()) {
    // With no link words there is nothing to search for, so None yields an empty dict; with some,
    // it raises the error of a search on None.
    if (pybind::len(attr(self, "link_words"))) raise_search_on_none();
    return out;
  }
  const std::u32string text = to_u32(sent.ptr());
  quantity::LinkWordIndex index;
  {
    tavin::py::ReleasedGil release;
    regex::Subject s(text);
    index = state->finder.link_words_in(s);
  }
  // Keys are integer offsets. If the index held two words at one offset, the later would replace
  // the earlier.
  for (const auto& [at, word] : index) out[pybind::int_(at)] = steal(new_str(word.content));
  return out;
}

pybind::list merged_link_work_unit(pybind::handle self, pybind::handle results, pybind::handle links) {
  // Dict subclasses are refused along with other types. None passes this check and fails further
  // down with a different message.
  if (!PyDict_CheckExact(links.ptr()) && !links.is_none())
    throw pybind::type_error(std::string("link_word_index2text must be dict or None, not ") +
                             Py_TYPE(links.ptr())->tp_name);
  const SharedFinderState state = state_of(self);
  if (links.is_none()) throw pybind::type_error("'NoneType' object is not iterable");
  ObjectTable objects;
  quantity::LinkWordIndex index;
  PyObject *key, *value;
  Py_ssize_t pos = 0;
  while (PyDict_Next(links.ptr(), &pos, &key, &value)) {
    std::int64_t at;
    // PyLong_Check also accepts bool, so the key True counts as offset 1, in line with its
    // equality to 1 as a dict key.
    if (PyLong_Check(key)) {
      long long v = PyLong_AsLongLong(key);
      // -1 is both a possible key and the error return, so only a pending exception marks an
      // overflow. It has to be cleared before the loop goes on.
      if (v == -1 && PyErr_Occurred()) {  // beyond any offset
        PyErr_Clear();
        continue;
      }
      at = v;
    } else if (PyFloat_Check(key) && PyFloat_AS_DOUBLE(key) == static_cast<double>(static_cast<std::int64_t>(
                                                                    PyFloat_AS_DOUBLE(key)))) {
      at = static_cast<std::int64_t>(PyFloat_AS_DOUBLE(key));  // 3.0 finds offset 3 as a dict lookup does
    } else {
      // A key such as 2.5 lands here: the cast gives 2, which differs from 2.5. Strings and other
      // types are skipped too, without an error.
      continue;  // equal to no integer offset
    }
    // Entries keep the dict's iteration order, and skipped keys leave no gap. The error handler
    // below relies on these positions to find the offending value again.
    index.push_back({at, objects.value_of(value)});
  }
  Findings in = objects.read_records(results, kAllFields);
  // Values that are neither str nor None are asked for their truth value
  // only where the rule tests it, which runs their own code: the GIL stays.
  const bool others = objects.has_others();
  const quantity::TruthTest truth_of = [&objects](const quantity::Value& v) { return objects.truth_of(v); };
  Findings out;
  try {
    // Held in an optional so that the release is conditional. Leaving the try block destroys it,
    // also while an exception unwinds, so the GIL is back before the handler touches Python
    // objects.
    std::optional<tavin::py::ReleasedGil> release;
    if (!others) release.emplace();
    out = quantity::merged_link_work_unit(std::move(in), index, others ? truth_of : quantity::TruthTest{});
  } catch (const quantity::ValueTypeError& e) {
    // e.index is a position in `index`, not a text offset. A link value of 5 there gives: can only
    // concatenate str (not "int") to str.
    throw pybind::type_error("can only concatenate str (not \"" +
                             std::string(Py_TYPE(objects.object_of(index[e.index].second).ptr())->tp_name) +
                             "\") to str");
  }
  return to_list(objects, out);
}

pybind::list delete_duplication(pybind::handle self, pybind::handle records) {
  return run_stage<quantity::delete_duplication>(self, records, kOffset | kWord);
}

pybind::list merged_around_word(pybind::handle self, pybind::handle records) {
  return run_stage<quantity::merged_around_word>(self, records, kAllFields);
}

pybind::list filter_result(pybind::handle self, pybind::handle records) {
  // Filtering reads the type alone; the other fields are not loaded for it.
  return run_stage<quantity::filter_result>(self, records, kType);
}

// Edits the caller's records in place and returns the very `results` object it was given. The
// stage works on a copy, and the differences between the two are then written back.
pybind::object add_qualifier(pybind::handle self, pybind::object results, pybind::handle sent) {
  check_str(sent, "sent");
  const SharedFinderState state = state_of(self);
  ObjectTable objects;
  const Findings before = objects.read_records(results, kWord | kOffset | kLength | kType | kUnit);
  const quantity::Qualifiers& q = state->finder.qualifiers();
  if (sent.is_none()) {
    // None is an error only if some record would make the stage look at the sentence. Otherwise
    // the records are returned unchanged.
    for (const auto& f : before)
      if (quantity::qualifier_reads_sentence(f, q)) throw pybind::type_error("argument of type 'NoneType' is not iterable");
    return results;
  }
  const std::u32string text = to_u32(sent.ptr());
  Findings after = before;
  // The failure is remembered instead of being raised at once, so that the changes made before it
  // still reach the records.
  std::optional<std::size_t> failed;
  try {
    tavin::py::ReleasedGil release;
    quantity::add_qualifier(after, text, q);
  } catch (const quantity::ValueTypeError& e) {
    failed = e.index;
  }
  // Write the changes back into the caller's records, field by field in the
  // order the stage sets them.
  for (std::size_t i = 0; i < after.size(); ++i) {
    const auto& b = before[i];
    const auto& a = after[i];
    pybind::handle rec = objects.record(i);
    if (a.word != b.word) pybind::setattr(rec, "word", steal(new_str(a.word)));
    if (a.length != b.length) pybind::setattr(rec, "length", pybind::int_(a.length));
    if (a.offset != b.offset) pybind::setattr(rec, "offset", pybind::int_(a.offset));
    if (a.type != b.type) pybind::setattr(rec, "type_", objects.object_of(a.type));
    // If record 2 fails, records 0 and 1 are fully updated, record 2 has its word, length, offset
    // and type written but not its unit, and later records stay as they were.
    if (failed && *failed == i) {
      // The unit could not take "/": let the host say why, as `unit + "/"` does.
      pybind::object unit = objects.object_of(b.unit);
      steal(PyNumber_Add(unit.ptr(), pybind::str("/").ptr()));
      // Reached only when the addition raises nothing, for instance for an object with its own
      // __add__.
      throw pybind::type_error("unit must be a str to take a time prefix");
    }
    if (a.unit != b.unit) pybind::setattr(rec, "unit", objects.object_of(a.unit));
    if (a.normalized != b.normalized) pybind::setattr(rec, "normalized", objects.object_of(a.normalized));
  }
  return results;
}

}  // namespace tavin::py::quantity_finder
