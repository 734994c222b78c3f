/*
 * Compiles a word list into matching tables once, then runs the recognition pipeline over one text
 * at a time. The constructor also records which characters can begin a unit, a link word or a
 * number, and profile reads those tables to tell which searches a text can be spared. recognize
 * hands one profile to metrometers, which collects a list per dimension, and to link_words_in,
 * then joins the lists and sends them through the merging, filtering and qualifying stages. The
 * const methods share the tables without changing them; the expression cache is the exception and
 * has its own mutex.
 */
#include "core/quantity/finder.h"

#include <chrono>

#include "core/quantity/internal/step_times.h"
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

}  // namespace

// Adds the time since its last lap (or its start) to a step's, when it has
// times to add to.
class Finder::Clock {
 public:
  explicit Clock(StepTimes* t) : t_(t) { restart(); }
  void restart() {
    if (t_) last_ = std::chrono::steady_clock::now();
  }
  // Charges all the time since the previous lap or restart to `s`, so a lap has to come right
  // after the step it is meant for.
  void lap(Step s) {
    if (!t_) return;
    Time now = std::chrono::steady_clock::now();
    t_->spent[static_cast<std::size_t>(s)] += now - last_;
    last_ = now;
  }

 private:
  using Time = std::chrono::steady_clock::time_point;
  // Null when nothing is timed, and then the system clock is not read at all.
  StepTimes* t_;
  Time last_{};
};

// Nothing is reset here, so one StepTimes can gather the times of many sentences.
Findings StepTimer::recognize(const Finder& finder, std::u32string_view sent, const LibraryInput& currency,
                              const LibraryInput& age, StepTimes& times) {
  Finder::Clock clock(&times);
  return finder.recognize(sent, currency, age, clock);
}

Finder::Finder(const WordList& words)
    : link_words_(words.link_words),
      link_regexes_(compile_link_words(words.link_words)),
      units_(words.link_words),
      qualifiers_{words.time_prefix_words, words.prefix_words, words.suffix_words} {
  // No operation reads the units of a dimension a model serves (ages come
  // from the age model), so they are neither compiled nor checked.
  auto read_units = [&words](std::size_t i) -> const Words& {
    // Static because the lambda returns a reference, which must outlive the call.
    static const Words kNone;
    return kUnitListDimensions[i]->source == DimensionSource::kModel ? kNone : words.pat[i];
  };
  dimensions_.reserve(kPatternDimensions.size() + 1);
  for (std::size_t i = 0; i < kPatternDimensions.size(); ++i) {
    // Widens the name char by char, which gives the right text only for ASCII names.
    const std::string_view name = kPatternDimensions[i];
    dimensions_.emplace_back(std::u32string(name.begin(), name.end()), read_units(i));
    // A "|" may split a unit's expression so that one branch matches without a number in front, so
    // a single such unit turns the prefilter off for the whole finder.
    for (const std::u32string& u : read_units(i))
      if (u.find(U'|') != std::u32string::npos) prefilter_ = false;
  }
  // Has to stay last: dimension() takes "num" from the back, and metrometers gives it the index
  // just past the pattern dimensions.
  dimensions_.emplace_back(U"num", Words{U""});
  for (std::size_t i = 0; i < dimensions_.size(); ++i) {
    const Words& units = i < words.pat.size() ? read_units(i) : Words{U""};
    bool plain = !units.empty();
    for (const std::u32string& u : units) plain = plain && literal_first(u).has_value();
    if (!plain) {
      // An empty unit list ends up here too. The mask has 32 bits, so the dimensions, "num"
      // included, may not number more than that.
      unfiltered_dimensions_ |= 1u << i;
      continue;
    }
    for (const std::u32string& u : units) char_use_[*literal_first(u)].dimensions |= 1u << i;
  }
  // The mask has 64 bits, and a shift by 64 or more would be undefined, so link words past the
  // 64th get no bit.
  for (std::size_t k = 0; k < link_words_.size() && k < 64; ++k) {
    const std::u32string& w = link_words_[k];
    // only a plain word whose text is its match can be skipped by its first character
    if (w.empty() || !literal_first(w) || w.find(U'\\') != std::u32string::npos) {
      unfiltered_links_ |= std::uint64_t{1} << k;
      continue;
    }
    char_use_[w.front()].link_words |= std::uint64_t{1} << k;
  }
  for (char32_t c : std::u32string_view(U"一二两三四五六七八九零十百千万亿")) char_use_[c].numeral = true;
  // Built from the finished table: a character entered in char_use_ after this would be taken by
  // profile for one without an entry. For example "一" (U+4E00, 19968) sets bit 0 of word 312.
  bmp_used_.assign(0x10000 / 64, 0);
  for (const auto& [c, use] : char_use_)
    if (c < 0x10000) bmp_used_[c / 64] |= std::uint64_t{1} << (c % 64);
}

