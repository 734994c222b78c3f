// The methods of QuantityFinder, by what they do: construction and the
// native state (construction.cc), the dimensions (dimension_methods.cc), and
// the merging stages with the pipeline that runs them (stage_methods.cc).
// The module (../quantity_finder.cc) makes the class and adds them to it.
//
// A method that runs other methods of the finder (recognize, _get_metrometers,
// a dimension, _recognize, _match) stays in C++ while none of those is
// replaced (`overrides()`), and otherwise calls them through Python.
#pragma once

#include <pybind11/pybind11.h>

#include <array>
#include <string_view>

#include "bindings/common/overrides.h"
#include "bindings/common/native_finder.h"

namespace tavin::py::quantity_finder {

namespace pybind = pybind11;

// Set once at module load.
struct ModuleState {
  PyTypeObject* finding_type = nullptr;  // QuantityFinding
  const RecordApi* api = nullptr;        // the record machinery
  pybind::object module_file;            // the module's __file__, to find the word list
  const zh::Model* temperature = nullptr;  // the engine module's temperature model
  const zh::Model* datetime = nullptr;     // and its date-time model
  MethodOverrides overrides;             // over kPipelineMethods
  MethodOverrides batch_overrides;          // over all of them, for the batch
};
ModuleState& module_state();

inline std::uint64_t replaced_methods(pybind::handle self) { return module_state().overrides.of(self); }
inline std::uint64_t method_bit(const char* name) { return module_state().overrides.bit(name); }

// Returns the state of `self`, held for the caller; TypeError for an object
// that QuantityFinder() did not build.
SharedFinderState state_of(pybind::handle self);
// TypeError "<name> must be str, not <type>" unless `obj` is a str or None.
void check_str(pybind::handle obj, const char* name);
pybind::list to_list(const ObjectTable& objects, const quantity::Findings& found);

// construction.cc
void construct(pybind::object self);

// dimension_methods.cc
struct PatternOp {
  const char* name;        // the method
  const char* dimension;   // the core's dimension
  const char* units_attr;  // the finder attribute holding its units; nullptr: [""]
  const char* doc;
};
inline constexpr auto has_pattern_op = [](const quantity::Dimension& d) {
  return d.source != quantity::DimensionSource::kModel;
};
inline constexpr std::size_t kPatternOpCount = quantity::count_dimensions(has_pattern_op);
extern const std::array<PatternOp, kPatternOpCount> kPatternOps;
pybind::object pattern_dimension(pybind::handle self, const PatternOp& op, pybind::handle sent);
pybind::object library_dimension(pybind::handle self, const char* model_attr, HeldModel FinderState::*held,
                                 std::u32string_view tag, pybind::handle sent);
pybind::object recognize_temperature(pybind::handle self, pybind::handle sent);
pybind::object recognize_time(pybind::handle self, pybind::handle sent);
pybind::object get_metrometers(pybind::handle self, pybind::handle sent);
pybind::object recognize_units(pybind::handle self, pybind::handle units, pybind::handle sent,
                               pybind::handle metrometer);
pybind::list match(pybind::handle self, pybind::handle sent, pybind::handle pattern, pybind::handle metrometer,
                   pybind::handle units);
pybind::object extract_unit(pybind::handle self, pybind::handle word);
pybind::list trans_format_method(pybind::handle self, pybind::handle match_results, pybind::handle metrometer);

// stage_methods.cc
pybind::object recognize(pybind::handle self, pybind::handle sent);
pybind::dict link_word_index(pybind::handle self, pybind::handle sent);
pybind::list merged_link_work_unit(pybind::handle self, pybind::handle results, pybind::handle links);
pybind::list delete_duplication(pybind::handle self, pybind::handle records);
pybind::list merged_around_word(pybind::handle self, pybind::handle records);
pybind::list filter_result(pybind::handle self, pybind::handle records);
pybind::object add_qualifier(pybind::handle self, pybind::object results, pybind::handle sent);

}  // namespace tavin::py::quantity_finder
