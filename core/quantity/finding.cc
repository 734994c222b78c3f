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

std::string to_debug_string(const Finding& f) {
  return value_text(f.type) + " " + text::to_utf8(f.word) + " [" + std::to_string(f.offset) + "," +
         std::to_string(f.end()) + ") unit=" + value_text(f.unit) + " norm=" + value_text(f.normalized);
}

std::string to_debug_string(const Findings& fs) {
  std::string out;
  for (const Finding& f : fs) {
    if (!out.empty()) out += " | ";
    out += to_debug_string(f);
  }
  return out;
}

}  // namespace tavin::quantity
