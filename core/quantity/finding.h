// One quantity finding as the pipeline stages pass it around.
//
// Records that callers hand to a stage may hold any value in `type_`,
// `normalized` and `unit`; a `Value` carries text when the value is a string
// and otherwise only what the stages need (its truth value) plus a handle by
// which the caller's layer finds the original object again:
//
//   Finding f{U"5米", 0, 2, Value::text(U"length"), Value::text(U"5米"), Value::text(U"米")};
//   debug_string({f});   // "5米@0+2:length unit=米"
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tavin::quantity {

// Offsets and lengths are whatever integers a caller's records hold, so the
// stages add them with a check: a sum outside int64 throws
// std::overflow_error (the host's OverflowError) instead of wrapping.
inline std::int64_t checked_add(std::int64_t a, std::int64_t b) {
  std::int64_t r;
  if (__builtin_add_overflow(a, b, &r)) throw std::overflow_error("offset or length out of range");
  return r;
}
inline std::int64_t checked_sub(std::int64_t a, std::int64_t b) {
  std::int64_t r;
  if (__builtin_sub_overflow(a, b, &r)) throw std::overflow_error("offset or length out of range");
  return r;
}

// One field of a caller's record. Not zh::Value (core/zh/resolution.h), which
// is a resolution's tree of strings, lists and maps made by a model: this one
// is flat and may stand for an object of the caller's own (a handle and its
// truth value), which the stages pass through without reading.
struct Value {
  enum class Kind : std::uint8_t { kNone, kText, kOther };

  Kind kind = Kind::kText;
  std::u32string content;     // the text, for kText
  std::int32_t handle = -1;   // the caller's object this value came from; -1 when made here
  bool truthy = false;        // the caller's truth value, for kOther

  static Value text(std::u32string t) { return Value{Kind::kText, std::move(t), -1, false}; }
  static Value none() { return Value{Kind::kNone, {}, -1, false}; }
  static Value other(std::int32_t handle, bool truthy) { return Value{Kind::kOther, {}, handle, truthy}; }

  bool is_text() const { return kind == Kind::kText; }
  bool is(std::u32string_view t) const { return kind == Kind::kText && content == t; }
  // Python's truth test: None and the empty string are false.
  bool is_true() const {
    return kind == Kind::kText ? !content.empty() : kind == Kind::kOther && truthy;
  }
  bool operator==(const Value&) const = default;
};

// One record of the pipeline. Not zh::unit::Finding, the unit models' own
// match before it becomes a zh::Result: this one holds the caller's integers
// (any int64, checked on every sum) and fields (Value), and is what the
// stages and the caller's records convert to and from.
struct Finding {
  std::u32string word;
  std::int64_t offset = 0;
  std::int64_t length = 0;
  Value type;
  Value normalized;
  Value unit;
  // Index of the caller's record this finding stands for while it passes a
  // stage unchanged; -1 for findings a stage creates.
  std::int32_t source = -1;

  std::int64_t end() const { return checked_add(offset, length); }
  bool operator==(const Finding&) const = default;
};

using Findings = std::vector<Finding>;

// Returns the compact form in which tests print findings: per finding
// "word@offset+length:type", then " unit=U" unless the unit is empty and
// " norm=N" unless the normalized value is the word, space separated. A
// value that is no text prints as None or <object handle>.
std::string debug_string(const Findings& fs);

}  // namespace tavin::quantity
