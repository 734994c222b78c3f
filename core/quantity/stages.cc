#include "core/quantity/stages.h"

#include <algorithm>

#include "core/quantity/ordered_table.h"

namespace tavin::quantity {
namespace {

constexpr std::u32string_view kNum = U"num";

Findings stable_by_offset(Findings v) {
  auto by_offset = [](const Finding& a, const Finding& b) { return a.offset < b.offset; };
  // Usually in order already: a merge sort would still move every finding
  // log n times.
  if (!std::is_sorted(v.begin(), v.end(), by_offset)) std::stable_sort(v.begin(), v.end(), by_offset);
  return v;
}

}  // namespace

LinkWordIndex extract_link_word_index2text(const regex::Subject& sent, const Words& link_words,
                                           const std::vector<regex::Regex>& link_regexes, std::uint64_t may_occur) {
  OrderedTable<std::pair<std::int64_t, Value>> table;
  for (std::size_t k = 0; k < link_regexes.size(); ++k) {
    if (k < 64 && !(may_occur >> k & 1u)) continue;
    for (const regex::Span& m : link_regexes[k].find_all(sent)) {
      auto start = static_cast<std::int64_t>(m.start);
      table.put(start, {start, Value::text(link_words[k])});
    }
  }
  return std::move(table).take();
}

Findings merged_link_work_unit(Findings results, const LinkWordIndex& links, const TruthTest& truth_of) {
  auto is_true = [&truth_of](const Value& v) {
    return v.kind == Value::Kind::kOther && truth_of ? truth_of(v) : v.is_true();
  };
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  struct Slot {
    const Value* word;
    std::size_t head = kNone;
    std::size_t tail = kNone;
  };
  std::vector<Slot> slots;
  slots.reserve(links.size());
  OrderedTable<std::size_t> slot_at(links.size());
  for (const auto& [index, word] : links) {
    slot_at.put(index, slots.size());
    slots.push_back({&word});
  }
  Findings out;
  out.reserve(results.size());
  for (std::size_t i = 0; i < results.size(); ++i) {
    const Finding& r = results[i];
    if (std::size_t* s = slot_at.find(r.end()); s && is_true(*slots[*s].word)) {
      slots[*s].head = i;
    } else if (std::size_t* t = slot_at.find(checked_sub(r.offset, 1)); t && is_true(*slots[*t].word)) {
      slots[*t].tail = i;
    } else {
      out.push_back(std::move(results[i]));
    }
  }
  // Each finding is the head or the tail of at most one slot, so it can be
  // moved from here.
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const Slot& slot = slots[i];
    if (slot.head != kNone && slot.tail != kNone) {
      Finding& h = results[slot.head];
      Finding& t = results[slot.tail];
      if (!slot.word->is_text()) throw ValueTypeError(i, "can only concatenate str to str");
      Finding j;
      j.word.reserve(h.word.size() + slot.word->content.size() + t.word.size());
      j.word.append(h.word).append(slot.word->content).append(t.word);
      j.offset = h.offset;
      j.length = checked_add(checked_add(h.length, 1), t.length);
      j.type = (t.type.is(kNum) && !h.type.is(kNum)) ? std::move(h.type) : std::move(t.type);
      j.normalized = is_true(t.normalized) ? std::move(t.normalized) : std::move(h.normalized);
      j.unit = is_true(t.unit) ? std::move(t.unit) : std::move(h.unit);
      out.push_back(std::move(j));
    } else if (slot.head != kNone) {
      out.push_back(std::move(results[slot.head]));
    } else if (slot.tail != kNone) {
      out.push_back(std::move(results[slot.tail]));
    }
  }
  return stable_by_offset(std::move(out));
}

namespace {

// True if `needle` occurs in `hay`, in time linear in both: a record's word
// may be any length, and the naive search is quadratic on 1万1万… inside
// 1万1万1万…. Knuth-Morris-Pratt, because libstdc++'s searchers are not
// linear on such words either (boyer_moore_searcher builds its table in
// quadratic time, horspool is quadratic on 米1万1万… in 1万1万…).
bool contains(std::u32string_view hay, std::u32string_view needle) {
  if (needle.size() > hay.size()) return false;
  if (needle.size() < 16) return hay.find(needle) != std::u32string_view::npos;
  // border[i]: length of the longest proper border of needle[0..i].
  std::vector<std::size_t> border(needle.size(), 0);
  for (std::size_t i = 1, k = 0; i < needle.size(); ++i) {
    while (k > 0 && needle[i] != needle[k]) k = border[k - 1];
    if (needle[i] == needle[k]) ++k;
    border[i] = k;
  }
  for (std::size_t i = 0, k = 0; i < hay.size(); ++i) {
    while (k > 0 && hay[i] != needle[k]) k = border[k - 1];
    if (hay[i] == needle[k] && ++k == needle.size()) return true;
  }
  return false;
}

}  // namespace

