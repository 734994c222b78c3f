// The models of the Chinese engine, one row each. The engine builds them from
// here, the Python module hands out one getter and one recognize_ function
// per row and lists the rows as engine._model_rows, from which the peer
// runner finds each model and its test suite: adding a model is adding a row
// to kModelRows (core/zh/registry.cc).
//
//   for (const tavin::zh::ModelRow& row : tavin::zh::model_rows())
//     std::cout << row.name << " via " << row.getter << "\n";   // number via get_number_model ...
#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "core/zh/model.h"

namespace tavin::zh {

// Which recognizer of the library's object model hands the model out.
enum class Recognizer { number, number_with_unit, date_time };

struct ModelRow {
  std::string_view name;      // "number": the key of Engine::model and the model's type name
  std::string_view library_name;  // "NumberModel": the recognizers' name of the model, which names its test suite
  Recognizer recognizer;      // NumberRecognizer, NumberWithUnitRecognizer or DateTimeRecognizer
  std::string_view getter;    // "get_number_model"
  std::string_view function;  // "recognize_number"
  std::unique_ptr<Model> (*make)();
};

// Returns every row, in the order the recognizers list their models.
std::span<const ModelRow> model_rows();

}  // namespace tavin::zh
