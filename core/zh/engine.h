// Every model of the Chinese engine, built once for the process.
//
//   const tavin::zh::Engine& zh = tavin::zh::Engine::chinese();
//   zh.number().parse(U"一千二百五十");   // {"一千二百五十", 0, 5, "number", {"value": "1250"}}
//   zh.percentage().parse(U"50%");        // {"50%", 0, 2, "percentage", {"value": "50%"}}
//
// The models are immutable; parse may run on many threads at once.
#pragma once

#include <memory>

#include "core/zh/model.h"

namespace tavin::zh {

class Engine {
 public:
  // Returns the engine of the process, built on first call (thread-safe).
  static const Engine& chinese();

  const Model& number() const { return *number_; }
  const Model& ordinal() const { return *ordinal_; }
  const Model& percentage() const { return *percentage_; }
  const Model& currency() const { return *currency_; }
  const Model& age() const { return *age_; }
  const Model& temperature() const { return *temperature_; }
  const Model& dimension() const { return *dimension_; }

  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

 private:
  Engine();
  std::unique_ptr<Model> number_, ordinal_, percentage_, currency_, age_, temperature_, dimension_;
};

}  // namespace tavin::zh
