// tavin.nlp.ner._entity_finder: the entities of texts (core/entity), as
// Python objects for tavin.nlp.ner.entity, or serialised for the
// command-line tool.
//
// Every call reads its arguments under the GIL, runs the core on a pool of
// threads without it, and builds its result once at the end: the record
// objects (through the class the caller passes), or one bytes object holding
// the JSON Lines or CSV rows of a whole chunk, written by the worker threads.
#include <Python.h>
#include <pybind11/pybind11.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bindings/common/batch.h"
#include "bindings/common/collector.h"
#include "bindings/common/gil.h"
#include "bindings/common/objects.h"
#include "bindings/common/reference.h"
#include "bindings/common/text.h"
#include "core/entity/entity.h"
#include "core/entity/serialise.h"
#include "core/parallel/parallel_for.h"

namespace pybind = pybind11;

namespace {

using tavin::entity::Entity;
using tavin::py::steal;

// Builds the Python value of write_value: dicts, lists, str, int, float, bool, None.
class ObjectBuilder : public tavin::entity::ValueSink {
 public:
  void begin_object() override { open(steal(PyDict_New())); }
  void end_object() override { close(); }
  void begin_list() override { open(steal(PyList_New(0))); }
  void end_list() override { close(); }
  void key(std::string_view k) override { key_ = steal(tavin::py::new_str_utf8(k)); }
  void string(std::string_view utf8) override { put(steal(tavin::py::new_str_utf8(utf8))); }
  void text(std::u32string_view s) override { put(steal(tavin::py::new_str(s))); }
  void integer(std::int64_t v) override { put(steal(PyLong_FromLongLong(v))); }
  void real(double v) override { put(steal(PyFloat_FromDouble(v))); }
  void boolean(bool v) override { put(pybind::bool_(v)); }
  void null() override { put(pybind::none()); }

  pybind::object result() { return result_; }

