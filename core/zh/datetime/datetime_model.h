// The Chinese date-time model: dates, times, date-times, ranges, durations
// and sets, resolved against the reference time of the parse context.
//
//   auto dt = tavin::zh::make_datetime_model();
//   tavin::zh::ParseContext at;
//   at.reference = std::chrono::local_days{std::chrono::year{2016} / 11 / 7} + std::chrono::hours{14};
//   dt->parse(U"明天", at);   // {"明天", 0, 1, "datetimeV2.date",
//                              //  {"values": [{"timex": "2016-11-08", "type": "date", "value": "2016-11-08"}]}}
#pragma once

#include <memory>

#include "core/zh/model.h"

namespace tavin::zh {

std::unique_ptr<Model> make_datetime_model();

}  // namespace tavin::zh
