// The core alone on the thread pool of the batch calls: sentences per second
// and CPU time per sentence at 1, 2, 4 and the machine's threads, for the
// quantity pipeline on one shared finder, on one finder per thread, and for
// the five models of NumeralFinder. No Python: what this shows is what the
// batch calls can at best reach.
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVIN_BUILD_BENCH=ON
//   cmake --build build/bench --target batch_threads_bench && build/bench/bench/batch_threads_bench
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/corpus.h"
#include "core/parallel/parallel_for.h"
#include "core/quantity/finder.h"
#include "core/zh/engine.h"

namespace {

using namespace tavin;

double cpu_seconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Figures {
  double wall = 1e300, cpu = 0;
};

// Returns the best wall time of five passes and the CPU time of that pass.
Figures best_of(const std::function<void()>& pass) {
  pass();  // warm-up
  Figures best;
  for (int i = 0; i < 5; ++i) {
    const double c0 = cpu_seconds();
    const auto t0 = std::chrono::steady_clock::now();
    pass();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (wall < best.wall) best = {wall, cpu_seconds() - c0};
  }
  return best;
}

}  // namespace

int main() {
  std::vector<std::u32string> texts;
  const auto corpus = bench::load_sentences({"他花了一千二百五十元，今年25岁", "全长约3.5公里，时速100公里"});
  for (int i = 0; i < 3; ++i) texts.insert(texts.end(), corpus.begin(), corpus.end());
  const auto words =
      quantity::parse_word_list(read_file(std::string(TAVIN_SOURCE_DIR) + "/python/tavin/nlp/ner/data/recognizer_word.json"));
  const auto& engine = zh::Engine::chinese();
  const quantity::LibraryInput currency{&engine.model("currency")}, age{&engine.model("age")};
  const quantity::Finder shared(words);
  std::set<unsigned> counts = {1, 2, 4, parallel::hardware_threads()};
  std::vector<std::unique_ptr<quantity::Finder>> own;
  for (unsigned i = 0; i < *counts.rbegin(); ++i) own.push_back(std::make_unique<quantity::Finder>(words));
  std::vector<quantity::Findings> out(texts.size());
  std::vector<std::vector<zh::Result>> results(texts.size());
  const char* numeral_models[] = {"number", "ordinal", "percentage", "age", "currency"};

  struct Row {
    const char* name;
    std::function<void(unsigned)> run;
  };
  const Row rows[] = {
      {"quantity pipeline, one shared finder",
       [&](unsigned n) {
         parallel::parallel_for(texts.size(), n, [&](std::size_t i) { out[i] = shared.recognize(texts[i], currency, age); });
       }},
      {"quantity pipeline, one finder per thread",
       [&](unsigned n) {
         // Items go to threads in fixed blocks, so each block keeps to its finder.
         parallel::parallel_for(n, n, [&](std::size_t t) {
           for (std::size_t i = t; i < texts.size(); i += n) out[i] = own[t]->recognize(texts[i], currency, age);
         });
       }},
      {"the five models of NumeralFinder",
       [&](unsigned n) {
         parallel::parallel_for(texts.size(), n, [&](std::size_t i) {
           results[i].clear();
           for (const char* m : numeral_models) {
             auto r = engine.model(m).parse(texts[i]);
             results[i].insert(results[i].end(), r.begin(), r.end());
           }
         });
       }},
  };
  std::printf("%zu sentences per pass, %u hardware threads\n", texts.size(), parallel::hardware_threads());
  for (const Row& row : rows) {
    std::printf("\n%s\n  %7s  %12s  %8s  %15s\n", row.name, "threads", "sentences/s", "speed-up", "CPU us/sentence");
    double one = 0;
    for (unsigned n : counts) {
      const Figures f = best_of([&] { row.run(n); });
      if (n == 1) one = f.wall;
      std::printf("  %7u  %12.0f  %7.2fx  %15.2f\n", n, texts.size() / f.wall, one / f.wall, f.cpu / texts.size() * 1e6);
    }
  }
  return 0;
}
