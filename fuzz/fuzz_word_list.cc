// Word lists from arbitrary JSON: reading them, compiling a finder from them
// and running it, and reading the normalizer tables. A list the finder cannot
// use must be refused with regex::PatternError, never crash or hang.
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/quantity/canonizer.h"
#include "core/quantity/finder.h"
#include "core/quantity/word_list.h"

namespace {

using namespace tavin::quantity;

constexpr std::u32string_view kSentences[] = {
    U"全长约3.5公里，时速100公里，重2吨左右，共有30多人参加，面积5平方米",
    U"长10-20米，宽5到6米，约1,000吨",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view json(reinterpret_cast<const char*>(data), size);
  try {
    const Normalizer n = parse_normalizer(json);
    Canonizer c(n);
    c.normalize(U"length", U"2公里", U"公里");
  } catch (const nlohmann::json::exception&) {
  }
  WordList words;
  try {
    words = parse_word_list(json);
  } catch (const nlohmann::json::exception&) {
    return 0;
  } catch (const std::runtime_error&) {
    return 0;
  }
  try {
    const Finder f(words);
    for (std::u32string_view s : kSentences) f.recognize(s, {}, {});
  } catch (const tavin::regex::PatternError&) {
  }
  return 0;
}
