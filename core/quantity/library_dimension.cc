#include "core/quantity/library_dimension.h"

#include "core/text/utf.h"

namespace tavin::quantity {

LibraryResult from_model_result(const zh::Result& r) {
  LibraryResult out{r.text, static_cast<std::int64_t>(r.start), Value::text(r.text)};
  if (!r.resolution.entries.empty() || !r.resolution.null_keys.empty()) {
    const std::string* v = r.resolution.find("value");
    out.normalized = v ? Value::text(text::from_utf8(*v)) : Value::none();
  }
  return out;
}

LibraryConverter::LibraryConverter() : unit_(U"\\d+([\\u4e00-\\u9fa5]+)") {}

std::u32string LibraryConverter::unit_of(std::u32string_view text) const {
  regex::Subject s(text);
  std::optional<regex::Span> group[1];
  if (!unit_.search(s, 0, group) || !group[0]) return {};
  return std::u32string(text.substr(group[0]->start, group[0]->size()));
}

Findings LibraryConverter::convert(const std::vector<LibraryResult>& results, const Value& tag) const {
  Findings out;
  out.reserve(results.size());
  const bool is_time = tag.is(U"time");
  for (const LibraryResult& r : results) {
    if (is_time && r.text.find(U'.') != std::u32string::npos) continue;
    Finding f;
    f.word = r.text;
    f.offset = r.start;
    f.length = static_cast<std::int64_t>(r.text.size());
    f.type = tag;
    f.normalized = r.normalized;
    f.unit = Value::text(unit_of(r.text));
    out.push_back(std::move(f));
  }
  return out;
}

Findings LibraryConverter::parse(const zh::Model& model, std::u32string_view sent, const Value& tag) const {
  std::vector<LibraryResult> results;
  for (const zh::Result& r : model.parse(sent)) results.push_back(from_model_result(r));
  return convert(results, tag);
}

}  // namespace tavin::quantity
