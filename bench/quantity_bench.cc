// The quantity pipeline in C++: finder construction, recognize per sentence
// (with the share of each step), cost against sentence length, canonizing.
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVIN_BUILD_BENCH=ON -DTAVIN_BUILD_TESTS=OFF
//   ninja -C build/bench quantity_bench && build/bench/bench/quantity_bench
//
// Sentences come from bench/corpus/sentences.txt (bench/make_corpus.sh) or
// the file named by TAVIN_BENCH_CORPUS; without one a small built-in set is used.
// Money and age come from the Chinese engine's models, called in C++.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "core/quantity/canonizer.h"
#include "core/quantity/finder.h"
#include "core/quantity/internal/step_times.h"
#include "bench/corpus.h"
#include "core/text/utf.h"

#include "core/zh/engine.h"

namespace {

using namespace tavin;

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

const std::string& word_list_json() {
  static const std::string text = read_file(std::string(TAVIN_SOURCE_DIR) + "/python/tavin/nlp/ner/data/recognizer_word.json");
  return text;
}

const std::vector<std::u32string>& corpus() {
  static const std::vector<std::u32string> sentences = bench::load_sentences(
      {"全长约3.5公里，时速100公里，重2吨左右，共有30多人参加，面积5平方米",
                            "该船长约120米，宽20米，排水量约1.2万吨，最高航速30节。",
                            "去年参观人数超过50万人次，门票收入约3000万元。",
                            "他今年25岁，身高1.8米，体重75公斤左右。",
                            "在工具菜单中选择选项，然后单击确定按钮。"});
  return sentences;
}

struct Models {
  const zh::Model* currency = nullptr;
  const zh::Model* age = nullptr;
};

Models models() {
  const auto& engine = zh::Engine::chinese();
  return {&engine.model("currency"), &engine.model("age")};
}

const quantity::Finder& finder() {
  static const quantity::Finder f(quantity::parse_word_list(word_list_json()));
  return f;
}

void BM_FinderConstruction(benchmark::State& state) {
  for (auto _ : state) {
    quantity::Finder f(quantity::parse_word_list(word_list_json()));
    benchmark::DoNotOptimize(&f);
  }
}
BENCHMARK(BM_FinderConstruction)->Unit(benchmark::kMillisecond);

// Per sentence of the corpus, with the share of each pipeline step as
// counters (traced:1) and without money and age (engine:0), to tell the
// pipeline's own cost from the engine models'.
void BM_Recognize(benchmark::State& state) {
  const auto& sentences = corpus();
  const quantity::Finder& f = finder();
  const Models m = state.range(1) ? models() : Models{};
  quantity::StepTimes times;
  const bool traced = state.range(0) != 0;
  std::size_t i = 0, chars = 0, found = 0;
  for (auto _ : state) {
    const std::u32string& s = sentences[i++ % sentences.size()];
    auto r = traced ? quantity::StepTimer::recognize(f, s, {m.currency}, {m.age}, times)
                    : f.recognize(s, {m.currency}, {m.age});
    chars += s.size();
    found += r.size();
    benchmark::DoNotOptimize(r);
  }
  state.counters["chars/sentence"] = static_cast<double>(chars) / static_cast<double>(state.iterations());
  state.counters["findings/sentence"] = static_cast<double>(found) / static_cast<double>(state.iterations());
  if (traced) {
    double total = 0;
    for (auto t : times.spent) total += static_cast<double>(t.count());
    for (std::size_t k = 0; k < times.spent.size(); ++k)
      state.counters["% " + std::string(quantity::kStepNames[k])] =
          total > 0 ? 100.0 * static_cast<double>(times.spent[k].count()) / total : 0.0;
  }
}
BENCHMARK(BM_Recognize)->ArgNames({"traced", "engine"})->Args({0, 1})->Args({1, 1})->Args({0, 0});

// Cost against length: the corpus joined into texts of growing size.
void BM_RecognizeLength(benchmark::State& state) {
  std::u32string text;
  const auto& sentences = corpus();
  for (std::size_t i = 0; text.size() < static_cast<std::size_t>(state.range(0)); ++i)
    text += sentences[i % sentences.size()];
  text.resize(static_cast<std::size_t>(state.range(0)));
  const Models m = models();
  for (auto _ : state) benchmark::DoNotOptimize(finder().recognize(text, {m.currency}, {m.age}));
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_RecognizeLength)->RangeMultiplier(8)->Range(64, 1 << 20)->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

// A single run of 100,000 digits, the worst case for a backtracking engine.
void BM_RecognizeDigitRun(benchmark::State& state) {
  const std::u32string digits(100000, U'7');
  const Models m = models();
  for (auto _ : state) benchmark::DoNotOptimize(finder().recognize(digits, {m.currency}, {m.age}));
}
BENCHMARK(BM_RecognizeDigitRun)->Unit(benchmark::kMillisecond);

// recognize plus canonizing every finding, per sentence.
void BM_Normalize(benchmark::State& state) {
  static const quantity::Canonizer c(quantity::parse_normalizer(word_list_json()));
  const auto& sentences = corpus();
  const Models m = models();
  std::size_t i = 0;
  for (auto _ : state) {
    const std::u32string& s = sentences[i++ % sentences.size()];
    for (const auto& r : finder().recognize(s, {m.currency}, {m.age}))
      benchmark::DoNotOptimize(c.normalize(r.type.content, r.word, r.unit.content));
  }
}
BENCHMARK(BM_Normalize);

}  // namespace

BENCHMARK_MAIN();
