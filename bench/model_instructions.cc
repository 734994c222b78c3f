// One pass of one model over every sentence of a corpus, for counting the
// instructions it takes under callgrind (load does not move that count, as it
// moves timings). bench/model_instructions.sh runs it for every model.
//
//   build/bench/bench/model_instructions currency ranges < bench/corpus/everyday.txt
//   valgrind --tool=callgrind --toggle-collect='*parse_all*' build/bench/bench/model_instructions currency
//
// Arguments: a model name of the registry (number, currency, ...) and, for
// the unit models, "ranges" to parse with the interval readings. Sentences
// come from standard input, one a line. Prints the findings and sentences.
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/utf.h"
#include "core/zh/registry.h"
#include "core/zh/unit/unit_models.h"

namespace {

// The counted part: every sentence parsed once.
[[gnu::noinline]] std::size_t parse_all(const tavin::zh::Model& model, const std::vector<std::u32string>& sentences,
                                        const tavin::zh::ParseContext& context) {
  std::size_t found = 0;
  for (const auto& s : sentences) found += model.parse(s, context).size();
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: model_instructions <model> [ranges] < sentences\n");
    return 2;
  }
  const std::string_view name = argv[1];
  std::unique_ptr<tavin::zh::Model> model;
  for (const auto& row : tavin::zh::model_rows())
    if (row.name == name) model = row.make();
  if (!model) {
    std::fprintf(stderr, "model_instructions: no model %s\n", argv[1]);
    return 2;
  }
  tavin::zh::ParseContext context;
  if (argc > 2 && std::string_view(argv[2]) == "ranges") context.options = tavin::zh::kUnitIntervals;
  std::vector<std::u32string> sentences;
  for (std::string line; std::getline(std::cin, line);)
    if (!line.empty()) sentences.push_back(tavin::text::from_utf8(line));
  const std::size_t found = parse_all(*model, sentences, context);
  std::printf("%s%s: %zu findings in %zu sentences\n", argv[1], context.options ? " ranges" : "", found,
              sentences.size());
  return 0;
}
