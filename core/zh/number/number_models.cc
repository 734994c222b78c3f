#include "core/zh/number/number_models.h"

#include "core/zh/number/internal/blocked_words.h"
#include "core/zh/number/internal/lexicon.h"
#include "core/zh/number/number_extractor.h"
#include "core/zh/number/ordinal_extractor.h"
#include "core/zh/number/percent_extractor.h"

namespace tavin::zh {

namespace {

// The result's text is the grammar form of the matched characters (２５０
// reads 250), as the recognizers report it.
Result make_result(const Sentence& sentence, const NumberSpan& s, const char* type_name) {
  Result r;
  r.text = std::u32string(sentence.text().grammar().substr(s.start, s.end - s.start));
  r.start = s.start;
  r.end = s.end - 1;
  r.type_name = type_name;
  return r;
}

Value::Map value_only(const NumberSpan& s) { return {{"value", s.value}}; }

Value::Map ordinal_value(const NumberSpan& s) {
  return {{"value", s.value}, {"offset", s.value}, {"relativeTo", "start"}};
}

// A model over one extractor of a sentence: the number, ordinal and percent models.
class SpanModel final : public Model {
 public:
  using Find = std::vector<NumberSpan> (*)(const Sentence&);
  using Resolve = Value::Map (*)(const NumberSpan&);
  SpanModel(Find find, const char* type_name, Resolve resolve)
      : find_(find), type_name_(type_name), resolve_(resolve) {}

  std::vector<Result> parse(std::u32string_view text, const ParseContext& context) const override {
    return parse_sentence(Sentence(text), context);
  }
  std::vector<Result> parse_sentence(const Sentence& sentence, const ParseContext&) const override {
    std::vector<Result> out;
    for (const NumberSpan& s : find_(sentence)) {
      out.push_back(make_result(sentence, s, type_name_));
      out.back().resolution.entries = resolve_(s);
    }
    return out;
  }

 private:
  Find find_;
  const char* type_name_;
  Resolve resolve_;
};

// The lexicon is built with the first model, so that parse calls only read it.
void load_lexicon() {
  number::Lexicon::get();
  number::BlockedWords::get();
}

}  // namespace

std::unique_ptr<Model> make_number_model() {
  load_lexicon();
  return std::make_unique<SpanModel>(SpanModel::Find{find_numbers}, "number", value_only);
}
std::unique_ptr<Model> make_ordinal_model() {
  load_lexicon();
  return std::make_unique<SpanModel>(SpanModel::Find{find_ordinals}, "ordinal", ordinal_value);
}
std::unique_ptr<Model> make_percent_model() {
  load_lexicon();
  return std::make_unique<SpanModel>(SpanModel::Find{find_percentages}, "percentage", value_only);
}

}  // namespace tavin::zh
