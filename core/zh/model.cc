#include "core/zh/model.h"

#include <ctime>

#include "core/zh/number/number_extractor.h"

namespace tavin::zh {

std::vector<Result> Model::parse_sentence(const Sentence& sentence, const ParseContext& context) const {
  return parse(sentence.raw(), context);
}

std::chrono::local_seconds reference_or_now(const ParseContext& context) {
  if (context.reference) return *context.reference;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  using namespace std::chrono;
  const local_days day{year{local.tm_year + 1900} / (local.tm_mon + 1) / local.tm_mday};
  return day + hours{local.tm_hour} + minutes{local.tm_min} + seconds{local.tm_sec};
}

}  // namespace tavin::zh
