/*
 * Reads the JSON word list into UTF-32 word lists and gives access to the unit words by dimension
 * name. Parsing goes from member to words to the fields of WordList, and a missing member or wrong
 * type throws, so no partly filled list is returned.
 */
#include "core/quantity/word_list.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "core/text/utf.h"

namespace tavin::quantity {
namespace {

// The position in kPatternDimensions is also the index into pat, so both must keep the same order.
std::size_t dimension_index(std::string_view name) {
  for (std::size_t i = 0; i < kPatternDimensions.size(); ++i)
    if (kPatternDimensions[i] == name) return i;
  throw std::out_of_range("no pattern dimension named " + std::string(name));
}

// The result refers into `j` and is valid only as long as that document lives.
const nlohmann::json& member(const nlohmann::json& j, const std::string& key) {
  if (!j.is_object()) throw std::runtime_error("not an object where \"" + key + "\" was expected");
  auto it = j.find(key);
  if (it == j.end()) throw std::runtime_error("missing member \"" + key + "\"");
  return *it;
}

// An empty array gives an empty list; a single non-string element rejects the whole array.
Words words(const nlohmann::json& j, const std::string& key) {
  const nlohmann::json& a = member(j, key);
  if (!a.is_array()) throw std::runtime_error("\"" + key + "\" must be an array");
  Words out;
  for (const auto& e : a) {
    if (!e.is_string()) throw std::runtime_error("\"" + key + "\" holds a non-string");
    out.push_back(text::from_utf8(e.get<std::string>()));
  }
  return out;
}

}  // namespace

const Words& WordList::units(std::string_view name) const { return pat[dimension_index(name)]; }
Words& WordList::units(std::string_view name) { return pat[dimension_index(name)]; }

WordList parse_word_list(std::string_view json_text) {
  const nlohmann::json doc = nlohmann::json::parse(json_text);
  WordList w;
  w.link_words = words(doc, "link_words");
  const nlohmann::json& modify = member(doc, "modify");
  w.time_prefix_words = words(modify, "time_prefix");
  w.prefix_words = words(modify, "prefix");
  w.suffix_words = words(modify, "suffix");
  const nlohmann::json& pat = member(doc, "pat");
  for (std::size_t i = 0; i < kPatternDimensions.size(); ++i)
    w.pat[i] = words(pat, std::string(kPatternDimensions[i]));
  // Called only for its check: the value is dropped, but a document without this member is
  // refused.
  member(member(doc, "others"), "default_micrometers");
  return w;
}

}  // namespace tavin::quantity
