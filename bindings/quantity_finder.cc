// tavin.nlp.ner.measure_recognizer.quantity_finder: QuantityFinding and
// QuantityFinder. The finder's dimensions and stages run in the core; the
// methods (bindings/quantity_finder/) convert arguments and records, check
// them with the host's errors, release the GIL while the core works, and
// call a caller's override where one replaces a method the pipeline runs.
#include <pybind11/pybind11.h>

#include <optional>

#include "bindings/common/batch.h"
#include "bindings/common/engine_handle.h"
#include "bindings/common/objects.h"
#include "bindings/common/plain_class.h"
#include "bindings/common/record.h"
#include "bindings/common/text.h"
#include "bindings/quantity_finder/finder_methods.h"

namespace pybind = pybind11;

namespace tavin::py::quantity_finder {

// Built on the first call and left undeleted, so no destructor runs for it at process exit, when
// the interpreter may already be gone.
ModuleState& module_state() {
  static ModuleState* state = new ModuleState();  // kept for the process, as the module is
  return *state;
}

// Turns the null finder_state gives for an object without native state into a TypeError, so
// callers may dereference the result unchecked. The canonizer's normalize calls finder_state
// directly instead, because there null means falling back to the finder's Python recognize.
SharedFinderState state_of(pybind::handle self) {
  SharedFinderState s = finder_state(self);
  if (s == nullptr) throw pybind::type_error("QuantityFinder method called on an object QuantityFinder() did not build");
  return s;
}

// The check leaves its Python error set when it returns false; error_already_set carries that
// error to the caller.
void check_str(pybind::handle obj, const char* name) {
  if (!check_exact_str(obj.ptr(), name, true)) throw pybind::error_already_set();
}

pybind::list to_list(const ObjectTable& objects, const quantity::Findings& found) {
  return objects.to_list(found, module_state().finding_type);
}

namespace {

constexpr const char* kRecognizeDoc =
    "对文本中的单位进行识别\n        :param sent: [待识别文本]\n        :type sent: str\n"
    "        :return: [识别结果]\n        :rtype: List[QuantityFinding]\n        ";
// Writes out the signature by hand, because the module turns off the ones pybind11 generates.
constexpr const char* kRecognizeManyDoc =
    "recognize_many(texts, threads=None)\n\nReturns [self.recognize(t) for t in texts], computed on `threads` threads "
    "(default: the machine's) with the GIL released.";
constexpr const char* kLinkIndexDoc =
    "提取连接词（如\"到\"、\"至\"、\"-\"）在句子中的位置\n        :param sent: [待识别文本]\n"
    "        :return: {位置: 连接词}\n        ";

// Lays out the records ObjectTable::record_of makes of the findings of one text.
bool prepare_records(const quantity::Findings& found, PreparedValues& out) {
  // The layout is positional: the count given here must match the records that follow. Two
  // findings give list(2), then twice a record header and its six values, in the order of the
  // constructor's params.
  out.list(found.size());
  for (const quantity::Finding& f : found) {
    // 0 is the position of finding_type in the types array recognize_many passes; 6 must equal the
    // number of values written below.
    out.record(0, 6);  // word, offset, length, type_, normalized, unit
    out.str(f.word);
    out.integer(f.offset);
    out.integer(f.length);
    prepare_value(f.type, out, true);
    prepare_value(f.normalized, out, false);
    prepare_value(f.unit, out, true);
  }
  // Plain findings can be laid out without a fallback. The canonizer's counterpart yields false
  // when its scales are not plain data, which leaves the records to the second callback.
  return true;
}

pybind::object make_finder_class(pybind::module_& m) {
  pybind::dict ns;
  // Without this entry, type() would take __module__ from whichever Python frame is running the
  // import.
  ns["__module__"] = m.attr("__name__");
  ns["__qualname__"] = "QuantityFinder";
  ns["__doc__"] = pybind::str("度量器");
  // The native state sits in a slot, not in the instance __dict__, which
  // holds exactly the attributes construction sets.
  ns["__slots__"] = pybind::make_tuple("__dict__", "__weakref__", kFinderStateSlot);
  // Calls type(name, (), ns), giving an ordinary Python class derived from object. Slots are fixed
  // at this call, so __dict__ and __weakref__ have to be listed in ns already, or instances would
  // lack them.
  pybind::object cls = pybind::reinterpret_borrow<pybind::object>(reinterpret_cast<PyObject*>(&PyType_Type))(
      "QuantityFinder", pybind::make_tuple(), ns);
  m.attr("QuantityFinder") = cls;
  return cls;
}

void add_methods(pybind::object& cls) {
  auto arg = [](const char* n) { return pybind::arg(n); };
  add_method(cls, "__init__", [](pybind::object self) { construct(self); }, nullptr);
  add_method(cls, "recognize", recognize, kRecognizeDoc, arg("sent"));
  add_method(cls, "recognize_many",
             [](pybind::object self, pybind::object iterable, pybind::object threads) {
               // A str is itself iterable: without this check "abc" would be read as three texts.
               if (!check_not_one_text(iterable.ptr(), "recognize_many")) throw pybind::error_already_set();
               const pybind::list texts(iterable);  // read once, even from a generator
               // Read before a path is chosen, so a value it rejects fails the same way on both.
               const unsigned n = read_threads(threads);
               const HeldFinder held = hold_finder(self);
               std::optional<Texts> in;
               // The native batch would bypass a replaced method, so any override leaves `in`
               // empty, as do a finder that is not native and texts that read_texts declines.
               if (held.native() && !module_state().batch_overrides.of(self)) in = read_texts(texts, TextCheck::kExactStr);
               // Passes `texts`, not `iterable`, which a generator would by now have exhausted.
               if (!in) return one_by_one(self, "recognize", texts);
               PyTypeObject* const types[] = {module_state().finding_type};
               // The object list in the context is empty because prepare_records refers to no
               // objects by index; the canonizer passes its standard units there.
               return quantity_batch(held, *in, n, prepare_records,
                                     [](const quantity::Findings& found) { return to_list(ObjectTable(), found); },
                                     {module_state().api, types, {}});
             },
             kRecognizeManyDoc, arg("texts"), arg("threads") = pybind::none());
  // The lambda keeps a reference to the table's element, which outlives the loop. Iterating by
  // value would leave it dangling.
  for (const PatternOp& op : kPatternOps) {
    add_method(cls, op.name, [&op](pybind::object self, pybind::object sent) { return pattern_dimension(self, op, sent); },
               op.doc, arg("sent"));
  }
  add_method(cls, "recognize_rank_num", [](pybind::object, pybind::object) {}, "中文序号：如第一", arg("sent"));
  add_method(cls, "recognize_dimension", [](pybind::object, pybind::object) {}, "维度：包含很多如长度，速度，重量等等",
             arg("sent"));
  add_method(cls, "_get_metrometers", get_metrometers, "用到的度量器列表", arg("sent"));
  add_method(cls, "_recognize", recognize_units, "单个度量器匹配", arg("units"), arg("sent"), arg("metrometer"));
  // Takes units last, whereas _recognize takes them first. The arg names are what keyword callers
  // write, so renaming one breaks them.
  add_method(cls, "_match", match, "根据正则表达式查询结果", arg("sent"), arg("pattern"), arg("metrometer"), arg("units"));
  add_method(cls, "_extract_unit", extract_unit, nullptr, arg("word"));
  add_method(cls, "recognize_time", recognize_time, "时间识别", arg("sent"));
  // Percentage, currency and age share library_dimension; the attribute name, FinderState member
  // and tag passed together must belong to the same dimension.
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
  add_method(cls, "_trans_format", trans_format_method, nullptr, arg("match_results"), arg("metrometer"));
  add_method(cls, "_extract_link_word_index2text", link_word_index, kLinkIndexDoc, arg("sent"));
  add_method(cls, "_merged_link_work_unit", merged_link_work_unit, nullptr, arg("results"), arg("link_word_index2text"));
  add_method(cls, "_delete_duplication", delete_duplication, nullptr, arg("recognize_results"));
  add_method(cls, "_merged_around_word", merged_around_word, nullptr, arg("results"));
  add_method(cls, "_filter_result", filter_result, nullptr, arg("recognize_results"));
  add_method(cls, "_add_qualifier", add_qualifier, nullptr, arg("results"), arg("sent"));
}

}  // namespace
}  // namespace tavin::py::quantity_finder

