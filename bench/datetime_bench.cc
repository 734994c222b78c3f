// The date-time model in C++: time per sentence on the corpus (most hold no
// date and are rejected before any number is read), per sentence that has a
// date or time, and for 1 MB texts of prose and of runs made only of date
// characters and digits, which must cost no more per character than prose.
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVIN_BUILD_BENCH=ON -DTAVIN_BUILD_TESTS=OFF
//   ninja -C build/bench datetime_bench && build/bench/bench/datetime_bench
//
// Sentences come from bench/corpus/sentences.txt (bench/make_corpus.sh) or
// the file named by TAVIN_BENCH_CORPUS; without one a small built-in set is used.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/corpus.h"
#include "core/zh/datetime/datetime_model.h"

namespace {

using namespace tavin;

const zh::Model& model() {
  static const auto m = zh::make_datetime_model();
  return *m;
}

zh::ParseContext context() {
  zh::ParseContext c;
  c.reference = std::chrono::local_days{std::chrono::year{2016} / 11 / 7} + std::chrono::hours{14};
  return c;
}

const std::vector<std::u32string>& corpus() {
  static const std::vector<std::u32string> sentences = bench::load_sentences(
      {"在工具菜单中选择选项，然后单击确定按钮。", "会议定于2016年11月7日下午三点召开。", "他三天后回来，每周一下午八点上课。",
       "该文件保存在默认目录中。", "从昨天下午两点到明天四点，系统维护。"});
  return sentences;
}

std::vector<std::u32string> dated_sentences() {
  std::vector<std::u32string> out;
  const auto ctx = context();
  for (const auto& s : corpus())
    if (!model().parse(s, ctx).empty()) out.push_back(s);
  if (out.empty()) out.push_back(U"会议定于2016年11月7日下午三点召开。");
  return out;
}

void run_over(benchmark::State& state, const std::vector<std::u32string>& sentences) {
  const auto ctx = context();
  std::size_t i = 0, found = 0;
  for (auto _ : state) {
    found += model().parse(sentences[i], ctx).size();
    if (++i == sentences.size()) i = 0;
  }
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
  state.counters["sentences"] = static_cast<double>(sentences.size());
}

// Every corpus sentence in turn: the figure to set beside the JavaScript
// port's 1.5 ms a sentence.
void BM_CorpusSentence(benchmark::State& state) { run_over(state, corpus()); }
BENCHMARK(BM_CorpusSentence);

void BM_SentenceWithDateTime(benchmark::State& state) {
  static const std::vector<std::u32string> dated = dated_sentences();
  run_over(state, dated);
}
BENCHMARK(BM_SentenceWithDateTime);

std::u32string megabyte(const std::u32string& unit) {
  std::u32string out;
  std::size_t bytes = 0;
  while (bytes < (1u << 20)) {
    out += unit;
    for (char32_t c : unit) bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
  }
  return out;
}

void run_text(benchmark::State& state, const std::u32string& text) {
  const auto ctx = context();
  std::size_t found = 0;
  for (auto _ : state) found += model().parse(text, ctx).size();
  benchmark::DoNotOptimize(found);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (1 << 20));
  state.counters["chars"] = static_cast<double>(text.size());
  state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}

// 1 MB of the corpus's prose, sentences run together.
void BM_Prose1MB(benchmark::State& state) {
  std::u32string unit;
  for (const auto& s : corpus()) {
    unit += s;
    if (unit.size() > 4096) break;
  }
  static const std::u32string text = megabyte(unit);
  run_text(state, text);
}
BENCHMARK(BM_Prose1MB)->Unit(benchmark::kMillisecond);

// 1 MB made only of 年月日点 and digits, in an order that keeps starting
// dates and times that go nowhere.
void BM_DateCharacterRuns1MB(benchmark::State& state) {
  static const std::u32string text = megabyte(U"2016年11月7日点3点年月日12:年5月点9日1年2月3点4年月");
  run_text(state, text);
}
BENCHMARK(BM_DateCharacterRuns1MB)->Unit(benchmark::kMillisecond);

// 1 MB of whole dates and times back to back (2001年2月2日1点2002年3月3日2点...),
// as bench_engine.py's dense text: a finding every dozen characters or so, each
// resolved, which must cost per character within twice what prose costs.
void BM_DatesBackToBack1MB(benchmark::State& state) {
  static const std::u32string text = [] {
    std::u32string out;
    std::size_t bytes = 0;
    for (int day = 1; bytes < (1u << 20); ++day) {
      const std::string part = std::to_string(2000 + day % 30) + "年" + std::to_string(1 + day % 12) + "月" +
                               std::to_string(1 + day % 28) + "日" + std::to_string(day % 24) + "点";
      for (std::size_t i = 0; i < part.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(part[i]);
        if (c < 0x80) {
          out += static_cast<char32_t>(c);
          bytes += 1;
        } else {  // the four characters above are three bytes each
          out += static_cast<char32_t>(((c & 0x0F) << 12) | ((part[i + 1] & 0x3F) << 6) | (part[i + 2] & 0x3F));
          bytes += 3;
          i += 2;
        }
      }
    }
    return out;
  }();
  run_text(state, text);
}
BENCHMARK(BM_DatesBackToBack1MB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
