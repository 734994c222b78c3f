// The quantity finder: pattern dimensions compiled once from a word list, the
// library-backed dimensions, and the recognition pipeline in its fixed order.
//
//   const auto& zh = tavin::zh::Engine::chinese();         // or any zh::Model
//   tavin::quantity::Finder finder(word_list);
//   Findings r = finder.recognize(U"全长约3.5公里", {&zh.model("currency")}, {&zh.model("age")});
//   // {"约3.5公里" at 2, length 6, "length", unit "公里"}
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <string>
#include <string_view>
#include <vector>

#include "core/quantity/dimension.h"
#include "core/quantity/finding.h"
#include "core/quantity/library_dimension.h"
#include "core/quantity/stages.h"
#include "core/quantity/word_list.h"
#include "core/regex/regex.h"
#include "core/zh/model.h"
#include "core/zh/number/number_extractor.h"

namespace tavin::quantity {

// What a library-backed dimension contributes to one sentence: a model the
// pipeline runs itself, or findings made beforehand (by a caller's model).
struct LibraryInput {
  const zh::Model* model = nullptr;
  const Findings* found = nullptr;
};

// What one pass over a text tells the finder: whether any number can start
// in it, which dimensions can match and which link words can occur.
struct TextProfile {
  bool any_number = false;
  // No pattern match starts before it: with the prefilter on, the first
  // character that can start a number (so the searches skip the text before it).
  std::size_t first_number = 0;
  // bit i: dimension i (kPatternDimensions order, then "num") may match: one
  // of its units' first characters occurs after the first number start
  std::uint32_t dimensions = 0;
  std::uint64_t link_words = 0;  // bit k: link word k
};

class Finder {
 public:
  // Compiles every dimension. Throws regex::PatternError naming the
  // dimension (or "link_words") and the word the engine cannot use.
  explicit Finder(const WordList& words);

  // Runs one pattern dimension ("length", ..., or "num" for all numbers).
  Findings find(std::string_view dimension, const regex::Subject& sent) const;

  // Returns `pattern` compiled, from this finder's cache of the expressions
  // callers scan with (their patterns, and the expressions of their unit
  // lists). Throws regex::PatternError.
  std::shared_ptr<const regex::Regex> expression(const std::u32string& pattern) const;
  // Scans `sent` with `pattern` as a dimension does, each finding tagged
  // `tag`. Throws EmptyMatchError when a match is empty.
  Findings match(const regex::Regex& pattern, const regex::Subject& sent, const Value& tag) const;

  LinkWordIndex link_words_in(const regex::Subject& sent, const TextProfile* profile = nullptr) const;
  TextProfile profile(std::u32string_view text) const;
  std::u32string extract_unit(std::u32string_view word) const { return units_.extract(word); }
  const LibraryConverter& library() const { return library_; }
  const UnitExtractor& unit_extractor() const { return units_; }
  const Qualifiers& qualifiers() const { return qualifiers_; }

  // The dimensions of the pipeline, in the order `metrometers` lists them.
  static constexpr auto kPipelineDimensions = tags_of(kPipelineOrder);

  // Returns the eleven dimension lists of the pipeline in kPipelineDimensions order.
  std::vector<Findings> metrometers(const regex::Subject& sent, const LibraryInput& currency,
                                    const LibraryInput& age, const TextProfile* profile = nullptr) const;

  // The pipeline: link words, dimensions, de-duplication, link merging,
  // adjacent merging, filtering, qualifiers.
  Findings recognize(std::u32string_view sent, const LibraryInput& currency, const LibraryInput& age) const;

 private:
  // What times the pipeline's steps for the benchmark, or nothing: defined
  // in finder.cc and reached through StepTimer (core/quantity/internal/step_times.h,
  // not installed), so that no measuring aid is part of this interface.
  class Clock;
  friend struct StepTimer;
  std::vector<Findings> metrometers(const regex::Subject& sent, const LibraryInput& currency,
                                    const LibraryInput& age, const TextProfile* profile, Clock& clock) const;
  Findings recognize(std::u32string_view sent, const LibraryInput& currency, const LibraryInput& age,
                     Clock& clock) const;
  const PatternDimension& dimension(std::string_view name) const;
  // `sentence`: the text folded and scanned for numbers once, so that the
  // money and age models share one number scan.
  Findings library_findings(const LibraryInput& in, const zh::Sentence& sentence, const Value& tag) const;

  Words link_words_;
  std::vector<regex::Regex> link_regexes_;
  UnitExtractor units_;
  Qualifiers qualifiers_;
  std::vector<PatternDimension> dimensions_;  // kPatternDimensions order, then "num"
  LibraryConverter library_;
  bool prefilter_ = true;  // no unit holds "|", so every match starts with a number
  // A dimension whose units are all plain text matches only where the text
  // holds the first character of one of them, and a plain-text link word
  // occurs only where its first character does. For each such character:
  struct CharUse {
    std::uint32_t dimensions = 0;  // the dimensions it may start a unit of
    std::uint64_t link_words = 0;  // the link words it starts
    bool numeral = false;          // a Chinese numeral, which can start a number
  };
  std::unordered_map<char32_t, CharUse> char_use_;
  std::vector<std::uint64_t> bmp_used_;     // bit c: char_use_ has an entry for BMP character c
  std::uint32_t unfiltered_dimensions_ = 0;  // run whatever the text holds
  std::uint64_t unfiltered_links_ = 0;
  // Callers' expressions: compiled once per finder and text, kept while
  // there are few of them (a caller that makes up new patterns every call
  // empties the cache now and then rather than growing it).
  struct ExpressionCache {
    std::mutex mutex;
    std::unordered_map<std::u32string, std::shared_ptr<const regex::Regex>> compiled;
  };
  std::unique_ptr<ExpressionCache> expressions_ = std::make_unique<ExpressionCache>();
};

}  // namespace tavin::quantity
