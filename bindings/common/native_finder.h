// What the quantity_finder and quantity_canonizer modules share: the native
// finder behind a QuantityFinder instance, and the table of the Python
// objects that findings stand for while they pass through the core.
//
// Records that callers hand to a stage may be any objects with the fields a
// stage reads. Reading them keeps each record, and each field value the core
// cannot hold as text, in an `ObjectTable`; findings carry indexes into it, so a
// record that passes a stage unchanged comes back as the caller's own object
// and a joined record takes the very values of its parts:
//
//   ObjectTable in;
//   quantity::Findings f = in.read_records(results, kType);   // the records' fields
//   pybind11::list out = in.to_list(quantity::filter_result(f), finding_type);
#pragma once

#include <pybind11/pybind11.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bindings/common/errors.h"
#include "bindings/common/word_lists.h"
#include "core/quantity/finder.h"
#include "core/zh/model.h"

namespace tavin::py {

namespace pybind = pybind11;

// The fields a stage reads, as a mask.
enum Field : unsigned {
  kWord = 1u << 0,
  kOffset = 1u << 1,
  kLength = 1u << 2,
  kType = 1u << 3,
  kNormalized = 1u << 4,
  kUnit = 1u << 5,
  kAllFields = (1u << 6) - 1,
};

// Returns the parsed word-list file of the package: the directory of the
// module file `module_file`, joined with "..", made absolute, followed by
// "/data/recognizer_word.json", read as UTF-8 JSON with the host's own open()
// and json, so a missing, undecodable or malformed file raises the host's error.
pybind::object read_word_list(pybind::handle module_file);

// The Python records and values behind the findings of one call.
class ObjectTable {
 public:
  // Returns the findings of the records of `iterable`, reading the fields of
  // `fields` (in record order). `word` must be a str and `offset`, `length`
  // ints; any other value raises TypeError naming the field.
  quantity::Findings read_records(pybind::handle iterable, unsigned fields);
  // Returns `obj` as a core value: text for a str, none for None, otherwise
  // a handle (its truth value is asked for only where a stage needs it, by
  // `truth_of`).
  quantity::Value value_of(pybind::handle obj);
  // Returns the truth value of the object behind `v`; a __bool__ that raises
  // throws its error. Needs the GIL.
  bool truth_of(const quantity::Value& v) const;
  // True when a value read so far is neither a str nor None.
  bool has_others() const { return others_; }
  // Returns the Python object a core value stands for.
  pybind::object object_of(const quantity::Value& v) const;
  // Returns the caller's record for a finding that passed unchanged, else a
  // new record of `type` (a QuantityFinding type).
  pybind::object record_of(const quantity::Finding& f, PyTypeObject* type) const;
  pybind::list to_list(const quantity::Findings& fs, PyTypeObject* type) const;
  pybind::handle record(std::size_t i) const { return records_[i]; }

 private:
  std::vector<pybind::object> records_;
  std::vector<pybind::object> values_;
  bool others_ = false;
};

// A model the finder holds: the Python object it was handed and, when that
// object is an engine model, the C++ model behind it.
struct HeldModel {
  pybind::object object;
  const zh::Model* native = nullptr;
};

// The native state of one QuantityFinder instance. The instance's slot holds
// one owner; every call holds another while it runs, so a call that runs
// Python code (a caller's model, a record's property) or releases the GIL
// keeps the state it started with even if __init__ runs again meanwhile or
// the slot is rebound or deleted.
struct FinderState {
  explicit FinderState(const quantity::WordList& words) : finder(words) {}
  quantity::Finder finder;
  // The instance's word lists as `finder` was compiled from them.
  WordListSnapshot word_lists;
  // The models as construction received them; if the instance attribute is
  // later replaced, the new object is used (through Python unless it is an
  // engine model too).
  HeldModel percentage, currency, age;
};

inline constexpr const char* kFinderStateCapsule = "tavin.nlp.ner.measure_recognizer.quantity_finder._state";
inline constexpr const char* kFinderStateSlot = "_tavin_state";

struct RecordApi;
// Sets the record machinery the records are made with (once, at module load).
void set_record_api(const RecordApi* api);

using SharedFinderState = std::shared_ptr<FinderState>;

// Returns a new capsule owning `state`, for the slot kFinderStateSlot.
pybind::capsule finder_state_capsule(SharedFinderState state);

// Returns a new state of `self` compiled from its word lists as they are
// now, with the models of `models` (nullptr: none held yet), and puts it in
// the instance's slot. Raises the error of a list that cannot be read or compiled.
SharedFinderState compile_finder_state(pybind::handle self, const FinderState* models);

// Returns the state of the QuantityFinder instance `self`, or nullptr when
// `self` is not one (no Python error is left set). When a word list of the
// instance was replaced or changed in place since the state was compiled,
// the state is compiled again first (and its error, if any, raised).
SharedFinderState finder_state(pybind::handle self);

// The methods of QuantityFinder that its pipeline runs, directly or through
// another of them, in the order of their bits for MethodOverrides: the
// stages, the operations of the dimensions it gathers (in the core's
// pipeline order), then what those operations run.
inline constexpr auto kPipelineMethods = [] {
  constexpr const char* kStages[] = {"_extract_link_word_index2text", "_get_metrometers", "_delete_duplication",
                                     "_merged_link_work_unit", "_merged_around_word", "_filter_result",
                                     "_add_qualifier"};
  constexpr const char* kBelow[] = {"_recognize", "_match", "_extract_unit", "_trans_format", "recognize"};
  std::array<const char*, std::size(kStages) + quantity::kPipelineOrder.size() + std::size(kBelow)> out{};
  std::size_t n = 0;
  for (const char* m : kStages) out[n++] = m;
  for (const quantity::Dimension* d : quantity::kPipelineOrder) out[n++] = d->operation;
  for (const char* m : kBelow) out[n++] = m;
  return out;
}();

// Returns the model to use for instance attribute `attr` of `self`: the held
// one while the attribute is still that object.
HeldModel current_model(pybind::handle self, const char* attr, const HeldModel& held);

// Returns the findings of a library model on `sent` with `tag`: in C++ when
// the model is an engine model and `sent` an exact str, else by calling
// model.parse(sent) and reading the results (values kept in `objects`).
quantity::Findings library_findings(const FinderState& state, const HeldModel& model, pybind::handle sent,
                                    const quantity::Value& tag, ObjectTable& objects);

// Returns the findings of a library result sequence, as _trans_format reads
// them: null entries skipped, text/start/resolution read from each.
quantity::Findings trans_format(const FinderState& state, pybind::handle match_results, pybind::handle metrometer,
                                ObjectTable& objects);

// Raises the TypeError Python's re raises when a search is given None.
[[noreturn]] void raise_search_on_none();

// The money and age inputs of the pipeline for one sentence: the engine's
// models to run in the core, or the findings of a caller's models (run in
// Python by `read`, currency first).
struct LibraryInputs {
  LibraryInputs() = default;
  LibraryInputs(const LibraryInputs&) = delete;  // `currency` and `age` point into it
  void read(pybind::handle self, const FinderState& state, pybind::handle sent, ObjectTable& objects);
  std::optional<quantity::Findings> currency_found, age_found;
  quantity::LibraryInput currency, age;
};

// Runs the recognition pipeline of `self` on `sent` (an exact str or None:
// None raises as the first search would). The GIL is released while the
// core works.
quantity::Findings run_pipeline(pybind::handle self, const FinderState& state, pybind::handle sent,
                                ObjectTable& objects);

}  // namespace tavin::py