 private:
  void open(pybind::object container) {
    put(container);
    stack_.push_back(container);
  }
  void close() { stack_.pop_back(); }
  void put(pybind::object v) {
    if (stack_.empty()) {
      result_ = v;
    } else if (PyDict_Check(stack_.back().ptr())) {
      if (PyDict_SetItem(stack_.back().ptr(), key_.ptr(), v.ptr()) < 0) throw pybind::error_already_set();
    } else if (PyList_Append(stack_.back().ptr(), v.ptr()) < 0) {
      throw pybind::error_already_set();
    }
  }
  std::vector<pybind::object> stack_;
  pybind::object key_;
  pybind::object result_;
};

// Returns a record of the class `make` (the package's Entity, a plain
// dataclass) for `e`, its fields set in their order as its __init__ sets
// them. It is made without running the class's Python code: no bytecode runs
// while records are built, so the thread never lets the GIL go between two
// of them (at the program's exit a daemon thread that did would be unwound
// through these frames).
pybind::object make_record(const Entity& e, pybind::handle make) {
  ObjectBuilder value;
  tavin::entity::write_value(e, value);
  pybind::list alternatives;
  for (const Entity& a : e.alternatives) alternatives.append(make_record(a, make));
  auto* type = reinterpret_cast<PyTypeObject*>(make.ptr());
  const pybind::tuple no_args;
  pybind::object record = steal(type->tp_new(type, no_args.ptr(), nullptr));
  const std::pair<const char*, pybind::object> fields[] = {
      {"kind", pybind::str(tavin::entity::kind_name(e.kind, e.range))},
      {"text", steal(tavin::py::new_str(e.text))},
      {"offset", pybind::int_(e.offset)},
      {"length", pybind::int_(e.length)},
      {"value", value.result()},
      {"alternatives", alternatives},
  };
  for (const auto& [name, v] : fields)
    if (PyObject_GenericSetAttr(record.ptr(), tavin::py::interned(name), v.ptr()) < 0)
      throw pybind::error_already_set();
  return record;
}

pybind::list make_records(const std::vector<Entity>& found, pybind::handle make) {
  pybind::list out;
  for (const Entity& e : found) out.append(make_record(e, make));
  return out;
}

using tavin::py::CollectorPaused;

// Reads `kinds` (None, or an iterable of kind names: "money" for money and
// its ranges, "money_range" for its ranges alone) into `options`.
void read_kinds(pybind::handle kinds, tavin::entity::Options& options) {
  if (kinds.is_none()) return;
  if (PyUnicode_Check(kinds.ptr())) throw pybind::type_error("kinds must be an iterable of kind names, not str");
  options.kinds = tavin::entity::KindSet::none();
  for (pybind::handle k : pybind::iter(pybind::reinterpret_borrow<pybind::object>(kinds))) {
    if (!PyUnicode_Check(k.ptr()))
      throw pybind::type_error(std::string("a kind must be str, not ") + Py_TYPE(k.ptr())->tp_name);
    const std::string name = pybind::cast<std::string>(k);
    std::optional<tavin::entity::KindName> kind = tavin::entity::parse_kind_name(name);
    if (!kind) throw pybind::value_error("unknown kind " + pybind::repr(k).cast<std::string>());
    options.kinds.add(kind->kind, true);
    if (!kind->range) options.kinds.add(kind->kind, false);
  }
}

std::optional<std::chrono::local_seconds> read_one_reference(pybind::handle reference) {
  tavin::zh::ParseContext context;
  if (!tavin::py::read_reference(reference.ptr(), context)) throw pybind::error_already_set();
  return context.reference;
}

// The reference of each of `count` texts: a list or tuple holds one per
// text (datetime or None); anything else is one for all of them.
std::vector<std::optional<std::chrono::local_seconds>> read_references(pybind::handle references, std::size_t count) {
  if (!PyList_Check(references.ptr()) && !PyTuple_Check(references.ptr()))
    return std::vector<std::optional<std::chrono::local_seconds>>(count, read_one_reference(references));
  pybind::list own = steal(PySequence_List(references.ptr()));
  if (static_cast<std::size_t>(PyList_GET_SIZE(own.ptr())) != count)
    throw pybind::value_error("reference must be one datetime or one per text: " + std::to_string(count) +
                              " texts, " + std::to_string(PyList_GET_SIZE(own.ptr())) + " references");
  std::vector<std::optional<std::chrono::local_seconds>> out;
  out.reserve(count);
  for (pybind::handle r : own) out.push_back(read_one_reference(r));
  return out;
}

// The texts of a batch, some of them None (lines without a text), held by
// a list of the call's own so nothing frees them while the workers read.
struct Batch {
  pybind::list own;
  std::vector<PyObject*> items;  // borrowed from own; nullptr for None
};

Batch read_batch(pybind::handle texts, bool allow_none) {
  if (PyUnicode_Check(texts.ptr())) throw pybind::type_error("texts must be a list of str, not one str");
  Batch b;
  b.own = steal(PySequence_List(texts.ptr()));
  const Py_ssize_t n = PyList_GET_SIZE(b.own.ptr());
  b.items.resize(static_cast<std::size_t>(n));
  for (Py_ssize_t i = 0; i < n; ++i) {
    PyObject* t = PyList_GET_ITEM(b.own.ptr(), i);
    if (t == Py_None && allow_none) continue;
    if (!PyUnicode_Check(t))
      throw pybind::type_error("texts[" + std::to_string(i) + "] must be str, not " + Py_TYPE(t)->tp_name);
#if PY_VERSION_HEX < 0x030C0000
    if (PyUnicode_READY(t) < 0) throw pybind::error_already_set();
#endif
    b.items[static_cast<std::size_t>(i)] = t;
  }
  return b;
}

// Runs body(i) for every item on `threads` threads (0: the machine's) with
// the GIL released, on the batch calls' pool: Ctrl-C stops it within the
// pool's polling interval, and the program's exit cannot crash it.
void run_released(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& body) {
  tavin::py::run_batch(count, tavin::parallel::threads_for(count, threads), body, [](std::size_t) {});
}

pybind::list find(pybind::handle text, pybind::handle reference, pybind::handle kinds, bool alternatives,
                  pybind::handle make) {
  if (!PyUnicode_Check(text.ptr()))
    throw pybind::type_error(std::string("text must be str, not ") + Py_TYPE(text.ptr())->tp_name);
  tavin::entity::Options options;
  options.reference = read_one_reference(reference);
  options.alternatives = alternatives;
  read_kinds(kinds, options);
  const std::u32string s = tavin::py::to_u32(text.ptr());
  std::vector<Entity> found;
  {
    tavin::py::ReleasedGil released;
    found = tavin::entity::find_entities(s, options);
  }
  CollectorPaused paused;
  return make_records(found, make);
}

pybind::list find_many(pybind::handle texts, pybind::handle references, pybind::handle threads, pybind::handle kinds,
                       bool alternatives, pybind::handle make) {
  const Batch batch = read_batch(texts, false);
  const std::size_t n = batch.items.size();
  const auto refs = read_references(references, n);
  const unsigned thread_count = tavin::py::read_threads(threads);
  tavin::entity::Options options;
  options.alternatives = alternatives;
  read_kinds(kinds, options);
  std::vector<std::vector<Entity>> found(n);
  run_released(n, thread_count, [&](std::size_t i) {
    tavin::entity::Options o = options;
    o.reference = refs[i];
    found[i] = tavin::entity::find_entities(tavin::py::to_u32(batch.items[i]), o);
  });
  CollectorPaused paused;
  pybind::list out;
  for (std::size_t i = 0; i < n; ++i) {
    out.append(make_records(found[i], make));
    std::vector<Entity>().swap(found[i]);
  }
  return out;
}

// The byte strings of a list of bytes, held by a list of the call's own.
struct Heads {
  pybind::list own;
  std::vector<std::string_view> items;
};

Heads read_heads(pybind::handle heads, std::size_t count) {
  Heads h;
  h.own = steal(PySequence_List(heads.ptr()));
  if (static_cast<std::size_t>(PyList_GET_SIZE(h.own.ptr())) != count)
    throw pybind::value_error("one head per text");
  for (pybind::handle b : h.own) {
    if (!PyBytes_Check(b.ptr())) throw pybind::type_error("heads must be bytes");
    h.items.emplace_back(PyBytes_AS_STRING(b.ptr()), static_cast<std::size_t>(PyBytes_GET_SIZE(b.ptr())));
  }
  return h;
}

// Entities found per kind and range flag (kind * 2 + range), per text.
using Counts = std::array<std::uint32_t, 2 * tavin::entity::kKindCount>;

void count(const std::vector<Entity>& found, Counts& counts) {
  for (const Entity& e : found) ++counts[static_cast<std::size_t>(e.kind) * 2 + (e.range ? 1 : 0)];
}

// Returns {kind name: entities found} over every text, for the kinds found.
pybind::dict count_dict(const std::vector<Counts>& per_text) {
  Counts total{};
  for (const Counts& c : per_text)
    for (std::size_t k = 0; k < total.size(); ++k) total[k] += c[k];
  pybind::dict out;
  for (std::size_t k = 0; k < total.size(); ++k)
    if (total[k]) out[pybind::str(tavin::entity::kind_name(static_cast<tavin::entity::Kind>(k / 2), k % 2))] = total[k];
  return out;
}

// Returns the concatenation of `pieces` as one bytes object.
pybind::bytes join(const std::vector<std::string>& pieces) {
  std::size_t total = 0;
  for (const std::string& p : pieces) total += p.size();
  PyObject* out = PyBytes_FromStringAndSize(nullptr, static_cast<Py_ssize_t>(total));
  if (out == nullptr) throw pybind::error_already_set();
  char* at = PyBytes_AS_STRING(out);
  for (const std::string& p : pieces) {
    std::memcpy(at, p.data(), p.size());
    at += p.size();
  }
  return pybind::reinterpret_steal<pybind::bytes>(out);
}

// For each line: heads[i] verbatim when texts[i] is None (a line already
// written whole, an error), else heads[i] (an object's opening: `{"file":
// "a.txt", "line": 3` or the input object without its closing brace), then
// `"text": <the text>` when with_text, then `"<key>": [<entities>]}` and a
// newline.
pybind::tuple jsonl(pybind::handle texts, pybind::handle heads, const std::string& key, bool with_text,
                    pybind::handle references, pybind::handle threads) {
  const Batch batch = read_batch(texts, true);
  const std::size_t n = batch.items.size();
  const Heads h = read_heads(heads, n);
  const auto refs = read_references(references, n);
  const unsigned thread_count = tavin::py::read_threads(threads);
  std::string key_json;
  tavin::entity::append_json_string(key_json, tavin::py::to_u32(pybind::str(key).ptr()));
  std::vector<std::string> pieces(n);
  std::vector<Counts> counts(n);
  run_released(n, thread_count, [&](std::size_t i) {
    if (batch.items[i] == nullptr) {
      pieces[i].assign(h.items[i]);
      return;
    }
    const std::u32string text = tavin::py::to_u32(batch.items[i]);
    tavin::entity::Options o;
    o.reference = refs[i];
    const std::vector<Entity> found = tavin::entity::find_entities(text, o);
    count(found, counts[i]);
    tavin::entity::append_jsonl_line(pieces[i], h.items[i], text, with_text, key_json, found);
  });
  return pybind::make_tuple(join(pieces), count_dict(counts));
}

// For each line: prefixes[i] verbatim when texts[i] is None (an error row),
// else one row per entity, each prefixes[i] (the leading fields, each
// followed by a comma) and the entity's columns. A line without entities
// writes no row.
pybind::tuple csv(pybind::handle texts, pybind::handle prefixes, pybind::handle references, pybind::handle threads) {
  const Batch batch = read_batch(texts, true);
  const std::size_t n = batch.items.size();
  const Heads h = read_heads(prefixes, n);
  const auto refs = read_references(references, n);
  const unsigned thread_count = tavin::py::read_threads(threads);
  std::vector<std::string> pieces(n);
  std::vector<Counts> counts(n);
  run_released(n, thread_count, [&](std::size_t i) {
    std::string& out = pieces[i];
    if (batch.items[i] == nullptr) {
      out.assign(h.items[i]);
      return;
    }
    tavin::entity::Options o;
    o.reference = refs[i];
    const std::vector<Entity> found = tavin::entity::find_entities(tavin::py::to_u32(batch.items[i]), o);
    count(found, counts[i]);
    for (const Entity& e : found) tavin::entity::append_csv_row(out, h.items[i], e);
  });
  return pybind::make_tuple(join(pieces), count_dict(counts));
}

}  // namespace

