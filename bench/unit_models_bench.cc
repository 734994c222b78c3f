// Throughput of the unit models on real sentences and growth on 1 MB texts.
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVIN_BUILD_BENCH=ON -DTAVIN_BUILD_TESTS=OFF
//   ninja -C build/bench && build/bench/bench/tavin_core_bench --benchmark_filter=Unit
//
// Sentences come from bench/corpus/sentences.txt (bench/make_corpus.sh), or
// TAVIN_BENCH_CORPUS, or a few built-in ones.
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/corpus.h"
#include "core/text/utf.h"
#include "core/zh/unit/unit_models.h"

namespace tavin::zh {
namespace {

using Factory = std::unique_ptr<Model> (*)();

const std::vector<std::u32string>& sentences() {
  static const std::vector<std::u32string> out = bench::load_sentences(
      {"江苏彩民15元中大乐透1600万 奖池36.57亿", "这个手机壳五元三毛", "她已经满七周岁了，可以上小学了",
                               "正常的温度是华氏温度98.6度", "阳西辣椒火辣上市日均20万公斤远销珠三角", "一元二次方程的解法",
                               "绝对引用 ($A$1)", "数字可以是两位或三位的整数"});
  return out;
}

// Each iteration also destroys the model it made, since the temporary ends with the statement: the
// figure covers building and freeing.
void BM_UnitModelBuild(benchmark::State& state, Factory make) {
  for (auto _ : state) benchmark::DoNotOptimize(make());
}

// One iteration is a pass over all sentences, so the time per iteration grows with the corpus,
// while sentences/s allows for its size.
void BM_UnitModelSentences(benchmark::State& state, Factory make) {
  const auto model = make();
  const auto& all = sentences();
  std::size_t found = 0;
  for (auto _ : state)
    for (const auto& s : all) found += model->parse(s).size();
  state.counters["sentences/s"] =
      benchmark::Counter(static_cast<double>(all.size()), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["found"] = static_cast<double>(found) / state.iterations();
}

// Texts of state.range(0) code points built from one repeated piece: the
// corpus itself, and runs that keep every rule of the models busy.
std::u32string long_text(std::size_t length, const std::u32string& piece) {
  std::u32string out;
  // The loop stops less than one piece past length, so this is room enough to append without
  // reallocating. With length 10 and a piece of 3 it reserves 13, grows to 12 and is cut to 10.
  // The piece must not be empty, or the loop would never end.
  out.reserve(length + piece.size());
  while (out.size() < length) out += piece;
  out.resize(length);
  return out;
}

void BM_UnitModelLongText(benchmark::State& state, Factory make, std::u32string piece) {
  const auto model = make();
  // An empty piece stands for the corpus. The full stop after each sentence keeps a number at its
  // end from running into the next sentence. A corpus longer than the requested length is cut, so
  // the small sizes may see only its first sentences.
  if (piece.empty())
    for (const auto& s : sentences()) piece += s + U"。";
  const std::u32string text = long_text(static_cast<std::size_t>(state.range(0)), piece);
  // The text is built outside the loop, but freeing the findings falls inside it and is timed.
  for (auto _ : state) benchmark::DoNotOptimize(model->parse(text));
  state.SetComplexityN(state.range(0));
}

// The empty literal selects the corpus. A single 7 or 三 gives one unbroken run as long as the
// text, where work repeated from each position would show as growth faster than linear. The last
// registration has no semicolon, so each use supplies it.
#define UNIT_BENCHES(name, factory)                                                              \
  BENCHMARK_CAPTURE(BM_UnitModelBuild, name, factory);                                           \
  BENCHMARK_CAPTURE(BM_UnitModelSentences, name, factory)->Unit(benchmark::kMillisecond);         \
  BENCHMARK_CAPTURE(BM_UnitModelLongText, name##_corpus, factory, U"")                            \
      ->RangeMultiplier(4)->Range(1 << 14, 1 << 20)->Complexity(benchmark::oN)                    \
      ->Unit(benchmark::kMillisecond);                                                           \
  BENCHMARK_CAPTURE(BM_UnitModelLongText, name##_digits, factory, U"7")                           \
      ->RangeMultiplier(4)->Range(1 << 14, 1 << 20)->Complexity(benchmark::oN)                    \
      ->Unit(benchmark::kMillisecond);                                                           \
  BENCHMARK_CAPTURE(BM_UnitModelLongText, name##_numerals, factory, U"三")                        \
      ->RangeMultiplier(4)->Range(1 << 14, 1 << 20)->Complexity(benchmark::oN)                    \
      ->Unit(benchmark::kMillisecond);                                                           \
  BENCHMARK_CAPTURE(BM_UnitModelLongText, name##_units, factory, U"5度5元$5两三岁一米八五元三角")   \
      ->RangeMultiplier(4)->Range(1 << 14, 1 << 20)->Complexity(benchmark::oN)                    \
      ->Unit(benchmark::kMillisecond)

// Each use registers six benchmarks, with names such as
// BM_UnitModelLongText/currency_digits/16384, which the Unit filter matches.
UNIT_BENCHES(currency, make_currency_model);
UNIT_BENCHES(age, make_age_model);
UNIT_BENCHES(temperature, make_temperature_model);
UNIT_BENCHES(dimension, make_dimension_model);

}  // namespace
}  // namespace tavin::zh
