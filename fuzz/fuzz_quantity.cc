// The quantity pipeline and the canonizer on arbitrary text (first byte even),
// and the merging stages against the stages written as the rules read them,
// on arbitrary lists of findings (first byte odd).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "core/quantity/canonizer.h"
#include "core/quantity/finder.h"
#include "core/quantity/stages.h"
#include "core/quantity/word_list.h"
#include "core/zh/engine.h"
#include "fuzz/fuzz_input.h"
#include "tavin/embedded/recognizer_word.h"

namespace {

using namespace tavin;
using namespace tavin::quantity;

void require(bool ok) {
  if (!ok) std::abort();
}

// A dict of Python: insertion order, replacing keeps the place, deleting
// frees it. Linear and obviously right.
template <typename T>
struct Dict {
  std::vector<std::pair<std::int64_t, T>> items;
  T* get(std::int64_t k) {
    for (auto& [key, v] : items)
      if (key == k) return &v;
    return nullptr;
  }
  void set(std::int64_t k, T v) {
    if (T* at = get(k)) *at = std::move(v);
    else items.emplace_back(k, std::move(v));
  }
  void del(std::int64_t k) {
    std::erase_if(items, [&](const auto& kv) { return kv.first == k; });
  }
  std::vector<T> values() const {
    std::vector<T> out;
    for (const auto& kv : items) out.push_back(kv.second);
    return out;
  }
};

// results = sorted(results, key=offset); keep d[offset], replaced when the
// kept word is in the newer one.
Findings reference_delete_duplication(Findings results) {
  std::stable_sort(results.begin(), results.end(), [](const Finding& a, const Finding& b) { return a.offset < b.offset; });
  Dict<Finding> d;
  for (const Finding& r : results) {
    if (Finding* kept = d.get(r.offset)) {
      if (r.word.find(kept->word) != std::u32string::npos) *kept = r;
    } else {
      d.set(r.offset, r);
    }
  }
  return d.values();
}

// d[end] = finding; a "num" ending where a finding starts absorbs it.
Findings reference_merged_around_word(const Findings& results) {
  Dict<Finding> d;
  for (const Finding& r : results) {
    Finding* h = d.get(r.offset);
    if (h && h->type.is(U"num")) {
      Finding n{h->word + r.word, h->offset, h->length + r.length, r.type, r.normalized, r.unit, -1};
      d.set(n.offset + n.length, n);
      d.del(r.offset);
      continue;
    }
    if (Finding* e = d.get(r.offset + r.length)) {
      if (r.length > e->length) *e = r;
    } else {
      d.set(r.offset + r.length, r);
    }
  }
  return d.values();
}

Findings reference_filter_result(const Findings& results) {
  Findings out;
  for (const Finding& r : results)
    if (!r.type.is(U"num")) out.push_back(r);
  return out;
}

// Findings over a small alphabet and small offsets, so that they meet.
Findings findings_from(fuzz::FuzzInput& in) {
  static constexpr std::u32string_view kAlphabet = U"5米万多";
  static const Value kTags[] = {Value::text(U"num"), Value::text(U"length"), Value::text(U""), Value::none()};
  Findings out;
  while (!in.empty() && out.size() < 64) {
    const std::uint8_t a = in.byte(), b = in.byte(), c = in.byte();
    Finding f;
    f.offset = a % 24;
    f.length = b % 6;
    // Words up to 40 characters of mostly two letters, so that containment
    // is tested on long, self-overlapping words too.
    std::uint32_t seed = 0x9E3779B9u ^ (a << 16 | b << 8 | c);
    const int letters = (c & 0x40) ? 4 : 2;
    for (int i = 0, n = (c & 0x20) ? c % 41 : c & 3; i < n; ++i) {
      seed = seed * 1103515245u + 12345u;
      f.word += kAlphabet[(seed >> 16) % letters];
    }
    f.type = kTags[(b >> 3) & 3];
    f.unit = Value::text(c & 0x80 ? U"米" : U"");
    f.normalized = Value::text(f.word);
    f.source = static_cast<std::int32_t>(out.size());
    out.push_back(std::move(f));
  }
  return out;
}

void check_stages(fuzz::FuzzInput& in) {
  const Findings fs = findings_from(in);
  auto plain = [](Findings v) {
    for (Finding& f : v) f.source = -1;
    return v;
  };
  const Findings dedup = delete_duplication(fs);
  require(plain(dedup) == plain(reference_delete_duplication(fs)));
  const Findings around = merged_around_word(dedup);
  require(plain(around) == plain(reference_merged_around_word(dedup)));
  require(plain(filter_result(around)) == plain(reference_filter_result(around)));
  merged_link_work_unit(fs, {{3, Value::text(U"到")}, {7, Value::text(U"-")}, {9, Value::none()}});
}

const Finder& finder() {
  static const Finder f(parse_word_list(embedded::recognizer_word));
  return f;
}

const Canonizer& canonizer() {
  static const Canonizer c(parse_normalizer(embedded::recognizer_word));
  return c;
}

void check_pipeline(fuzz::FuzzInput& in) {
  const std::u32string text = in.rest_text();
  const auto& zh = zh::Engine::chinese();
  const Findings found = finder().recognize(text, {&zh.model("currency")}, {&zh.model("age")});
  for (const Finding& f : found) {
    require(f.offset >= 0 && f.length >= 0 && f.offset + f.length <= static_cast<std::int64_t>(text.size()));
    if (f.type.is_text() && f.unit.is_text()) canonizer().normalize(f.type.content, f.word, f.unit.content);
    convert_unit_to_float(f.word, f.unit.content);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  if (in.byte() & 1) check_stages(in);
  else check_pipeline(in);
  return 0;
}
