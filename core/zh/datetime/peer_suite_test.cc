// Runs the date-time model over the library's public Chinese date-time cases
// (when the peer-suite folder sits beside the repository), each with its own
// reference time, and holds the model to its pass-rate floor. Cases listed in
// tests/peer/known_disagreements.json are left out; every failing case is
// printed with what we returned.
#include <cstdio>
#include <filesystem>
#include <set>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/text/utf.h"
#include "core/zh/datetime/datetime_model.h"
#include "core/zh/peer_suite_testing.h"

namespace tavin::zh {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using peer_testing::expected_of;
using peer_testing::read_json;
using peer_testing::suites_root;
using peer_testing::to_json;

constexpr double kFloor = 0.99;

// "2016-11-07T14:07:00" as a wall-clock time.
std::chrono::local_seconds parse_reference(const std::string& s) {
  int y, mo, d, h = 0, mi = 0, sec = 0;
  std::sscanf(s.c_str(), "%d-%d-%dT%d:%d:%d", &y, &mo, &d, &h, &mi, &sec);
  using namespace std::chrono;
  return local_days{year{y} / mo / d} + hours{h} + minutes{mi} + seconds{sec};
}

TEST(DateTimePeerSuite, MeetsPassRateFloor) {
  const fs::path path = suites_root() / "DateTime" / "Chinese" / "DateTimeModel.json";
  if (!fs::exists(path)) GTEST_SKIP() << "no peer suite at " << path;
  std::set<std::string> disagreements;
  for (const auto& d : read_json(fs::path(TAVIN_SOURCE_DIR) / "tests" / "peer" / "known_disagreements.json"))
    if (d.value("suite", "") == "DateTimeModel") disagreements.insert(d.value("input", ""));
  const json cases = read_json(path);
  const auto model = make_datetime_model();
  int passed = 0, counted = 0;
  for (const auto& c : cases) {
    const std::string input = c["Input"];
    if (disagreements.contains(input)) continue;
    ParseContext context;
    if (c.contains("Context") && c["Context"].contains("ReferenceDateTime"))
      context.reference = parse_reference(c["Context"]["ReferenceDateTime"]);
    else
      context.reference = parse_reference("2016-11-07T00:00:00");
    ++counted;
    const json got = to_json(model->parse(text::from_utf8(input), context));
    if (got == expected_of(c)) {
      ++passed;
    } else {
      std::printf("  FAIL %s\n    expected %s\n    got      %s\n", input.c_str(), expected_of(c).dump().c_str(),
                  got.dump().c_str());
    }
  }
  const double rate = counted ? static_cast<double>(passed) / counted : 1.0;
  std::printf("DateTimeModel: %d/%d passed (%.1f%%), %zu known disagreements left out\n", passed, counted, 100 * rate,
              disagreements.size());
  EXPECT_GE(rate, kFloor);
}

}  // namespace
}  // namespace tavin::zh
