// QuantityFinder(): the word lists read with the host's own open() and json
// (so their errors are the host's), the models asked for, the dimensions
// compiled in the core, and the native state put in the instance's slot.
#include "bindings/common/engine_handle.h"
#include "bindings/common/gil.h"
#include "bindings/common/objects.h"
#include "bindings/common/text.h"
#include "bindings/quantity_finder/finder_methods.h"

namespace tavin::py::quantity_finder {
namespace {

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

// In the order construction sets them: these four, then each dimension's
// unit list in the order of "pat", then kOthersAttribute.
constexpr AttrSource kWordAttributes[] = {
    {"link_words", "link_words", nullptr},
    {"time_prefix_words", "modify", "time_prefix"},
    {"prefix_words", "modify", "prefix"},
    {"suffix_words", "modify", "suffix"},
};
constexpr AttrSource kOthersAttribute = {"default_metrometers", "others", "default_micrometers"};

void set_attribute(pybind::object self, pybind::object doc, const AttrSource& a) {
  pybind::object v = doc[pybind::str(a.key)];
  if (a.subkey) v = v[pybind::str(a.subkey)];
  pybind::setattr(self, a.attr, v);
}

}  // namespace

void construct(pybind::object self) {
  pybind::object doc = read_word_list(module_state().module_file);
  for (const AttrSource& a : kWordAttributes) set_attribute(self, doc, a);
  for (const quantity::Dimension* d : quantity::kUnitListDimensions) set_attribute(self, doc, {d->attribute, "pat", d->units});
  set_attribute(self, doc, kOthersAttribute);
  pybind::object numbers = attr(self, "num_recognizer");
  pybind::setattr(self, "percentage_model", numbers.attr("get_percentage_model")());
  pybind::object units = attr(self, "num_quantity_finder");
  pybind::setattr(self, "currency_model", units.attr("get_currency_model")());
  pybind::setattr(self, "age_model", units.attr("get_age_model")());

  quantity::WordList w;
  w.link_words = words_of(attr(self, "link_words"), "link_words");
  w.time_prefix_words = words_of(attr(self, "time_prefix_words"), "modify.time_prefix");
  w.prefix_words = words_of(attr(self, "prefix_words"), "modify.prefix");
  w.suffix_words = words_of(attr(self, "suffix_words"), "modify.suffix");
  for (std::size_t i = 0; i < quantity::kUnitListDimensions.size(); ++i) {
    const quantity::Dimension& d = *quantity::kUnitListDimensions[i];
    // a model serves it: no operation reads its units, so they are not checked either
    if (d.source == quantity::DimensionSource::kModel) continue;
    w.pat[i] = words_of(attr(self, d.attribute), std::string("pat.") + d.units);
  }
  SharedFinderState state = call_core([&w] {
    tavin::py::ReleasedGil release;
    return std::make_shared<FinderState>(w);
  });
  for (auto [held, name] : {std::pair{&state->percentage, "percentage_model"}, {&state->currency, "currency_model"},
                            {&state->age, "age_model"}}) {
    held->object = self.attr(name);
    held->native = engine_model(held->object.ptr());
  }
  // A call still running on the state this replaces holds its own share of it.
  pybind::setattr(self, kFinderStateSlot, finder_state_capsule(std::move(state)));
}

}  // namespace tavin::py::quantity_finder
