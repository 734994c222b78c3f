#include "core/zh/number/number_models.h"

#include "core/zh/number/internal/blocked_words.h"
#include "core/zh/number/internal/lexicon.h"
#include "core/zh/number/number_extractor.h"
#include "core/zh/number/ordinal_extractor.h"
#include "core/zh/number/percent_extractor.h"

namespace tavin::zh {

namespace {

Result make_result(std::u32string_view text, const NumberSpan& s, const char* type_name) {
  Result r;
  r.text = number::fold_text(text.substr(s.start, s.end - s.start));
  r.start = s.start;
  r.end = s.end - 1;
  r.type_name = type_name;
  return r;
}

class NumberModel final : public Model {
 public:
  using Model::parse;
  std::vector<Result> parse(std::u32string_view text, const ParseContext&) const override {
    std::vector<Result> out;
    for (const NumberSpan& s : find_numbers(text)) {
      out.push_back(make_result(text, s, "number"));
      out.back().resolution.entries = {{"value", s.value}};
    }
    return out;
  }
};

class OrdinalModel final : public Model {
 public:
  using Model::parse;
  std::vector<Result> parse(std::u32string_view text, const ParseContext&) const override {
    std::vector<Result> out;
    for (const NumberSpan& s : find_ordinals(text)) {
      out.push_back(make_result(text, s, "ordinal"));
      out.back().resolution.entries = {{"value", s.value}, {"offset", s.value}, {"relativeTo", "start"}};
    }
    return out;
  }
};

class PercentModel final : public Model {
 public:
  using Model::parse;
  std::vector<Result> parse(std::u32string_view text, const ParseContext&) const override {
    std::vector<Result> out;
    for (const NumberSpan& s : find_percentages(text)) {
      out.push_back(make_result(text, s, "percentage"));
      out.back().resolution.entries = {{"value", s.value}};
    }
    return out;
  }
};

// The lexicon is built with the first model, so that parse calls only read it.
void load_lexicon() {
  number::Lexicon::get();
  number::BlockedWords::get();
}

}  // namespace

std::unique_ptr<Model> make_number_model() {
  load_lexicon();
  return std::make_unique<NumberModel>();
}
std::unique_ptr<Model> make_ordinal_model() {
  load_lexicon();
  return std::make_unique<OrdinalModel>();
}
std::unique_ptr<Model> make_percent_model() {
  load_lexicon();
  return std::make_unique<PercentModel>();
}

}  // namespace tavin::zh
