#include "core/zh/engine.h"

#include <stdexcept>
#include <string>

namespace tavin::zh {

const Engine& Engine::chinese() {
  // Kept for the process, never destroyed: a batch's worker threads may still
  // be reading the models while the process runs its exit handlers.
  static const Engine* engine = new Engine();
  return *engine;
}

Engine::Engine() {
  for (const ModelRow& row : model_rows()) models_.push_back(row.make());
}

const Model& Engine::model(std::string_view name) const {
  const auto rows = model_rows();
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].name == name) return *models_[i];
  throw std::out_of_range("no model named '" + std::string(name) + "'");
}

}  // namespace tavin::zh
