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

// A model over one extractor of a sentence: the number, ordinal and percent
// models. The extractor and the resolution are template arguments, so that
// the calls are direct.
template <std::vector<NumberSpan> (*Find)(const Sentence&), Value::Map (*Resolve)(const NumberSpan&)>
class SpanModel final : public Model {
 public:
  explicit SpanModel(const char* type_name) : type_name_(type_name) {}

  std::vector<Result> parse(std::u32string_view text, const ParseContext& context) const override {
    return parse_sentence(Sentence(text), context);
  }
  std::vector<Result> parse_sentence(const Sentence& sentence, const ParseContext&) const override {
    std::vector<Result> out;
    for (const NumberSpan& s : Find(sentence)) {
      out.push_back(make_result(sentence, s, type_name_));
      out.back().resolution.entries = Resolve(s);
    }
    return out;
  }

 private:
  const char* type_name_;
};

// The lexicon is built with the first model, so that parse calls only read it.
void load_lexicon() {
  number::Lexicon::get();
  number::BlockedWords::get();
}

}  // namespace

std::unique_ptr<Model> make_number_model() {
  load_lexicon();
  return std::make_unique<SpanModel<find_numbers, value_only>>("number");
}
std::unique_ptr<Model> make_ordinal_model() {
  load_lexicon();
  return std::make_unique<SpanModel<find_ordinals, ordinal_value>>("ordinal");
}
std::unique_ptr<Model> make_percent_model() {
  load_lexicon();
  return std::make_unique<SpanModel<find_percentages, value_only>>("percentage");
}

}  // namespace tavin::zh
