// Runs the unit models over the library's public Chinese test cases (when the
// peer-suite folder sits beside the repository) and holds each model to its
// pass-rate target. Every failing case is printed with what we returned.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/text/utf.h"
#include "core/zh/resolution_json.h"
#include "core/zh/unit/unit_models.h"

namespace tavin::zh {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The suites live in shared/peer-suites beside the checkout (or beside the
// folder of worktrees); TAVIN_PEER_SUITES names another place.
fs::path suite_dir() {
  const fs::path tail = fs::path("NumberWithUnit") / "Chinese";
  if (const char* env = std::getenv("TAVIN_PEER_SUITES")) return fs::path(env) / tail;
  for (fs::path dir = fs::path(TAVIN_SOURCE_DIR).parent_path(); !dir.empty(); dir = dir.parent_path()) {
    if (fs::exists(dir / "shared" / "peer-suites")) return dir / "shared" / "peer-suites" / tail;
    if (dir == dir.parent_path()) break;
  }
  return fs::path(TAVIN_SOURCE_DIR) / ".." / "shared" / "peer-suites" / tail;
}

json to_json(const std::vector<Result>& results) {
  json out = json::array();
  for (const Result& r : results) {
    out.push_back({{"Text", text::to_utf8(r.text)}, {"TypeName", r.type_name}, {"Resolution", to_json(r.resolution)},
                   {"Start", r.start}, {"End", r.end}});
  }
  return out;
}

json expected_of(const json& c) {
  json out = json::array();
  for (const auto& r : c.value("Results", json::array()))
    out.push_back({{"Text", r["Text"]}, {"TypeName", r["TypeName"]}, {"Resolution", r["Resolution"]},
                   {"Start", r["Start"]}, {"End", r["End"]}});
  return out;
}

struct Suite {
  const char* file;
  std::function<std::unique_ptr<Model>()> make;
  double target;
};

void PrintTo(const Suite& s, std::ostream* os) { *os << s.file; }

class PeerSuite : public ::testing::TestWithParam<Suite> {};

TEST_P(PeerSuite, MeetsPassRateTarget) {
  const Suite& s = GetParam();
  const fs::path path = suite_dir() / s.file;
  if (!fs::exists(path)) GTEST_SKIP() << "no peer suite at " << path;
  std::ifstream in(path);
  std::stringstream bytes;
  bytes << in.rdbuf();
  std::string data = bytes.str();
  if (data.rfind("\xEF\xBB\xBF", 0) == 0) data.erase(0, 3);
  const json cases = json::parse(data);
  const auto model = s.make();
  int passed = 0;
  for (const auto& c : cases) {
    const std::string input = c["Input"];
    const json got = to_json(model->parse(text::from_utf8(input)));
    if (got == expected_of(c))
      ++passed;
    else
      std::printf("  FAIL %s\n    input    %s\n    expected %s\n    got      %s\n", s.file, input.c_str(),
                  expected_of(c).dump().c_str(), got.dump().c_str());
  }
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
      std::string name = info.param.file;
      return name.substr(0, name.find('.'));
    });

}  // namespace
}  // namespace tavin::zh
