// Turning the fuzzer's bytes into what the entry points take.
//
//   FuzzInput in(data, size);
//   std::uint8_t mode = in.byte();         // 0 when the bytes are used up
//   std::u32string units = in.text_until('\n');
//   std::u32string rest = in.rest_text();  // UTF-8, a malformed byte reads as U+FFFD
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/text/utf.h"

namespace tavin::fuzz {

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size)
      : bytes_(reinterpret_cast<const char*>(data), size) {}

  bool empty() const { return bytes_.empty(); }

  std::uint8_t byte() {
    if (bytes_.empty()) return 0;
    auto b = static_cast<std::uint8_t>(bytes_.front());
    bytes_.remove_prefix(1);
    return b;
  }

  std::int64_t int64() {
    std::uint64_t v = 0;
    const std::size_t n = bytes_.size() < 8 ? bytes_.size() : 8;
    std::memcpy(&v, bytes_.data(), n);
    bytes_.remove_prefix(n);
    return static_cast<std::int64_t>(v);
  }

  // The text up to the next `stop` byte (consumed, not returned), or to the end.
  std::u32string text_until(char stop) {
    const std::size_t at = bytes_.find(stop);
    const std::string_view part = bytes_.substr(0, at);
    bytes_.remove_prefix(at == std::string_view::npos ? bytes_.size() : at + 1);
    return text::from_utf8(part);
  }

  std::u32string rest_text() {
    std::u32string t = text::from_utf8(bytes_);
    bytes_ = {};
    return t;
  }

 private:
  std::string_view bytes_;
};

}  // namespace tavin::fuzz
