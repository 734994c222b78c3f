// Runs the unit models over the library's public Chinese test cases (when the
// peer-suite folder sits beside the repository) and holds each model to its
// pass-rate target. Every failing case is printed with what we returned.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/text/utf.h"
#include "core/zh/peer_suite_testing.h"
#include "core/zh/unit/unit_models.h"

namespace tavin::zh {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using peer_testing::expected_of;
using peer_testing::to_json;

fs::path suite_dir() { return peer_testing::suites_root() / "NumberWithUnit" / "Chinese"; }

// One row of the parameterized test. It holds a factory rather than a model, so the rows stay
// copyable and a model is built only once its suite file is known to exist.
struct Suite {
  const char* file;
  std::function<std::unique_ptr<Model>()> make;
  // Lowest acceptable share of passing cases, from 0 to 1; at 1.0 a single failing case fails the
  // test.
  double target;
};

// GoogleTest finds this by argument-dependent lookup and prints the file name as the parameter.
void PrintTo(const Suite& s, std::ostream* os) { *os << s.file; }

class PeerSuite : public ::testing::TestWithParam<Suite> {};

TEST_P(PeerSuite, MeetsPassRateTarget) {
  const Suite& s = GetParam();
  const fs::path path = suite_dir() / s.file;
  // The skip returns from the test body, so a checkout without the suites reads no JSON and
  // reports no failure.
  if (!fs::exists(path)) GTEST_SKIP() << "no peer suite at " << path;
  const json cases = peer_testing::read_json(path);
  const auto model = s.make();
  int passed = 0;
  for (const auto& c : cases) {
    const std::string input = c["Input"];
    const json got = to_json(model->parse(text::from_utf8(input)));
    // The whole JSON values must be equal, so one wrong field or extra result fails the case.
    if (got == expected_of(c))
      ++passed;
    else
      std::printf("  FAIL %s\n    input    %s\n    expected %s\n    got      %s\n", s.file, input.c_str(),
                  expected_of(c).dump().c_str(), got.dump().c_str());
  }
  // An empty suite counts as fully passed, which avoids 0/0.
  const double rate = cases.empty() ? 1.0 : static_cast<double>(passed) / cases.size();
  std::printf("%s: %d/%zu passed (%.1f%%)\n", s.file, passed, cases.size(), 100 * rate);
  EXPECT_GE(rate, s.target) << s.file;
}

INSTANTIATE_TEST_SUITE_P(
    NumberWithUnitChinese, PeerSuite,
    ::testing::Values(Suite{"AgeModel.json", make_age_model, 1.0},
                      Suite{"CurrencyModel.json", make_currency_model, 0.97},
                      Suite{"TemperatureModel.json", make_temperature_model, 1.0},
                      Suite{"DimensionModel.json", make_dimension_model, 0.97}),
    [](const auto& info) {
      // GoogleTest allows no dot in a parameter name, so "AgeModel.json" becomes "AgeModel".
      std::string name = info.param.file;
      return name.substr(0, name.find('.'));
    });

}  // namespace
}  // namespace tavin::zh