TextProfile Finder::profile(std::u32string_view text) const {
  TextProfile p;
  p.dimensions = unfiltered_dimensions_;
  p.link_words = unfiltered_links_;
  // With the prefilter off this is true from the start, so number_at never records a place and
  // first_number stays 0, which makes the searches begin at the start of the text.
  p.any_number = !prefilter_;
  auto number_at = [&p](std::size_t i) {
    if (p.any_number) return;
    p.any_number = true;
    p.first_number = i;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    // Spares most characters the hash lookup; those above the BMP have no bit and go to the map.
    if (c < 0x10000 && !(bmp_used_[c / 64] >> (c % 64) & 1u)) {
      // no entry: only a decimal digit matters (none among the CJK ideographs and their punctuation)
      if (!p.any_number && (c < 0x80 ? (c >= U'0' && c <= U'9') : !(c >= 0x2E80 && c <= 0xA4CF) && text::is_decimal_digit(c)))
        number_at(i);
      continue;
    }
    auto it = char_use_.find(c);
    if (it == char_use_.end()) {
      if (!p.any_number && text::is_decimal_digit(c)) number_at(i);
      continue;
    }
    // A match is a number, then a unit: a unit character before the first
    // character that can start a number rules no dimension in. (Without the
    // prefilter any_number holds from the start.)
    if (p.any_number) p.dimensions |= it->second.dimensions;
    // Noted wherever the character stands, since a link word needs no number before it.
    p.link_words |= it->second.link_words;
    // Comes after the masks, so a numeral that also starts a unit is not taken for a unit behind
    // itself. With "千米" as a unit, the text "3千米" has its number at 0 and "千" then adds the
    // dimension; in "千米" alone "千" only marks the number start.
    if (it->second.numeral || text::is_decimal_digit(c)) number_at(i);
  }
  return p;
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

std::shared_ptr<const regex::Regex> Finder::expression(const std::u32string& pattern) const {
  {
    std::lock_guard lock(expressions_->mutex);
    if (auto it = expressions_->compiled.find(pattern); it != expressions_->compiled.end()) return it->second;
  }
  // Compiled outside the lock: two threads may both compile a new pattern,
  // and the second keeps the first one's.
  auto compiled = std::make_shared<const regex::Regex>(pattern);
  std::lock_guard lock(expressions_->mutex);
  // Clearing takes nothing from callers still scanning, as each holds a shared_ptr of its own. The
  // test comes before the insertion, so the cache holds at most 64 expressions.
  if (expressions_->compiled.size() >= 64) expressions_->compiled.clear();
  return expressions_->compiled.emplace(pattern, std::move(compiled)).first->second;
}

Findings Finder::match(const regex::Regex& pattern, const regex::Subject& sent, const Value& tag) const {
  return match_pattern(pattern, sent, tag, units_);
}

LinkWordIndex Finder::link_words_in(const regex::Subject& sent, const TextProfile* profile) const {
  // Without a profile every bit is set, so no link word is ruled out beforehand.
  return extract_link_word_index2text(sent, link_words_, link_regexes_,
                                      profile ? profile->link_words : ~std::uint64_t{0});
}

Findings Finder::library_findings(const LibraryInput& in, const zh::Sentence& sentence, const Value& tag) const {
  // Findings made beforehand win over a model and keep the type they came with, as `tag` is not
  // applied to them. With neither given the dimension is simply empty.
  if (in.found) return *in.found;
  if (!in.model) return {};
  return library_.from_results(in.model->parse_sentence(sentence, {}), tag);
}

std::vector<Findings> Finder::metrometers(const regex::Subject& sent, const LibraryInput& currency,
                                          const LibraryInput& age, const TextProfile* given) const {
  Clock none(nullptr);
  return metrometers(sent, currency, age, given, none);
}

std::vector<Findings> Finder::metrometers(const regex::Subject& sent, const LibraryInput& currency,
                                          const LibraryInput& age, const TextProfile* given, Clock& clock) const {
  // kept for the process, as the tables are (a batch may run while the process exits)
  static const Value& kCurrency = *new Value(Value::text(U"currency"));
  static const Value& kAge = *new Value(Value::text(U"age"));
  // Keeps whatever ran before the dimensions, such as the profile recognize makes, out of the
  // first lap.
  clock.restart();
  const TextProfile p = given ? *given : profile(sent.text());
  auto pattern = [&](std::size_t i) {
    // A dimension that is ruled out still yields an empty list, which keeps the output in step
    // with kPipelineDimensions.
    return p.any_number && (p.dimensions >> i & 1u) ? dimensions_[i].find(sent, units_, p.first_number) : Findings{};
  };
  // the index in dimensions_ of each of kPipelineDimensions ("num" last)
  static constexpr auto kIndex = [] {
    std::array<std::size_t, kPipelineDimensions.size()> at{};
    for (std::size_t k = 0; k < at.size(); ++k) {
      // A name found among no pattern dimensions keeps this index, which is that of "num". The
      // entries for currency and age are not read by the loop below.
      at[k] = kPatternDimensions.size();
      for (std::size_t i = 0; i < kPatternDimensions.size(); ++i)
        if (kPatternDimensions[i] == kPipelineDimensions[k]) at[k] = i;
    }
    return at;
  }();
  std::vector<Findings> out;
  out.reserve(kPipelineDimensions.size());
  const zh::Sentence sentence(sent.text());
  for (std::size_t k = 0; k < kPipelineDimensions.size(); ++k) {
    const std::string_view name = kPipelineDimensions[k];
    if (name == "currency") {
      out.push_back(library_findings(currency, sentence, kCurrency));
    } else if (name == "age") {
      out.push_back(library_findings(age, sentence, kAge));
    } else {
      out.push_back(pattern(kIndex[k]));
    }
    // Taken per dimension, so that model and pattern times add up separately wherever each stands
    // in the order. The first lap also includes making the sentence.
    clock.lap(kPipelineOrder[k]->source == DimensionSource::kModel ? Step::kLibrary : Step::kPatterns);
  }
  return out;
}

Findings Finder::recognize(std::u32string_view text, const LibraryInput& currency, const LibraryInput& age) const {
  Clock none(nullptr);
  return recognize(text, currency, age, none);
}

Findings Finder::recognize(std::u32string_view text, const LibraryInput& currency, const LibraryInput& age,
                           Clock& clock) const {
  regex::Subject sent(text);
  const TextProfile p = profile(text);
  std::vector<Findings> lists = metrometers(sent, currency, age, &p, clock);
  std::size_t total = 0;
  for (const Findings& l : lists) total += l.size();
  // Most sentences hold no quantity: every stage maps no findings to none,
  // and link words only join findings.
  if (total == 0) return {};
  LinkWordIndex links = link_words_in(sent, &p);
  clock.lap(Step::kLinkWords);
  Findings all;
  all.reserve(total);
  // The findings now stand by dimension in pipeline order, not by their place in the text, and
  // delete_duplication receives them so.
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
  // Changes r in place, and runs last so that only findings the filter has returned are qualified.
  add_qualifier(r, text, qualifiers_);
  clock.lap(Step::kQualify);
  return r;
}

}  // namespace tavin::quantity
