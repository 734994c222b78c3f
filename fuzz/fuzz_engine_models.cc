// Every model of the Chinese engine's registry on arbitrary text, with an
// arbitrary reference time: the first byte picks the row (and the options), the next eight the
// reference (within the years <chrono> can name), the rest is the text.
// Checks what every result must satisfy, whatever the model.
#include <chrono>
#include <cstdint>
#include <cstdlib>

#include "core/zh/engine.h"
#include "core/zh/registry.h"
#include "core/zh/unit/unit_models.h"
#include "fuzz/fuzz_input.h"

namespace {

// About ±28,000 years around 1970: inside std::chrono::year's range.
constexpr std::int64_t kReferenceSpan = 900'000'000'000;

void require(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavin;
  fuzz::FuzzInput in(data, size);
  const auto rows = zh::model_rows();
  // The byte's quotient switches the unit models' interval readings, so that
  // seeds made for the row alone keep their row.
  const std::uint8_t pick = in.byte();
  const std::size_t row = pick % rows.size();
  zh::ParseContext context;
  if ((pick / rows.size()) & 1) context.options = zh::kUnitIntervals;
  const std::int64_t r = in.int64() % kReferenceSpan;
  context.reference = std::chrono::local_seconds(std::chrono::seconds(r));
  const std::u32string text = in.rest_text();

  const zh::Model& model = zh::Engine::chinese().model_at(row);
  const std::vector<zh::Result> results = model.parse(text, context);
  std::size_t previous_start = 0;
  for (const zh::Result& res : results) {
    require(res.start <= res.end && res.end < text.size());
    require(res.start >= previous_start);
    require(!res.text.empty() && !res.type_name.empty());
    previous_start = res.start;
  }
  // A model is a pure function of its input.
  require(model.parse(text, context) == results);
  return 0;
}
