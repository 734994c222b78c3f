// The sentences the C++ benchmarks run over: the benchmark corpus
// (bench/make_corpus.sh writes bench/corpus/sentences.txt), the file named by
// $TAVIN_BENCH_CORPUS instead, or a benchmark's own few sentences when there
// is neither.
//
//   const auto lines = tavin::bench::load_sentences({"他花了一千二百五十元", "今年25岁"});
#pragma once

#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/text/utf.h"

namespace tavin::bench {

inline std::vector<std::u32string> load_sentences(std::initializer_list<const char*> fallback) {
  const char* env = std::getenv("TAVIN_BENCH_CORPUS");
  std::ifstream in(env ? std::string(env) : std::string(TAVIN_SOURCE_DIR) + "/bench/corpus/sentences.txt");
  std::vector<std::u32string> out;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) out.push_back(text::from_utf8(line));
  if (out.empty())
    for (const char* line : fallback) out.push_back(text::from_utf8(line));
  return out;
}

}  // namespace tavin::bench
