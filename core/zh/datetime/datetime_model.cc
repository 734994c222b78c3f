#include "core/zh/datetime/datetime_model.h"

#include "core/zh/datetime/calendar/calendar.h"
#include "core/zh/datetime/internal/grammar.h"
#include "core/zh/number/number_extractor.h"

namespace tavin::zh {

namespace {

using datetime::Found;

// The date-time model: rejects a sentence with no character a date or time
// hinges on before it folds it or reads any number, then runs the grammar
// over the sentence's fold and number scan (shared with the other models
// that read the same sentence) against the reference of the context.
class DateTimeModel final : public Model {
 public:
  using Model::parse;
  std::vector<Result> parse(std::u32string_view text, const ParseContext& context) const override {
    return parse_sentence(Sentence(text), context);
  }

  std::vector<Result> parse_sentence(const Sentence& sentence, const ParseContext& context) const override {
    const std::u32string_view text = sentence.raw();
    const datetime::Words& words = datetime::Words::get();
    bool anchored = false;
    // (2019 07 05: digits parted by spaces are a date with no other anchor)
    const auto spaced_digits = [&](std::size_t i) {
      return text[i] == U' ' && i > 0 && i + 1 < text.size() && text[i - 1] >= U'0' && text[i - 1] <= U'9' &&
             text[i + 1] >= U'0' && text[i + 1] <= U'9';
    };
    // (1930至2029: years joined by a word of range have no other anchor)
    const auto linked_digits = [&](std::size_t i) {
      if (!words.range_links.match(text, i)) return false;
      std::size_t j = i;
      while (j > 0 && text[j - 1] == U' ') --j;
      return j > 0 && text[j - 1] >= U'0' && text[j - 1] <= U'9';
    };
    for (std::size_t i = 0; i < text.size() && !anchored; ++i)
      anchored = words.may_anchor(text[i]) || spaced_digits(i) || linked_digits(i) ||
                 datetime::calendar::holiday_prefix(text.substr(i)) > 0;
    if (!anchored) return {};
    const std::u32string_view folded = sentence.text().grammar();
    const datetime::Integers ints(sentence);
    const datetime::Instant reference{reference_or_now(context).time_since_epoch()};
    const datetime::Grammar grammar(folded, ints, reference);
    std::vector<Found> found = grammar.run();
    std::vector<Result> out;
    out.reserve(found.size());
    for (Found& f : found) {
      Result r;
      r.text = folded.substr(f.start, f.end - f.start);
      r.start = f.start;
      r.end = f.end - 1;
      r.type_name = "datetimeV2." + f.type;
      r.datetime_type = datetime_type_named(f.type);
      r.resolution.set("values", std::move(f.values));
      out.push_back(std::move(r));
    }
    return out;
  }
};

}  // namespace

std::unique_ptr<Model> make_datetime_model() { return std::make_unique<DateTimeModel>(); }

}  // namespace tavin::zh
