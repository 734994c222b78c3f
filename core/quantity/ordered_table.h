// An insertion-ordered map from integer keys to values: replacing keeps a
// key's place, erasing frees it, a new key goes to the end. Small tables are
// searched in place; larger ones get a hash index, so a stage stays linear in
// the number of findings.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tavin::quantity {

template <typename T>
class OrderedTable {
 public:
  explicit OrderedTable(std::size_t expected = 0) { slots_.reserve(expected); }

  T* find(std::int64_t key) {
    std::size_t at = locate(key);
    return at == kAbsent ? nullptr : &*slots_[at].value;
  }

  void put(std::int64_t key, T value) {
    std::size_t at = locate(key);
    if (at != kAbsent) {
      slots_[at].value = std::move(value);
      return;
    }
    slots_.push_back({key, std::move(value)});
    if (indexed_) {
      index_.emplace(key, slots_.size() - 1);
    } else if (slots_.size() > kLinearLimit) {
      // Once indexed, always indexed: an index emptied by erasures is still
      // the index (erased slots stay in slots_ and would make every search
      // linear again).
      indexed_ = true;
      for (std::size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].value) index_.emplace(slots_[i].key, i);
    }
  }

  void erase(std::int64_t key) {
    std::size_t at = locate(key);
    if (at == kAbsent) return;
    slots_[at].value.reset();
    index_.erase(key);
  }

  // Returns the values in the order their keys were entered.
  std::vector<T> take() && {
    std::vector<T> out;
    out.reserve(slots_.size());
    for (auto& s : slots_)
      if (s.value) out.push_back(std::move(*s.value));
    return out;
  }

 private:
  static constexpr std::size_t kAbsent = static_cast<std::size_t>(-1);
  static constexpr std::size_t kLinearLimit = 24;

  struct Slot {
    std::int64_t key;
    std::optional<T> value;  // empty once erased
  };

  std::size_t locate(std::int64_t key) const {
    if (indexed_) {
      auto it = index_.find(key);
      return it == index_.end() ? kAbsent : it->second;
    }
    for (std::size_t i = 0; i < slots_.size(); ++i)
      if (slots_[i].value && slots_[i].key == key) return i;
    return kAbsent;
  }

  std::vector<Slot> slots_;
  std::unordered_map<std::int64_t, std::size_t> index_;
  bool indexed_ = false;
};

}  // namespace tavin::quantity