Findings delete_duplication(Findings results) {
  std::vector<std::size_t> order(results.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return results[a].offset < results[b].offset; });
  OrderedTable<std::size_t> table(results.size());
  for (std::size_t i : order) {
    const Finding& r = results[i];
    if (std::size_t* kept = table.find(r.offset)) {
      if (contains(r.word, results[*kept].word)) *kept = i;
    } else {
      table.put(r.offset, i);
    }
  }
  Findings out;
  for (std::size_t i : std::move(table).take()) out.push_back(std::move(results[i]));
  return out;
}

Findings merged_around_word(Findings results) {
  OrderedTable<Finding> table(results.size());
  for (Finding& r : results) {
    Finding* h = table.find(r.offset);
    if (h && h->type.is(kNum)) {
      // The head is consumed (erased below, or replaced when r is empty), so
      // its word is extended in place: a chain 1万1万1万… costs its length,
      // not the square of it.
      Finding n;
      n.length = checked_add(h->length, r.length);
      n.word = std::move(h->word);
      n.word.append(r.word);
      n.offset = h->offset;
      n.type = std::move(r.type);
      n.unit = std::move(r.unit);
      n.normalized = std::move(r.normalized);
      const std::int64_t key = n.end();
      table.put(key, std::move(n));
      table.erase(r.offset);
      continue;
    }
    if (Finding* e = table.find(r.end())) {
      if (r.length > e->length) *e = std::move(r);
    } else {
      table.put(r.end(), std::move(r));
    }
  }
  return std::move(table).take();
}

Findings filter_result(Findings results) {
  std::erase_if(results, [](const Finding& r) { return r.type.is(kNum); });
  return results;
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

// The character of `sent` at `at`, or 0 outside it: a cheap first test
// before a candidate is compared whole.
char32_t char_at(std::u32string_view sent, std::int64_t at) {
  return at >= 0 && static_cast<std::size_t>(at) < sent.size() ? sent[static_cast<std::size_t>(at)] : 0;
}

// `at` - `n` for n >= 0, where any negative index only means "outside the
// text": a difference below int64 is -1 rather than a wrapped value.
std::int64_t before(std::int64_t at, std::int64_t n) {
  std::int64_t r;
  return __builtin_sub_overflow(at, n, &r) ? -1 : r;
}

bool may_end_at(std::u32string_view word, std::u32string_view sent, std::int64_t end) {
  return word.empty() || word.back() == char_at(sent, before(end, 1));
}

}  // namespace

bool qualifier_reads_sentence(const Finding& f, const Qualifiers& q) {
  return !q.suffix.empty() || !q.prefix.empty() || (!q.time_prefix.empty() && f.type.is(U"length"));
}

void add_qualifier(Findings& results, std::u32string_view sent, const Qualifiers& q) {
  static constexpr std::u32string_view kLe = U"了";
  for (std::size_t i = 0; i < results.size(); ++i) {
    Finding& r = results[i];
    for (const std::u32string& t : q.time_prefix) {
      if (!r.type.is(U"length")) break;
      const auto n = static_cast<std::int64_t>(t.size());
      if (!may_end_at(t, sent, r.offset) || !occurs_at(sent, before(r.offset, n), {t, r.word})) continue;
      r.word.insert(0, t);
      r.length = checked_add(r.length, n);
      r.offset = checked_sub(r.offset, n);
      r.type = Value::text(U"speed");
      if (!r.unit.is_text()) throw ValueTypeError(i, "unit must be a str to take a time prefix");
      r.unit = Value::text(r.unit.content + U"/" + t);
      r.normalized = Value::text(r.word);
    }
    for (const std::u32string& x : q.suffix) {
      const std::int64_t after = checked_add(r.offset, static_cast<std::int64_t>(r.word.size()));
      if (!x.empty() && x.front() != char_at(sent, after)) continue;
      if (!occurs_at(sent, r.offset, {r.word, x})) continue;
      r.word += x;
      r.length = checked_add(r.length, static_cast<std::int64_t>(x.size()));
    }
    for (const std::u32string& p : q.prefix) {
      const auto n = static_cast<std::int64_t>(p.size());
      if (may_end_at(p, sent, r.offset) && occurs_at(sent, before(r.offset, n), {p, r.word})) {
        r.word.insert(0, p);
        r.length = checked_add(r.length, n);
        r.offset = checked_sub(r.offset, n);
      } else if (char_at(sent, before(r.offset, 1)) == kLe[0] && may_end_at(p, sent, before(r.offset, 1)) &&
                 occurs_at(sent, before(r.offset, n + 1), {p, kLe, r.word})) {
        r.word.insert(0, std::u32string(p) + U"了");
        r.length = checked_add(r.length, n + 1);
        r.offset = checked_sub(r.offset, n + 1);
      }
    }
  }
}

}  // namespace tavin::quantity
