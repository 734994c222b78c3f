// Whatever the text, every result of every unit model points at its own
// characters, in order and without overlap: random texts over the characters
// the grammar reacts to, plus NUL, a lone surrogate and a non-BMP character.
#include <memory>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "core/text/utf.h"
#include "core/text/fold.h"
#include "core/zh/number/number_extractor.h"
#include "core/zh/number/number_models.h"
#include "core/zh/unit/unit_models.h"

namespace tavin::zh {
namespace {

TEST(UnitModelsPropertyTest, ResultsPointAtTheirCharacters) {
  const std::u32string alphabet =
      U"0123456789.,-+ 　，零一二两三四五六七八九十百千万亿兆半多第几元块角毛分钱美英镑欧日港人民币$￥¥€"
      U"岁周个月大天度摄氏华℃°CcFf米公里斤克吨平方立升位比特字节兆赫瓦KMGkmgbB又和温\u0000\xD800\U0001F600";
  std::unique_ptr<Model> models[] = {make_currency_model(), make_age_model(), make_temperature_model(),
                                     make_dimension_model()};
  std::mt19937 rng(20261219);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1), length(0, 40);
  for (int round = 0; round < 3000; ++round) {
    std::u32string input;
    for (std::size_t n = length(rng); n > 0; --n) input.push_back(alphabet[pick(rng)]);
    // Unit results report the text folded by the unit lexicons' policy.
    const std::u32string lowered = text::fold(input, text::kQ2BLowerFold);
    for (const auto& model : models) {
      std::size_t next_free = 0;
      for (const Result& r : model->parse(input)) {
        SCOPED_TRACE(text::to_utf8(input));
        ASSERT_LE(r.start, r.end);
        ASSERT_LT(r.end, input.size());
        EXPECT_GE(r.start, next_free);
        EXPECT_EQ(r.text, lowered.substr(r.start, r.end - r.start + 1));
        next_free = r.end + 1;
      }
    }
  }
}

// Models that share one sentence (its folds and its number scan, as the
// quantity finder's money and age do) find what each finds on its own.
TEST(UnitModelsPropertyTest, ASharedSentenceChangesNoResult) {
  const std::u32string alphabet = U"0123456789.,，-  一二两三四五六七八九十百千万半多第元块角美岁度米公里斤兆位KMkm$￥%折成";
  std::unique_ptr<Model> models[] = {make_currency_model(),    make_age_model(),    make_temperature_model(),
                                     make_dimension_model(),   make_number_model(), make_ordinal_model(),
                                     make_percent_model()};
  std::mt19937 rng(19122026);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1), length(0, 30);
  for (int round = 0; round < 2000; ++round) {
    std::u32string input;
    for (std::size_t n = length(rng); n > 0; --n) input.push_back(alphabet[pick(rng)]);
    SCOPED_TRACE(text::to_utf8(input));
    const Sentence shared(input);
    for (const auto& model : models) EXPECT_EQ(model->parse_sentence(shared, {}), model->parse(input));
  }
}

}  // namespace
}  // namespace tavin::zh
