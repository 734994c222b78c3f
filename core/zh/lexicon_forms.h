// Reading the word lists of the lexicon files (data/zh/*.json) that hold
// characters rather than words.
//
//   tavin::zh::chars_of(nlohmann::json::parse(R"(["万", "亿"])"));   // U"万亿"
//   tavin::zh::chars_of(nlohmann::json::parse(R"("十百千")"));       // U"十百千"
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace tavin::zh {

// Returns the characters of `forms`, a string or an array of strings, in order.
std::u32string chars_of(const nlohmann::json& forms);

}  // namespace tavin::zh
