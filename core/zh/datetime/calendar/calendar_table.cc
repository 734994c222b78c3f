// The lunar years and solar terms of 1600..2400, read once from the table
// data/zh/calendar_table.txt that calendar_table_gen.cc computes from the
// ephemeris: the first date a text names costs a parse of the table, not tens
// of milliseconds of ephemeris per year.
#include <charconv>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/zh/datetime/calendar/internal/lunar_year.h"
#include "tavin/embedded/calendar_table.h"

namespace tavin::zh::datetime::calendar {
namespace {

struct Table {
  std::vector<LunarYear> years;
  std::vector<SolarTermDays> terms;
};

[[noreturn]] void bad(std::string_view line) {
  throw std::runtime_error("calendar_table.txt: bad row: " + std::string(line));
}

// One row: year, new year's day (yyyy-mm-dd), leap month (0 for none), month
// count, the long months (hex, bit i: the i-th month has 30 days), then the
// day of the month of each of the 24 solar terms (term i falls in month i/2+1).
void read_row(std::string_view line, Table& out) {
  std::vector<long> fields;
  for (std::size_t p = 0; p < line.size();) {
    while (p < line.size() && (line[p] == ' ' || line[p] == '-')) ++p;
    if (p == line.size()) break;
    const int base = fields.size() == 6 ? 16 : 10;  // the long months are hex
    long v = 0;
    const auto [end, ec] = std::from_chars(line.data() + p, line.data() + line.size(), v, base);
    if (ec != std::errc()) bad(line);
    fields.push_back(v);
    p = static_cast<std::size_t>(end - line.data());
  }
  if (fields.size() != 7 + kSolarTermCount) bad(line);
  const int year = static_cast<int>(fields[0]);
  if (year != kFirstLunarYear + static_cast<int>(out.years.size())) bad(line);
  using namespace std::chrono;
  LunarYear row;
  const year_month_day new_year{std::chrono::year(static_cast<int>(fields[1])), month(static_cast<unsigned>(fields[2])),
                                day(static_cast<unsigned>(fields[3]))};
  if (!new_year.ok()) bad(line);
  row.new_year = sys_days(new_year);
  row.leap_month = static_cast<unsigned>(fields[4]);
  row.month_count = static_cast<unsigned>(fields[5]);
  row.long_months = static_cast<std::uint16_t>(fields[6]);
  SolarTermDays terms;
  for (int i = 0; i < kSolarTermCount; ++i) {
    const year_month_day d{std::chrono::year(year), month(static_cast<unsigned>(i / 2 + 1)),
                           day(static_cast<unsigned>(fields[7 + i]))};
    if (!d.ok()) bad(line);
    terms[i] = sys_days(d);
  }
  out.years.push_back(row);
  out.terms.push_back(terms);
}

const Table& table() {
  // kept for the process (see Engine::chinese)
  static const Table* loaded = new Table([] {
    Table out;
    const std::string_view text = embedded::calendar_table;
    for (std::size_t p = 0; p < text.size();) {
      std::size_t end = text.find('\n', p);
      if (end == std::string_view::npos) end = text.size();
      const std::string_view line = text.substr(p, end - p);
      if (!line.empty() && line.front() != '#') read_row(line, out);
      p = end + 1;
    }
    if (out.years.size() != static_cast<std::size_t>(kLastLunarYear - kFirstLunarYear + 1))
      throw std::runtime_error("calendar_table.txt: the years do not cover the calendar's range");
    return out;
  }());
  return *loaded;
}

}  // namespace

const LunarYear* lunar_year(int year) {
  if (year < kFirstLunarYear || year > kLastLunarYear) return nullptr;
  return &table().years[year - kFirstLunarYear];
}

const SolarTermDays* solar_term_days(int year) {
  if (year < kFirstLunarYear || year > kLastLunarYear) return nullptr;
  return &table().terms[year - kFirstLunarYear];
}

}  // namespace tavin::zh::datetime::calendar
