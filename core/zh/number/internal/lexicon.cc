/*
 * Parses the embedded JSON into a table indexed by code point, which gives each character its kind
 * and value, and into word lists, character sets and single characters for matching context. All
 * of this happens in the constructor, on the first call of get(); afterwards the accessors only
 * read. A missing key, a wrong type or a character entry that is not exactly one code point throws
 * there, so no partly filled lexicon is ever handed out.
 */
#include "core/zh/number/internal/lexicon.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "core/text/utf.h"
#include "tavin/embedded/zh_numerals.h"

namespace tavin::zh::number {

namespace {

std::u32string u32(const nlohmann::json& j) { return text::from_utf8(j.get<std::string>()); }

// Counts code points, not bytes: 万 is three bytes in UTF-8 but passes as one. An empty string
// throws too.
char32_t one_char(const nlohmann::json& j) {
  std::u32string s = u32(j);
  if (s.size() != 1) throw std::runtime_error("numerals.json: expected one character, got " + j.dump());
  return s[0];
}

std::vector<std::u32string> words(const nlohmann::json& j) {
  std::vector<std::u32string> out;
  for (const auto& w : j) out.push_back(u32(w));
  return out;
}

std::u32string char_set(const nlohmann::json& j) {
  std::u32string out;
  for (const auto& w : j) out.push_back(one_char(w));
  return out;
}

}  // namespace

const Lexicon& Lexicon::get() {
  // If the constructor throws, the static stays uninitialized and the next call tries again.
  static const Lexicon* lexicon = new Lexicon();  // kept for the process (see Engine::chinese)
  return *lexicon;
}

Lexicon::Lexicon() : table_(0x10000) {
  const auto j = nlohmann::json::parse(embedded::zh_numerals);
  // Writes kind and value but leaves the flags alone, so a character listed under two keys keeps
  // the later kind. at() throws for a character above U+FFFF, which has no slot.
  auto set = [&](const nlohmann::json& key, CharKind kind, double value) {
    CharInfo& info = table_.at(one_char(key));
    info.kind = kind;
    info.value = value;
  };
  for (const auto& [k, v] : j.at("digits").items()) set(k, CharKind::kDigit, v.get<double>());
  for (const auto& c : j.at("liang")) {
    set(c, CharKind::kDigit, 2);
    // The plain index is in range because set() has just passed the same character through at().
    table_[one_char(c)].liang = true;
  }
  for (const auto& [k, v] : j.at("small_scales").items()) set(k, CharKind::kSmallScale, v.get<double>());
  for (const auto& [k, v] : j.at("big_scales").items()) set(k, CharKind::kBigScale, v.get<double>());
  for (const auto& [k, v] : j.at("tens").items()) set(k, CharKind::kTens, v.get<double>());
  for (const auto& c : j.at("approximations")) set(c, CharKind::kApprox, 0);
  for (const auto& c : j.at("decimal_points")) set(c, CharKind::kPoint, 0);
  for (const auto& c : j.at("negative_signs")) set(c, CharKind::kNegative, 0);
  // SectionReader::dozen goes by the kind and multiplies by its own 12, not by this value.
  for (const auto& c : j.at("dozen")) set(c, CharKind::kDozen, 12);
  // Adds only a flag: a character listed here and under no other key stays kNone.
  for (const auto& c : j.at("weak_digits")) table_.at(one_char(c)).weak = true;

  not_numbers_ = words(j.at("not_numbers"));
  numbers_despite_ = words(j.at("numbers_despite"));
  not_after_lone_digit_ = words(j.at("not_after_lone_digit"));
  percent_points_ = words(j.at("percent_points"));
  discount_half_ = words(j.at("discount_half"));
  half_before_ = words(j.at("half_before"));
  unit_after_scale_ = words(j.at("unit_after_scale"));
  one_half_ = words(j.at("one_half"));
  half_after_ge_ = words(j.at("half_after_ge"));
  after_short_fraction_ = words(j.at("after_short_fraction"));
  weighed_in_liang_ = words(j.at("weighed_in_liang"));
  scale_alone_before_ = words(j.at("scale_alone_before"));
  whole_percent_ = words(j.at("whole_percent"));
  codes_before_digits_ = words(j.at("codes_before_digits"));
  ge_ = char_set(j.at("ge"));
  vague_before_scale_ = char_set(j.at("vague_before_scale"));
  several_ = char_set(j.at("several"));
  not_after_cheng_ = char_set(j.at("not_after_cheng"));
  not_after_zhe_ = char_set(j.at("not_after_zhe"));
  fraction_and_ = char_set(j.at("fraction_marks").at("and"));
  fraction_over_ = one_char(j.at("fraction_marks").at("over"));
  fraction_of_ = one_char(j.at("fraction_marks").at("of"));
  // Only the first entry of the array is used; an empty array throws.
  half_ = one_char(j.at("half").at(0));
  tenth_percent_ = one_char(j.at("tenth_percent").at(0));
  discount_ = one_char(j.at("discount").at(0));
  discount_half_verb_ = one_char(j.at("discount_half_verb"));
  ordinal_prefix_ = one_char(j.at("ordinal_prefix"));
  for (const auto& [k, v] : j.at("arabic_suffixes").items())
    arabic_suffixes_.emplace_back(one_char(k), v.get<double>());
}

// Compares exactly, so each letter case needs its own entry. Check for 0 before multiplying.
double Lexicon::arabic_suffix(char32_t c) const {
  for (const auto& [letter, factor] : arabic_suffixes_)
    if (letter == c) return factor;
  return 0;
}

}  // namespace tavin::zh::number
