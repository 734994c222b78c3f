/*
 * Moves data between Python objects and the quantity core. An ObjectTable turns each object into a
 * core value that carries its index in the table, the core works on those values, and the index
 * leads back to the very same object afterwards. The compiled finder state sits in a capsule on
 * the Python finder, is shared by reference count, and is rebuilt when the word lists have
 * changed. Library models that belong to the engine run in the core with the GIL released; a
 * caller's own are called through Python first, and their results are read into the same kind of
 * findings.
 */
#include "bindings/common/native_finder.h"

#include <unordered_map>

#include "bindings/common/engine_handle.h"
#include "bindings/common/gil.h"
#include "bindings/common/objects.h"
#include "bindings/common/record.h"
#include "bindings/common/text.h"
#include "core/quantity/dimension.h"
#include "core/regex/regex.h"

namespace tavin::py {

// Resolves the path against the parent of the module's directory: for /p/a/m.py it opens
// /p/data/recognizer_word.json.
pybind::object read_word_list(pybind::handle module_file) {
  pybind::module_ os_path = pybind::module_::import("os.path");
  pybind::object dir = os_path.attr("abspath")(os_path.attr("join")(os_path.attr("dirname")(module_file), ".."));
  pybind::object path = dir + pybind::str("/data/recognizer_word.json");
  pybind::object file = pybind::module_::import("builtins").attr("open")(path, pybind11::arg("encoding") = "utf-8");
  pybind::object doc;
  // The file is closed on both ways out, so a JSON error passes on without leaving it open.
  try {
    doc = pybind::module_::import("json").attr("load")(file);
  } catch (...) {
    file.attr("close")();
    throw;
  }
  file.attr("close")();
  return doc;
}

namespace {

using quantity::Finding;
using quantity::Findings;
using quantity::Value;

[[noreturn]] void raise_type_error(const std::string& what) { throw pybind::type_error(what); }

// A bool passes, being a subclass of int, and an int that does not fit 64 bits raises
// OverflowError. Since -1 is both a proper value and the error mark, the pending error decides
// between them.
std::int64_t read_int(PyObject* obj, const char* field) {
  if (!PyLong_Check(obj))
    raise_type_error(std::string(field) + " must be int, not " + Py_TYPE(obj)->tp_name);
  long long v = PyLong_AsLongLong(obj);
  if (v == -1 && PyErr_Occurred()) throw pybind::error_already_set();
  return v;
}

// Returns a reference to the static pointer so that set_record_api can assign through it. It is
// null until then, so record_of must not build a new record before that call.
const RecordApi*& record_api() {
  static const RecordApi* api = nullptr;
  return api;
}

}  // namespace

// The table keeps a strong reference, and the handle is the object's index: the first one stored
// gets 0, the next 1. An object passed twice gets two handles. Text is also copied out, so the
// core can read it without touching the Python object.
quantity::Value ObjectTable::value_of(pybind::handle obj) {
  const auto handle = static_cast<std::int32_t>(values_.size());
  values_.push_back(pybind::reinterpret_borrow<pybind::object>(obj));
  Value v;
  v.handle = handle;
  if (PyUnicode_Check(obj.ptr())) {
    v.kind = Value::Kind::kText;
    v.content = to_u32(obj.ptr());
  } else if (obj.is_none()) {
    v.kind = Value::Kind::kNone;
  } else {
    v.kind = Value::Kind::kOther;
    others_ = true;
  }
  return v;
}

// A kOther value has no truth the core could know, so its object is asked. That may run a caller's
// __bool__, so the GIL must be held and an exception it raises is passed on.
bool ObjectTable::truth_of(const quantity::Value& v) const {
  if (v.kind != Value::Kind::kOther || v.handle < 0) return v.is_true();
  int truth = PyObject_IsTrue(values_[static_cast<std::size_t>(v.handle)].ptr());
  if (truth < 0) throw pybind::error_already_set();
  return truth != 0;
}

// Reads just the attributes whose bits are set in the mask; the other fields of the finding keep
// their defaults.
quantity::Findings ObjectTable::read_records(pybind::handle iterable, unsigned fields) {
  Findings out;
  pybind::object it = steal(PyObject_GetIter(iterable.ptr()));
  while (PyObject* raw = PyIter_Next(it.ptr())) {
    pybind::object rec = pybind::reinterpret_steal<pybind::object>(raw);
    Finding f;
    if (fields & kWord) {
      pybind::object w = attr(rec, "word");
      if (!PyUnicode_Check(w.ptr()))
        raise_type_error(std::string("word must be str, not ") + Py_TYPE(w.ptr())->tp_name);
      f.word = to_u32(w.ptr());
    }
    if (fields & kOffset) f.offset = read_int(attr(rec, "offset").ptr(), "offset");
    if (fields & kLength) f.length = read_int(attr(rec, "length").ptr(), "length");
    if (fields & kType) f.type = value_of(attr(rec, "type_"));
    if (fields & kNormalized) f.normalized = value_of(attr(rec, "normalized"));
    if (fields & kUnit) f.unit = value_of(attr(rec, "unit"));
    // Taken before the push, so it is the index the record is about to get, and record_of can hand
    // back the caller's own record.
    f.source = static_cast<std::int32_t>(records_.size());
    records_.push_back(std::move(rec));
    out.push_back(std::move(f));
  }
  // PyIter_Next returns null both at the end and on failure, so a pending error has to be checked
  // for after the loop.
  if (PyErr_Occurred()) throw pybind::error_already_set();
  return out;
}

// A value that came from Python gives back the identical object, not a copy. Without a handle,
// text becomes a new str and the other kinds become None.
pybind::object ObjectTable::object_of(const quantity::Value& v) const {
  if (v.handle >= 0) return values_[static_cast<std::size_t>(v.handle)];
  switch (v.kind) {
    case Value::Kind::kText: return steal(new_str(v.content));
    case Value::Kind::kNone:
    case Value::Kind::kOther: break;
  }
  return pybind::none();
}

// A finding read from a caller's record returns that record as it is, without looking at the
// finding's fields; a new one is built just for findings the core made.
pybind::object ObjectTable::record_of(const quantity::Finding& f, PyTypeObject* type) const {
  if (f.source >= 0) return records_[static_cast<std::size_t>(f.source)];
  PyObject* values[6] = {new_str(f.word), PyLong_FromLongLong(f.offset), PyLong_FromLongLong(f.length),
                         object_of(f.type).release().ptr(), object_of(f.normalized).release().ptr(),
                         object_of(f.unit).release().ptr()};
  // If one value could not be made, the whole set is released, null entries included, hence
  // Py_XDECREF.
  for (PyObject* v : values) {
    if (v == nullptr) {
      for (PyObject* w : values) Py_XDECREF(w);
      throw pybind::error_already_set();
    }
  }
  return steal(record_api()->new_record(type, values, 6));
}

pybind::list ObjectTable::to_list(const quantity::Findings& fs, PyTypeObject* type) const {
  pybind::list out(fs.size());
  for (std::size_t i = 0; i < fs.size(); ++i) {
    pybind::object r = record_of(fs[i], type);
    // The new list's slots are empty and the macro takes over the reference without releasing an
    // old entry, so release() must give up ownership. If record_of throws midway, the list frees
    // what it holds so far.
    PyList_SET_ITEM(out.ptr(), static_cast<Py_ssize_t>(i), r.release().ptr());
  }
  return out;
}

void set_record_api(const RecordApi* api) { record_api() = api; }

// The capsule owns a heap copy of the shared pointer, so destroying it drops one share and the
// state lives on while a running call holds another.
pybind::capsule finder_state_capsule(SharedFinderState state) {
  auto* owner = new SharedFinderState(std::move(state));
  PyObject* capsule = PyCapsule_New(owner, kFinderStateCapsule, [](PyObject* c) {
    delete static_cast<SharedFinderState*>(PyCapsule_GetPointer(c, kFinderStateCapsule));
  });
  if (capsule == nullptr) {
    // No capsule exists to run the destructor, so the copy is freed by hand.
    delete owner;
    throw pybind::error_already_set();
  }
  return pybind::reinterpret_steal<pybind::capsule>(capsule);
}

// Returns null, with no Python error left set, when the slot is missing or holds something other
// than this capsule.
SharedFinderState finder_state(pybind::handle self) {
  PyObject* capsule = PyObject_GetAttr(self.ptr(), interned(kFinderStateSlot));
  if (capsule == nullptr) {
    PyErr_Clear();
    return nullptr;
  }
  void* p = PyCapsule_GetPointer(capsule, kFinderStateCapsule);
  // The share is copied before the capsule is released, since that release may destroy the capsule
  // along with its own share.
  SharedFinderState state = p ? *static_cast<SharedFinderState*>(p) : nullptr;
  Py_DECREF(capsule);
  if (p == nullptr) PyErr_Clear();
  // The old state is passed on so that its three models carry over to the rebuilt one.
  if (state != nullptr && !state->word_lists.unchanged(self)) state = compile_finder_state(self, state.get());
  return state;
}

SharedFinderState compile_finder_state(pybind::handle self, const FinderState* models) {
  WordListSnapshot lists;
  const quantity::WordList words = lists.read(self);
  // The word lists are read beforehand because that needs the GIL. The release sits inside the
  // lambda, so if compiling throws, the GIL is taken back before call_core sets the Python error.
  SharedFinderState state = call_core([&words] {
    ReleasedGil release;
    return std::make_shared<FinderState>(words);
  });
  state->word_lists = std::move(lists);
  if (models != nullptr) {
    state->percentage = models->percentage;
    state->currency = models->currency;
    state->age = models->age;
  }
  // A call still running on the state this replaces holds its own share of it.
  pybind::setattr(self, kFinderStateSlot, finder_state_capsule(state));
  return state;
}

HeldModel current_model(pybind::handle self, const char* name, const HeldModel& held) {
  pybind::object now = attr(self, name);
  // Compares by identity: while the attribute is still the object seen earlier, the known model
  // pointer is reused. A replaced object is examined anew, and its native pointer is null if it is
  // not an engine model.
  if (now.is(held.object)) return held;
  return HeldModel{now, engine_model(now.ptr())};
}

namespace {

// False for an object that answers `"value" in x` but is no mapping (a str
// or a list that holds "value", a text that contains it): a lookup by key
// in it would fail or find something else.
bool is_keyed(PyObject* obj) {
  if (PyDict_Check(obj)) return true;
  const unsigned long flags = PyType_GetFlags(Py_TYPE(obj));
  if (flags & Py_TPFLAGS_MAPPING) return true;
  if (flags & Py_TPFLAGS_SEQUENCE) return false;
  // str, bytes and bytearray do not carry the sequence flag, yet they pass PyMapping_Check because
  // they can be subscripted, so they are ruled out by name.
  return !(PyUnicode_Check(obj) || PyBytes_Check(obj) || PyByteArray_Check(obj)) && PyMapping_Check(obj);
}

// Reads one library result sequence as _trans_format does.
std::vector<quantity::LibraryResult> read_results(pybind::handle match_results, const Value& tag,
                                                  ObjectTable& objects) {
  std::vector<quantity::LibraryResult> out;
  PyObject* const value_key = interned("value");
  pybind::object it = steal(PyObject_GetIter(match_results.ptr()));
  while (PyObject* raw = PyIter_Next(it.ptr())) {
    pybind::object r = pybind::reinterpret_steal<pybind::object>(raw);
    if (r.is_none()) continue;
    pybind::object text = attr(r, "text");
    if (!PyUnicode_Check(text.ptr()))
      raise_type_error(std::string("expected string or bytes-like object, got '") + Py_TYPE(text.ptr())->tp_name +
                       "'");
    quantity::LibraryResult lr;
    lr.text = to_u32(text.ptr());
    // Skipped results leave here before their resolution and start are touched, so a bad value in
    // those raises nothing.
    if (quantity::LibraryConverter::skips(lr.text, tag)) continue;
    pybind::object resolution = attr(r, "resolution");
    // An empty dict or None counts as false, and then the result's own text is stored as its
    // value.
    int truth = PyObject_IsTrue(resolution.ptr());
    if (truth < 0) throw pybind::error_already_set();
    // The text is read as a value only where it is the value.
    lr.normalized = quantity::resolved_value(
        truth ? Value::none() : objects.value_of(text), truth != 0, [&]() -> std::optional<Value> {
          if (!is_keyed(resolution.ptr()))
            raise_type_error(std::string("resolution must be a mapping, not ") + Py_TYPE(resolution.ptr())->tp_name);
          // Asking first keeps a missing key, which gives nullopt, apart from a key whose value is
          // None, which gives a value of kind kNone.
          int has = PySequence_Contains(resolution.ptr(), value_key);
          if (has < 0) throw pybind::error_already_set();
          if (!has) return std::nullopt;
          return objects.value_of(steal(PyObject_GetItem(resolution.ptr(), value_key)));
        });
    lr.start = read_int(attr(r, "start").ptr(), "start");
    out.push_back(std::move(lr));
  }
  if (PyErr_Occurred()) throw pybind::error_already_set();
  return out;
}

}  // namespace

quantity::Findings trans_format(const FinderState& state, pybind::handle match_results, pybind::handle metrometer,
                                ObjectTable& objects) {
  const Value tag = objects.value_of(metrometer);
  return state.finder.library().convert(read_results(match_results, tag, objects), tag);
}

// Takes the core route just for an engine model and an exact str; a str subclass goes through the
// model's Python parse even when the model is the engine's.
quantity::Findings library_findings(const FinderState& state, const HeldModel& model, pybind::handle sent,
                                    const quantity::Value& tag, ObjectTable& objects) {
  if (model.native && PyUnicode_CheckExact(sent.ptr())) {
    // Copied while the GIL is held, since the parse below runs without it.
    const std::u32string text = to_u32(sent.ptr());
    tavin::py::ReleasedGil release;
    return state.finder.library().parse(*model.native, text, tag);
  }
  pybind::object results = model.object.attr("parse")(sent);
  return state.finder.library().convert(read_results(results, tag, objects), tag);
}

void raise_search_on_none() { raise_type_error("expected string or bytes-like object, got 'NoneType'"); }

void LibraryInputs::read(pybind::handle self, const FinderState& state, pybind::handle sent, ObjectTable& objects) {
  // kept for the process, as the tables are (a batch may run while the process exits)
  static const Value& kCurrency = *new Value(Value::text(U"currency"));
  static const Value& kAge = *new Value(Value::text(U"age"));
  const HeldModel c = current_model(self, "currency_model", state.currency);
  const HeldModel a = current_model(self, "age_model", state.age);
  // A caller's own models run first, in Python, in the order the pipeline
  // calls them; the engine's run in the core with the rest.
  if (!c.native) currency_found = library_findings(state, c, sent, kCurrency, objects);
  if (!a.native) age_found = library_findings(state, a, sent, kAge, objects);
  // One of the two pointers is set: the engine model, or the findings already made. The latter
  // points into this object's own member, so the object must stay in place while the inputs are in
  // use.
  currency = {c.native, currency_found ? &*currency_found : nullptr};
  age = {a.native, age_found ? &*age_found : nullptr};
}

quantity::Findings run_pipeline(pybind::handle self, const FinderState& state, pybind::handle sent,
                                ObjectTable& objects) {
  // Checked before any model runs, so None gives the same error whichever models are set.
  if (sent.is_none()) raise_search_on_none();
  LibraryInputs inputs;
  inputs.read(self, state, sent, objects);
  const std::u32string text = to_u32(sent.ptr());
  // Declared last and so destroyed first: the GIL is held again before the text and the inputs are
  // freed.
  tavin::py::ReleasedGil release;
  return state.finder.recognize(text, inputs.currency, inputs.age);
}

}  // namespace tavin::py
