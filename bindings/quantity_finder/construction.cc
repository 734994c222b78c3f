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

  SharedFinderState state = compile_finder_state(self, nullptr);
  for (auto [held, name] : {std::pair{&state->percentage, "percentage_model"}, {&state->currency, "currency_model"},
                            {&state->age, "age_model"}}) {
    held->object = self.attr(name);
    held->native = engine_model(held->object.ptr());
  }
}

}  // namespace tavin::py::quantity_finder
