#include "core/quantity/stages.h"

#include <algorithm>

#include "core/quantity/ordered_table.h"

namespace tavin::quantity {
namespace {

constexpr std::u32string_view kNum = U"num";

Findings stable_by_offset(Findings v) {
  std::stable_sort(v.begin(), v.end(),
                   [](const Finding& a, const Finding& b) { return a.offset < b.offset; });
  return v;
}

}  // namespace

LinkWordIndex extract_link_word_index2text(const regex::Subject& sent, const Words& link_words,
                                           const std::vector<regex::Regex>& link_regexes) {
  OrderedTable<std::pair<std::int64_t, Value>> table;
  for (std::size_t k = 0; k < link_regexes.size(); ++k) {
    for (const regex::Span& m : link_regexes[k].find_all(sent)) {
      auto start = static_cast<std::int64_t>(m.start);
      table.put(start, {start, Value::text(link_words[k])});
    }
  }
  return std::move(table).take();
}

Findings merged_link_work_unit(const Findings& results, const LinkWordIndex& links) {
  struct Slot {
    const Value* word;
    const Finding* head = nullptr;
    const Finding* tail = nullptr;
  };
  std::vector<Slot> slots;
  slots.reserve(links.size());
  OrderedTable<std::size_t> slot_at(links.size());
  for (const auto& [index, word] : links) {
    slot_at.put(index, slots.size());
    slots.push_back({&word});
  }
  Findings out;
  for (const Finding& r : results) {
    if (std::size_t* s = slot_at.find(r.end()); s && slots[*s].word->is_true()) {
      slots[*s].head = &r;
    } else if (std::size_t* t = slot_at.find(r.offset - 1); t && slots[*t].word->is_true()) {
      slots[*t].tail = &r;
    } else {
      out.push_back(r);
    }
  }
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const Slot& slot = slots[i];
    if (slot.head && slot.tail) {
      const Finding& h = *slot.head;
      const Finding& t = *slot.tail;
      if (!slot.word->is_text()) throw ValueTypeError(i, "can only concatenate str to str");
      Finding j;
      j.word = h.word + slot.word->content + t.word;
      j.offset = h.offset;
      j.length = h.length + 1 + t.length;
      j.type = (t.type.is(kNum) && !h.type.is(kNum)) ? h.type : t.type;
      j.normalized = t.normalized.is_true() ? t.normalized : h.normalized;
      j.unit = t.unit.is_true() ? t.unit : h.unit;
      out.push_back(std::move(j));
    } else if (slot.head) {
      out.push_back(*slot.head);
    } else if (slot.tail) {
      out.push_back(*slot.tail);
    }
  }
  return stable_by_offset(std::move(out));
}

Findings delete_duplication(const Findings& results) {
  std::vector<const Finding*> sorted;
  sorted.reserve(results.size());
  for (const Finding& r : results) sorted.push_back(&r);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Finding* a, const Finding* b) { return a->offset < b->offset; });
  OrderedTable<const Finding*> table(results.size());
  for (const Finding* r : sorted) {
    if (const Finding** kept = table.find(r->offset)) {
      if (r->word.find((*kept)->word) != std::u32string::npos) *kept = r;
    } else {
      table.put(r->offset, r);
    }
  }
  Findings out;
  for (const Finding* r : std::move(table).take()) out.push_back(*r);
  return out;
}

Findings merged_around_word(const Findings& results) {
  OrderedTable<Finding> table(results.size());
  for (const Finding& r : results) {
    Finding* h = table.find(r.offset);
    if (h && h->type.is(kNum)) {
      Finding n;
      n.word = h->word + r.word;
      n.offset = h->offset;
      n.length = h->length + r.length;
      n.type = r.type;
      n.unit = r.unit;
      n.normalized = r.normalized;
      const std::int64_t key = n.end();
      table.put(key, std::move(n));
      table.erase(r.offset);
      continue;
    }
    if (Finding* e = table.find(r.end())) {
      if (r.length > e->length) *e = r;
    } else {
      table.put(r.end(), r);
    }
  }
  return std::move(table).take();
}

Findings filter_result(const Findings& results) {
  Findings out;
  out.reserve(results.size());
  for (const Finding& r : results)
    if (!r.type.is(kNum)) out.push_back(r);
  return out;
}

namespace {

// True if the concatenation of `parts` occurs in `sent` at `at` (compared in
// place, without building the candidate text).
bool occurs_at(std::u32string_view sent, std::int64_t at, std::initializer_list<std::u32string_view> parts) {
  if (at < 0) return false;
  auto pos = static_cast<std::size_t>(at);
  for (std::u32string_view p : parts) {
    if (pos > sent.size() || sent.size() - pos < p.size() || sent.compare(pos, p.size(), p) != 0) return false;
    pos += p.size();
  }
  return true;
}

}  // namespace

void add_qualifier(Findings& results, std::u32string_view sent, const Qualifiers& q) {
  static constexpr std::u32string_view kLe = U"了";
  for (std::size_t i = 0; i < results.size(); ++i) {
    Finding& r = results[i];
    for (const std::u32string& t : q.time_prefix) {
      if (!r.type.is(U"length")) break;
      const auto n = static_cast<std::int64_t>(t.size());
      if (!occurs_at(sent, r.offset - n, {t, r.word})) continue;
      r.word.insert(0, t);
      r.length += n;
      r.offset -= n;
      r.type = Value::text(U"speed");
      if (!r.unit.is_text()) throw ValueTypeError(i, "unit must be a str to take a time prefix");
      r.unit = Value::text(r.unit.content + U"/" + t);
      r.normalized = Value::text(r.word);
    }
    for (const std::u32string& x : q.suffix) {
      if (!occurs_at(sent, r.offset, {r.word, x})) continue;
      r.word += x;
      r.length += static_cast<std::int64_t>(x.size());
    }
    for (const std::u32string& p : q.prefix) {
      const auto n = static_cast<std::int64_t>(p.size());
      if (occurs_at(sent, r.offset - n, {p, r.word})) {
        r.word.insert(0, p);
        r.length += n;
        r.offset -= n;
      } else if (occurs_at(sent, r.offset - n - 1, {p, kLe, r.word})) {
        r.word.insert(0, std::u32string(p) + U"了");
        r.length += n + 1;
        r.offset -= n + 1;
      }
    }
  }
}

}  // namespace tavin::quantity