// An exception thrown here fails the import; the package's entry module then unwraps pybind11's
// ImportError to show the original error.
PYBIND11_MODULE(quantity_finder, m) {
  using namespace tavin::py;
  using namespace tavin::py::quantity_finder;
  // The setting lasts as long as this object, so it must stay in scope until add_methods has run.
  pybind::options options;
  options.disable_function_signatures();

  pybind::module_ engine = pybind::module_::import("tavin.nlp.ner.engine");
  const RecordApi* api = import_record_api();
  if (api == nullptr) throw pybind::error_already_set();
  set_record_api(api);
  ModuleState& state = module_state();
  state.api = api;
  state.module_file = m.attr("__file__");

  // Static because layout_desc stores pointers to these arrays. The four params not in `fields`
  // come from the base record: 4 + 2 = 6.
  static const char* fields[] = {"normalized", "unit"};
  static const char* params[] = {"word", "offset", "length", "type_", "normalized", "unit"};
  static RecordTypeSpec layout_desc{"tavin.nlp.ner.measure_recognizer.quantity_finder.QuantityFinding", "返回数据格式",
                                    fields, 2, params, 6, 6, nullptr};
  state.finding_type = api->make_type(&layout_desc, api->finding_record);
  if (state.finding_type == nullptr) throw pybind::error_already_set();
  // The temporary gives up make_type's reference once the module holds its own, so the state needs
  // the separate one taken next.
  m.attr("QuantityFinding") = pybind::reinterpret_steal<pybind::object>(reinterpret_cast<PyObject*>(state.finding_type));
  Py_INCREF(state.finding_type);  // kept for the life of the process

  pybind::object cls = make_finder_class(m);
  pybind::object chinese = engine.attr("Culture").attr("Chinese");
  // Set on the class once at import, so instances reach the same two recognizers by attribute
  // lookup.
  cls.attr("num_recognizer") = engine.attr("NumberRecognizer")(chinese);
  cls.attr("num_quantity_finder") = engine.attr("NumberWithUnitRecognizer")(chinese);
  // This model and the datetime one come from recognizers made just for these calls, so replacing
  // cls.num_quantity_finder later does not affect them.
  state.temperature =
      engine_model(engine.attr("NumberWithUnitRecognizer")(chinese).attr("get_temperature_model")().ptr());
  state.datetime = engine_model(engine.attr("DateTimeRecognizer")(chinese).attr("get_datetime_model")().ptr());
  add_methods(cls);
  // Both tables are set up after add_methods, on the finished class. This one covers just the
  // methods the pipeline runs; batch_overrides covers every method, so recognize_many also notices
  // a replaced recognize.
  state.overrides.init(cls, kPipelineMethods);
  state.batch_overrides.init_every(cls);
}
