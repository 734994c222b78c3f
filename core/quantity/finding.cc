/*
 * Prints findings as one line of text, adding the unit and the normalized value only where they
 * tell more than the word does.
 */
#include "core/quantity/finding.h"

#include "core/text/utf.h"

namespace tavin::quantity {
namespace {

std::string value_text(const Value& v) {
  switch (v.kind) {
    case Value::Kind::kNone: return "None";
    case Value::Kind::kText: return text::to_utf8(v.content);
    case Value::Kind::kOther: return "<object " + std::to_string(v.handle) + ">";
  }
  return {};
}

}  // namespace

std::string debug_string(const Findings& fs) {
  std::string out;
  for (const Finding& f : fs) {
    if (!out.empty()) out += " ";
    out += text::to_utf8(f.word) + "@" + std::to_string(f.offset) + "+" + std::to_string(f.length) + ":" +
           value_text(f.type);
    if (!f.unit.is(U"")) out += " unit=" + value_text(f.unit);
    // None or an object never equals the word, so such a value is printed.
    if (!f.normalized.is(f.word)) out += " norm=" + value_text(f.normalized);
  }
  return out;
}

}  // namespace tavin::quantity
