// The time each step of quantity::Finder::recognize takes, for the
// benchmark's per-step shares (bench/quantity_bench.cc). Not installed: a
// measuring aid, not part of the finder's interface.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <string_view>

#include "core/quantity/finder.h"

namespace tavin::quantity {

enum class Step { kLinkWords, kPatterns, kLibrary, kDeduplicate, kLinkMerge, kAdjacent, kFilter, kQualify, kCount };
inline constexpr std::array<std::string_view, static_cast<std::size_t>(Step::kCount)> kStepNames = {
    "link words", "pattern dimensions", "money and age", "de-duplication",
    "link merging", "adjacent merging", "filtering", "qualifiers"};
struct StepTimes {
  std::array<std::chrono::nanoseconds, static_cast<std::size_t>(Step::kCount)> spent{};
};

struct StepTimer {
  // Returns finder.recognize(sent, currency, age), adding the time of each
  // of its steps to `times`.
  static Findings recognize(const Finder& finder, std::u32string_view sent, const LibraryInput& currency,
                            const LibraryInput& age, StepTimes& times);
};

}  // namespace tavin::quantity
