#include "core/quantity/finder.h"

#include "core/text/utf.h"

namespace tavin::quantity {
namespace {

std::vector<regex::Regex> compile_link_words(const Words& words) {
  std::vector<regex::Regex> out;
  out.reserve(words.size());
  for (const std::u32string& w : words) {
    try {
      out.emplace_back(w);
    } catch (const regex::PatternError& e) {
      throw regex::PatternError("link_words: \"" + text::to_utf8(w) + "\" is not a valid expression: " +
                                e.what());
    }
  }
  return out;
}

class Clock {
 public:
  explicit Clock(StepTimes* t) : t_(t), last_(t ? std::chrono::steady_clock::now() : Time{}) {}
  void lap(Step s) {
    if (!t_) return;
    Time now = std::chrono::steady_clock::now();
    t_->spent[static_cast<std::size_t>(s)] += now - last_;
    last_ = now;
  }

 private:
  using Time = std::chrono::steady_clock::time_point;
  StepTimes* t_;
  Time last_;
};

}  // namespace

Finder::Finder(const WordList& words)
    : link_words_(words.link_words),
      link_regexes_(compile_link_words(words.link_words)),
      units_(words.link_words),
      qualifiers_{words.time_prefix_words, words.prefix_words, words.suffix_words} {
  dimensions_.reserve(kPatternDimensions.size() + 1);
  for (std::size_t i = 0; i < kPatternDimensions.size(); ++i) {
    const std::string_view name = kPatternDimensions[i];
    dimensions_.emplace_back(std::u32string(name.begin(), name.end()), words.pat[i]);
    for (const std::u32string& u : words.pat[i])
      if (u.find(U'|') != std::u32string::npos) prefilter_ = false;
  }
  dimensions_.emplace_back(U"num", Words{U""});
}

const PatternDimension& Finder::dimension(std::string_view name) const {
  if (name == "num") return dimensions_.back();
  for (std::size_t i = 0; i < kPatternDimensions.size(); ++i)
    if (kPatternDimensions[i] == name) return dimensions_[i];
  throw std::out_of_range("no pattern dimension named " + std::string(name));
}

Findings Finder::find(std::string_view name, const regex::Subject& sent) const {
  return dimension(name).find(sent, units_);
}

Findings Finder::find_with_units(const Words& units, const Value& tag, const regex::Subject& sent) const {
  regex::Regex r(build_matching_expression(units));
  return match_pattern(r, sent, tag, units_);
}

LinkWordIndex Finder::link_words_in(const regex::Subject& sent) const {
  return extract_link_word_index2text(sent, link_words_, link_regexes_);
}

Findings Finder::library_findings(const LibraryInput& in, std::u32string_view sent, const Value& tag) const {
  if (in.found) return *in.found;
  if (in.model) return library_.parse(*in.model, sent, tag);
  return {};
}

std::vector<Findings> Finder::metrometers(const regex::Subject& sent, const LibraryInput& currency,
                                          const LibraryInput& age, StepTimes* times) const {
  static const Value kCurrency = Value::text(U"currency");
  static const Value kAge = Value::text(U"age");
  Clock clock(times);
  bool any_number = !prefilter_;
  for (char32_t c : sent.text())
    if (!any_number && can_start_number(c)) any_number = true;
  auto pattern = [&](std::string_view name) { return any_number ? find(name, sent) : Findings{}; };
  std::vector<Findings> out;
  out.reserve(11);
  out.push_back(pattern("length"));
  clock.lap(Step::kPatterns);
  out.push_back(library_findings(currency, sent.text(), kCurrency));
  out.push_back(library_findings(age, sent.text(), kAge));
  clock.lap(Step::kLibrary);
  for (std::string_view name : {"speed", "power", "weight", "person", "area", "num", "volume", "degree"})
    out.push_back(pattern(name));
  clock.lap(Step::kPatterns);
  return out;
}

Findings Finder::recognize(std::u32string_view text, const LibraryInput& currency, const LibraryInput& age,
                           StepTimes* times) const {
  Clock clock(times);
  regex::Subject sent(text);
  LinkWordIndex links = link_words_in(sent);
  clock.lap(Step::kLinkWords);
  std::vector<Findings> lists = metrometers(sent, currency, age, times);
  clock = Clock(times);
  Findings all;
  std::size_t total = 0;
  for (const Findings& l : lists) total += l.size();
  all.reserve(total);
  for (Findings& l : lists)
    for (Finding& f : l) all.push_back(std::move(f));
  Findings r = delete_duplication(std::move(all));
  clock.lap(Step::kDeduplicate);
  r = merged_link_work_unit(std::move(r), links);
  clock.lap(Step::kLinkMerge);
  r = merged_around_word(std::move(r));
  clock.lap(Step::kAdjacent);
  r = filter_result(std::move(r));
  clock.lap(Step::kFilter);
  add_qualifier(r, text, qualifiers_);
  clock.lap(Step::kQualify);
  return r;
}

}  // namespace tavin::quantity
