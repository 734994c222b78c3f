/*
 * Turns what a model found in a sentence into pipeline findings. from_results reads each model
 * result into a LibraryResult, and convert leaves out those to be skipped and gives the rest their
 * tag; parse does the same after running the model itself. The unit does not come from the model:
 * unit_of reads it from the matched text.
 */
#include "core/quantity/library_dimension.h"

#include "core/text/utf.h"

namespace tavin::quantity {

LibraryResult from_model_result(const zh::Result& r) {
  Value normalized = resolved_value(Value::text(r.text), !r.resolution.empty(), [&r]() -> std::optional<Value> {
    const std::string* v = r.resolution.find("value");
    // A missing "value" is reported as nullopt, apart from one that is present but empty.
    if (v == nullptr) return std::nullopt;
    return Value::text(text::from_utf8(*v));
  });
  return {r.text, static_cast<std::int64_t>(r.start), std::move(normalized)};
}

LibraryConverter::LibraryConverter() = default;

std::u32string LibraryConverter::unit_of(std::u32string_view text) const {
  // \d+([\u4e00-\u9fa5]+), searched: a match starting inside a digit run
  // reaches the same end as one starting at its first digit, so the first
  // run followed by an ideograph holds the match, its group the ideograph
  // run behind it.
  auto ideograph = [](char32_t c) { return c >= 0x4E00 && c <= 0x9FA5; };
  std::size_t i = 0;
  while (i < text.size()) {
    if (!text::is_decimal_digit(text[i])) {
      ++i;
      continue;
    }
    while (i < text.size() && text::is_decimal_digit(text[i])) ++i;
    // In "约3.5公里" the run "3" is followed by ".", so the scan goes on; behind "5" stands "公里",
    // which is returned.
    if (i < text.size() && ideograph(text[i])) {
      std::size_t end = i;
      while (end < text.size() && ideograph(text[end])) ++end;
      return std::u32string(text.substr(i, end - i));
    }
  }
  return {};
}

Findings LibraryConverter::convert(const std::vector<LibraryResult>& results, const Value& tag) const {
  Findings out;
  out.reserve(results.size());
  for (const LibraryResult& r : results) {
    if (skips(r.text, tag)) continue;
    Finding f;
    f.word = r.text;
    f.offset = r.start;
    // Counted in code points, one per element of the u32string.
    f.length = static_cast<std::int64_t>(r.text.size());
    f.type = tag;
    f.normalized = r.normalized;
    f.unit = Value::text(unit_of(r.text));
    out.push_back(std::move(f));
  }
  return out;
}

Findings LibraryConverter::parse(const zh::Model& model, std::u32string_view sent, const Value& tag) const {
  return from_results(model.parse(sent), tag);
}

Findings LibraryConverter::from_results(const std::vector<zh::Result>& results, const Value& tag) const {
  std::vector<LibraryResult> read;
  read.reserve(results.size());
  for (const zh::Result& r : results) read.push_back(from_model_result(r));
  return convert(read, tag);
}

}  // namespace tavin::quantity
