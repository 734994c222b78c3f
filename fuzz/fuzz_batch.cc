// The batch calls' core: parallel_for_ordered running the engine's models,
// with an arbitrary reference time, over an arbitrary list of texts on an
// arbitrary number of threads, with the failures a caller's replaced method
// brings (a body that throws at an item, a delivery that throws, a poll that
// interrupts) and items whose body is replaced by another model's parse.
//
// Input: threads (1 byte), flags (1 byte), the failing item (1 byte), how
// many times the list repeats (1 byte), the model row (1 byte), the
// reference (8 bytes), then the texts, one a line.
//
// Checks: the deliveries are consecutive ranges from 0, each item delivered
// once and equal to its serial parse; every delivered range is released
// exactly once after its delivery; without a failure everything is
// delivered, with one the injected exception is what comes back.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/parallel/parallel_for.h"
#include "core/zh/engine.h"
#include "core/zh/registry.h"
#include "fuzz/fuzz_input.h"

namespace {

// About ±28,000 years around 1970: inside std::chrono::year's range.
constexpr std::int64_t kReferenceSpan = 900'000'000'000;
constexpr std::size_t kMaxTexts = 64;
constexpr std::size_t kMaxItems = 1024;

enum Flags : std::uint8_t {
  kBodyThrows = 1,
  kDeliverThrows = 2,
  kPollThrows = 4,
  kRelease = 8,
  kReplaced = 16,  // every third item parsed by the next row's model
};

struct Injected : std::runtime_error {
  Injected() : std::runtime_error("injected") {}
};

void require(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavin;
  fuzz::FuzzInput in(data, size);
  const unsigned threads = in.byte() % 17;  // 0: the machine's
  const std::uint8_t flags = in.byte();
  const std::size_t failing = in.byte();
  const std::size_t repeat = in.byte() % 16 + 1;
  const auto rows = zh::model_rows();
  const std::size_t row = in.byte() % rows.size();
  zh::ParseContext context;
  context.reference = std::chrono::local_seconds(std::chrono::seconds(in.int64() % kReferenceSpan));
  std::vector<std::u32string> texts;
  while (!in.empty() && texts.size() < kMaxTexts) texts.push_back(in.text_until('\n'));
  if (texts.empty()) texts.emplace_back();

  const zh::Engine& engine = zh::Engine::chinese();
  const zh::Model& model = engine.model_at(row);
  const zh::Model& replacement = engine.model_at((row + 1) % rows.size());
  const std::size_t count = std::min(kMaxItems, texts.size() * repeat);
  auto model_of = [&](std::size_t i) -> const zh::Model& {
    return (flags & kReplaced) && i % 3 == 0 ? replacement : model;
  };
  const bool body_throws = flags & kBodyThrows, deliver_throws = flags & kDeliverThrows;
  const bool poll_throws = flags & kPollThrows;

  std::vector<std::vector<zh::Result>> serial(count);
  for (std::size_t i = 0; i < count; ++i) serial[i] = model_of(i).parse(texts[i % texts.size()], context);

  std::vector<std::vector<zh::Result>> out(count);
  std::vector<std::atomic<int>> state(count);  // 1 computed, 2 delivered, 3 released
  std::size_t next_delivery = 0;
  std::atomic<bool> bad{false};
  bool threw = false;
  try {
    parallel::parallel_for_ordered(
        count, threads,
        [&](std::size_t i) {
          if (body_throws && i == failing) throw Injected();
          out[i] = model_of(i).parse(texts[i % texts.size()], context);
          if (state[i].exchange(1) != 0) bad = true;
        },
        [&](std::size_t begin, std::size_t end) {
          require(begin == next_delivery && begin < end && end <= count);
          if (deliver_throws && end > failing) throw Injected();
          for (std::size_t i = begin; i < end; ++i) {
            require(state[i].exchange(2) == 1);
            require(out[i] == serial[i]);
          }
          next_delivery = end;
        },
        (flags & kRelease) ? std::function<void(std::size_t, std::size_t)>([&](std::size_t begin, std::size_t end) {
          for (std::size_t i = begin; i < end; ++i) {
            if (state[i].exchange(3) != 2) bad = true;
            out[i].clear();
          }
        })
                           : std::function<void(std::size_t, std::size_t)>(),
        // A poll that throws interrupts the batch at once: whether it comes
        // before the end depends on timing, so only its type is checked.
        poll_throws ? std::function<void()>([] { throw Injected(); }) : std::function<void()>());
  } catch (const Injected&) {
    threw = true;
  }
  require(!bad);
  const bool fails = (body_throws || deliver_throws) && failing < count;
  require(threw == fails || (poll_throws && threw));
  if (!threw) require(next_delivery == count);
  if (flags & kRelease)
    for (std::size_t i = 0; i < next_delivery; ++i) require(state[i] == 3);
  return 0;
}
