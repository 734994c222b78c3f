// The unit models with their interval readings on (kUnitIntervals) beside
// their default readings, on real sentences and on 1 MB texts made of
// ranges, bounds and rough numerals, which must take time linear in length.
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVIN_BUILD_BENCH=ON -DTAVIN_BUILD_TESTS=OFF
//   ninja -C build/bench && build/bench/bench/tavin_core_bench --benchmark_filter=Interval
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/corpus.h"
#include "core/zh/unit/unit_models.h"

namespace tavin::zh {
namespace {

using Factory = std::unique_ptr<Model> (*)();

// Loaded on the first call and kept for the whole run, so default and interval readings are
// measured over the same lines.
const std::vector<std::u32string>& sentences() {
  static const std::vector<std::u32string> out = bench::load_sentences(
      {"这种鱼长2.5~4.8米", "月薪8000-12000元", "至少七公斤", "约30元左右", "十几岁的少年", "气温零下3到5度",
       "一元二次方程的解法", "绝对引用 ($A$1)"});
  return out;
}

// Options 0 gives the default readings. The model and the sentences are ready before the loop
// starts, so neither building nor the first file read is timed.
void BM_IntervalSentences(benchmark::State& state, Factory make, std::uint32_t options) {
  const auto model = make();
  ParseContext context;
  context.options = options;
  const auto& all = sentences();
  std::size_t found = 0;
  for (auto _ : state)
    for (const auto& s : all) found += model->parse(s, context).size();
  // The library multiplies this by the iterations and divides by the time: 8 sentences over 100
  // passes in 2 s read as 400 a second.
  state.counters["sentences/s"] =
      benchmark::Counter(static_cast<double>(all.size()), benchmark::Counter::kIsIterationInvariantRate);
  // The sum runs over all passes; dividing it leaves the findings of one pass, whatever number of
  // iterations the library chose.
  state.counters["found"] = static_cast<double>(found) / state.iterations();
}

void BM_IntervalLongText(benchmark::State& state, Factory make, std::u32string piece) {
  const auto model = make();
  ParseContext context;
  context.options = kUnitIntervals;
  std::u32string text;
  while (text.size() < static_cast<std::size_t>(state.range(0))) text += piece;
  // Cuts the overshoot so that the length is exactly the N given to the fit. The 20-character
  // ranges piece reaches 16,400 in 820 copies and is cut to 16,384, which leaves 3到5米 of the last
  // copy.
  text.resize(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(model->parse(text, context));
  state.SetComplexityN(state.range(0));
}

// The long texts run at 16,384, 65,536, 262,144 and 1,048,576 code points, the points of the
// linear fit. The last registration ends in a semicolon, so uses of the macro carry none.
#define INTERVAL_BENCHES(name, factory)                                                               \
  BENCHMARK_CAPTURE(BM_IntervalSentences, name##_default, factory, 0u)->Unit(benchmark::kMillisecond);  \
  BENCHMARK_CAPTURE(BM_IntervalSentences, name##_ranges, factory, kUnitIntervals)                      \
      ->Unit(benchmark::kMillisecond);                                                                 \
  BENCHMARK_CAPTURE(BM_IntervalLongText, name##_ranges, factory, U"3到5米至少7元约30岁左右1-2-3度")     \
      ->RangeMultiplier(4)->Range(1 << 14, 1 << 20)->Complexity(benchmark::oN)                         \
      ->Unit(benchmark::kMillisecond);                                                                 \
  BENCHMARK_CAPTURE(BM_IntervalLongText, name##_rough, factory, U"十一二十一二三四五六几十几")           \
      ->RangeMultiplier(4)->Range(1 << 14, 1 << 20)->Complexity(benchmark::oN)                         \
      ->Unit(benchmark::kMillisecond);

INTERVAL_BENCHES(Currency, make_currency_model)
INTERVAL_BENCHES(Age, make_age_model)
INTERVAL_BENCHES(Temperature, make_temperature_model)
INTERVAL_BENCHES(Dimension, make_dimension_model)

}  // namespace
}  // namespace tavin::zh
