// Cost of the calendar lookups the date-time grammar makes per match, once
// the year is computed, and of a scanner asking for names at every position.
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVIN_BUILD_BENCH=ON -DTAVIN_BUILD_TESTS=OFF
//   ninja -C build/bench && build/bench/bench/tavin_core_bench --benchmark_filter=Calendar
#include <string>

#include <benchmark/benchmark.h>

#include "core/zh/datetime/calendar/calendar.h"

namespace tavin::zh::datetime::calendar {
namespace {

void BM_CalendarLunarToGregorian(benchmark::State& state) {
  lunar_to_gregorian(2025, 1, 1);  // computes the year once
  unsigned day = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(lunar_to_gregorian(2025, 8, 1 + day % 29));
    ++day;
  }
}
BENCHMARK(BM_CalendarLunarToGregorian);

void BM_CalendarSolarTerm(benchmark::State& state) {
  solar_term_date(2025, SolarTerm::qingming);
  int term = 0;
  for (auto _ : state) benchmark::DoNotOptimize(solar_term_date(2025, static_cast<SolarTerm>(term++ % 24)));
}
BENCHMARK(BM_CalendarSolarTerm);

// The first call for a year: its ephemeris work, for a new year each time.
void BM_CalendarFirstCallOfAYear(benchmark::State& state) {
  int year = 1600;
  for (auto _ : state) {
    if (year > 2399) state.SkipWithError("ran out of uncomputed years");
    benchmark::DoNotOptimize(lunar_to_gregorian(year++, 1, 1));
  }
}
BENCHMARK(BM_CalendarFirstCallOfAYear)->Iterations(200);

// holiday_prefix and era_prefix at every position of a sentence.
void BM_CalendarNameScan(benchmark::State& state) {
  const std::u32string text = U"康熙六十一年，他在中秋节前后回到家乡，一直住到国庆节，又在除夕夜写了这封信。";
  for (auto _ : state) {
    std::size_t found = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const std::u32string_view rest = std::u32string_view(text).substr(i);
      found += holiday_prefix(rest) + era_prefix(rest);
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_CalendarNameScan);

}  // namespace
}  // namespace tavin::zh::datetime::calendar
