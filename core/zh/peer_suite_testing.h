// What the core's peer-suite tests share: where the suites are, how a suite
// file is read, and the five fields a case's results are compared on.
//
//   const fs::path path = tavin::zh::peer_testing::suites_root() / "DateTime" / "Chinese" / "DateTimeModel.json";
//   for (const auto& c : tavin::zh::peer_testing::read_json(path))
//     EXPECT_EQ(tavin::zh::peer_testing::to_json(model->parse(...)), tavin::zh::peer_testing::expected_of(c));
//
// For test binaries only: TAVIN_SOURCE_DIR names the checkout.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/text/utf.h"
#include "core/zh/model.h"
#include "core/zh/resolution_json.h"

namespace tavin::zh::peer_testing {

// Returns the peer-suites folder: $TAVIN_PEER_SUITES, else shared/peer-suites
// beside the checkout or beside a folder above it (a folder of worktrees).
inline std::filesystem::path suites_root() {
  namespace fs = std::filesystem;
  if (const char* env = std::getenv("TAVIN_PEER_SUITES")) return env;
  for (fs::path dir = fs::path(TAVIN_SOURCE_DIR).parent_path(); !dir.empty(); dir = dir.parent_path()) {
    if (fs::exists(dir / "shared" / "peer-suites")) return dir / "shared" / "peer-suites";
    if (dir == dir.parent_path()) break;
  }
  return fs::path(TAVIN_SOURCE_DIR) / ".." / "shared" / "peer-suites";
}

// Returns the JSON of the file at `path`, a UTF-8 byte-order mark skipped.
inline nlohmann::json read_json(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream bytes;
  bytes << in.rdbuf();
  std::string data = bytes.str();
  if (data.rfind("\xEF\xBB\xBF", 0) == 0) data.erase(0, 3);
  return nlohmann::json::parse(data);
}

// Returns `results` in the suites' form: Text, TypeName, Resolution, Start, End.
inline nlohmann::json to_json(const std::vector<Result>& results) {
  nlohmann::json out = nlohmann::json::array();
  for (const Result& r : results)
    out.push_back({{"Text", text::to_utf8(r.text)}, {"TypeName", r.type_name}, {"Resolution", zh::to_json(r.resolution)},
                   {"Start", r.start}, {"End", r.end}});
  return out;
}

// Returns the expected results of the case `c` in the same form.
inline nlohmann::json expected_of(const nlohmann::json& c) {
  nlohmann::json out = nlohmann::json::array();
  for (const auto& r : c.value("Results", nlohmann::json::array()))
    out.push_back({{"Text", r["Text"]}, {"TypeName", r["TypeName"]}, {"Resolution", r["Resolution"]},
                   {"Start", r["Start"]}, {"End", r["End"]}});
  return out;
}

}  // namespace tavin::zh::peer_testing
