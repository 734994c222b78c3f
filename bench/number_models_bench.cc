// Throughput of the number, ordinal and percent models on real sentences, and
// their time on 1 MB texts built to find quadratic corners of the scanner.
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVIN_BUILD_BENCH=ON -DTAVIN_BUILD_TESTS=OFF
//   ninja -C build/bench && build/bench/bench/tavin_core_bench --benchmark_filter=Number
//
// Sentences come from bench/corpus/sentences.txt (bench/make_corpus.sh), or
// TAVIN_BENCH_CORPUS, or a few built-in ones.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/corpus.h"
#include "core/text/utf.h"
#include "core/zh/number/number_models.h"

namespace tavin::zh {
namespace {

using Factory = std::unique_ptr<Model> (*)();

const std::vector<std::u32string>& sentences() {
  static const std::vector<std::u32string> out = bench::load_sentences(
      {"他花了一千二百五十元，今年25岁，第三名，百分之五十", "四千五百六十九万八千三百一十一",
                               "１, 2４4, ６６7.123 五点八", "这件衣服打八折，九成新", "我家在四川，十分重要"});
  return out;
}

void BM_NumberModelsSentences(benchmark::State& state, Factory make) {
  std::unique_ptr<Model> model = make();
  const auto& lines = sentences();
  std::size_t found = 0;
  for (auto _ : state)
    for (const std::u32string& line : lines) found += model->parse(line).size();
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines.size()));
  benchmark::DoNotOptimize(found);
}
BENCHMARK_CAPTURE(BM_NumberModelsSentences, number, make_number_model)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NumberModelsSentences, ordinal, make_ordinal_model)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NumberModelsSentences, percent, make_percent_model)->Unit(benchmark::kMillisecond);

// One 1M-character text of a repeated piece: runs of digits, numerals, zeros,
// spaced scale words and signs, each of which once cost time per character.
void BM_NumberModelsMegabyte(benchmark::State& state, const char32_t* piece) {
  std::u32string text;
  while (text.size() < (1u << 20)) text += piece;
  auto models = {make_number_model(), make_ordinal_model(), make_percent_model()};
  for (auto _ : state)
    for (const auto& m : models) benchmark::DoNotOptimize(m->parse(text).size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK_CAPTURE(BM_NumberModelsMegabyte, digits, U"7")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NumberModelsMegabyte, numerals, U"九")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NumberModelsMegabyte, zeros, U"零")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NumberModelsMegabyte, spaced_scales, U"百 ")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NumberModelsMegabyte, spaced_tens, U"十 ")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NumberModelsMegabyte, dotted_chain, U"1.")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NumberModelsMegabyte, spaced_digits, U"1 ")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NumberModelsMegabyte, phrases, U"共3.5公里，价格1.5亿元，百分之五十，第三名，25岁；")
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavin::zh