PYBIND11_MODULE(_entity_finder, m) {
  pybind::options options;
  options.disable_function_signatures();
  m.doc() = "The entities of texts, found in the core (used by tavin.nlp.ner.entity and the command-line tool).";
  m.def("find", &find, pybind::arg("text"), pybind::arg("reference"), pybind::arg("kinds"),
        pybind::arg("alternatives"), pybind::arg("make"),
        "find(text, reference, kinds, alternatives, make) -> [make(kind, text, offset, length, value, alternatives)]");
  m.def("find_many", &find_many, pybind::arg("texts"), pybind::arg("references"), pybind::arg("threads"),
        pybind::arg("kinds"), pybind::arg("alternatives"), pybind::arg("make"),
        "find_many(texts, references, threads, kinds, alternatives, make) -> a list of find's lists");
  m.def("jsonl", &jsonl, pybind::arg("texts"), pybind::arg("heads"), pybind::arg("key"), pybind::arg("with_text"),
        pybind::arg("references"), pybind::arg("threads"),
        "jsonl(texts, heads, key, with_text, references, threads) -> (bytes: one JSON object per line, {kind: count})");
  m.def("csv", &csv, pybind::arg("texts"), pybind::arg("prefixes"), pybind::arg("references"),
        pybind::arg("threads"), "csv(texts, prefixes, references, threads) -> (bytes: one CSV row per entity, {kind: count})");
  pybind::list columns;
  for (const std::string& c : tavin::entity::csv_columns()) columns.append(c);
  m.attr("CSV_COLUMNS") = pybind::tuple(columns);
  pybind::list kinds;
  for (std::size_t i = 0; i < tavin::entity::kKindCount; ++i)
    kinds.append(tavin::entity::kind_name(static_cast<tavin::entity::Kind>(i), false));
  m.attr("KINDS") = pybind::tuple(kinds);
}
