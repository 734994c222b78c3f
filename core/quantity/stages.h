// The merging and filtering stages of the quantity pipeline, each a function
// over a list of findings, in the order the pipeline runs them:
//
//   auto links = extract_link_word_index2text(sent, link_regexes);
//   Findings r = delete_duplication(std::move(all));
//   r = merged_link_work_unit(r, links);
//   r = merged_around_word(r);
//   r = filter_result(r);
//   add_qualifier(r, sent.text(), qualifiers);
//
// A finding that passes a stage unchanged keeps its `source`; a finding a
// stage creates has source -1.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/quantity/finding.h"
#include "core/quantity/word_list.h"
#include "core/regex/regex.h"

namespace tavin::quantity {

// Where link words occur: (index, link word) in the order each index was
// first entered; a later link word matching at the same index replaces the
// value and keeps the place.
using LinkWordIndex = std::vector<std::pair<std::int64_t, Value>>;

// Returns every start index of every link word (each read as an expression).
// Link words k < 64 whose bit in `may_occur` is clear are known not to occur
// and are not searched.
LinkWordIndex extract_link_word_index2text(const regex::Subject& sent, const Words& link_words,
                                           const std::vector<regex::Regex>& link_regexes,
                                           std::uint64_t may_occur = ~std::uint64_t{0});

// Joins a finding ending at a link word with one starting one code point
// after it: word = head + link + tail, length = head + 1 + tail, type, unit
// and normalized from the tail (unit and normalized from the head when the
// tail's are false). A bare-number tail does not pass its "num" on: 5米到6
// stays a length instead of becoming a number the filter would drop.
// Throws ValueTypeError when a joined word's link word is not text.
// `truth_of` answers the truth test for values that are neither text nor
// none (asked only where the rule needs it); without it their `truthy` is read.
using TruthTest = std::function<bool(const Value&)>;
Findings merged_link_work_unit(Findings results, const LinkWordIndex& links, const TruthTest& truth_of = {});

// Keeps one finding per start index: a later finding replaces the kept one
// when the kept word occurs in its word. Output in ascending offset.
Findings delete_duplication(Findings results);

// Joins a "num" finding with the finding that starts where it ends; of
// findings ending at one index keeps the longest (the first on a tie).
Findings merged_around_word(Findings results);

// Drops the findings tagged "num".
Findings filter_result(Findings results);

struct Qualifiers {
  Words time_prefix;
  Words prefix;
  Words suffix;
};

// A value the stages must treat as text is not text; `index` is the finding.
class ValueTypeError : public std::runtime_error {
 public:
  ValueTypeError(std::size_t index, const std::string& what) : std::runtime_error(what), index(index) {}
  std::size_t index;
};

// Widens each finding over the qualifier words next to it in `sent`, in
// place: time prefixes (a length becomes a speed, unit "公里/时速"), then
// suffixes, then prefixes (also with 了 between prefix and finding). A
// qualifier attaches wherever it sits next to the finding, so both findings
// of 约5米，约5米 get their 约. Throws ValueTypeError, after the changes made
// so far, when a time prefix meets a unit that is not text.
void add_qualifier(Findings& results, std::u32string_view sent, const Qualifiers& q);

// Returns whether add_qualifier looks into the sentence for `f`: with any
// suffix or prefix, or with a time prefix when `f` is a length. A caller
// that has no sentence to give fails exactly there.
bool qualifier_reads_sentence(const Finding& f, const Qualifiers& q);

}  // namespace tavin::quantity
