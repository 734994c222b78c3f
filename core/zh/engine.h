// Every model of the Chinese engine, built once for the process from the rows
// of core/zh/registry.h.
//
//   const tavin::zh::Engine& zh = tavin::zh::Engine::chinese();
//   zh.model("number").parse(U"一千二百五十");   // {"一千二百五十", 0, 5, "number", {"value": "1250"}}
//   zh.model("percentage").parse(U"50%");        // {"50%", 0, 2, "percentage", {"value": "50%"}}
//
// The models are immutable; parse may run on many threads at once.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "core/zh/model.h"
#include "core/zh/registry.h"

namespace tavin::zh {

class Engine {
 public:
  // Returns the engine of the process, built on first call (thread-safe).
  static const Engine& chinese();

  // Returns the model of the row named `name`; throws std::out_of_range for
  // a name no row has.
  const Model& model(std::string_view name) const;
  // Returns the model of model_rows()[row].
  const Model& model_at(std::size_t row) const { return *models_.at(row); }

  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

 private:
  Engine();
  std::vector<std::unique_ptr<Model>> models_;  // in the order of model_rows()
};

}  // namespace tavin::zh
