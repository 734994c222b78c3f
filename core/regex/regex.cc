#include "core/regex/regex.h"

#include <re2/re2.h>

#include <algorithm>

#include "core/text/utf.h"

namespace tavin::regex {

Subject::Subject(std::u32string_view text) : text_(text) {
  utf8_.reserve(text.size() * 3);
  byte_of_.reserve(text.size() + 1);
  for (char32_t c : text) {
    byte_of_.push_back(static_cast<std::uint32_t>(utf8_.size()));
    text::append_utf8(utf8_, c);
  }
  byte_of_.push_back(static_cast<std::uint32_t>(utf8_.size()));
}

std::size_t Subject::cp_at(std::size_t byte) const {
  return static_cast<std::size_t>(
      std::lower_bound(byte_of_.begin(), byte_of_.end(), byte) - byte_of_.begin());
}

namespace {

RE2::Options engine_options() {
  RE2::Options o;
  o.set_encoding(RE2::Options::EncodingUTF8);
  o.set_log_errors(false);
  o.set_max_mem(64 << 20);  // large unit alternations compile to big programs
  return o;
}

}  // namespace

Regex::Regex(std::u32string_view pattern)
    : translated_(translate_python_pattern(pattern)),
      re_(std::make_unique<re2::RE2>(translated_, engine_options())) {
  if (!re_->ok()) throw PatternError(re_->error());
}

Regex::~Regex() = default;
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;

int Regex::group_count() const { return re_->NumberOfCapturingGroups(); }

std::optional<Span> Regex::search(const Subject& s, std::size_t from,
                                  std::span<std::optional<Span>> groups) const {
  const std::size_t base = s.byte_at(from);
  re2::StringPiece rest(s.utf8().data() + base, s.utf8().size() - base);
  const int n = 1 + static_cast<int>(std::min<std::size_t>(groups.size(), group_count()));
  re2::StringPiece found[16];
  std::vector<re2::StringPiece> many;
  re2::StringPiece* sub = found;
  if (n > 16) {
    many.resize(n);
    sub = many.data();
  }
  if (!re_->Match(rest, 0, rest.size(), RE2::UNANCHORED, sub, n)) return std::nullopt;
  auto to_span = [&](const re2::StringPiece& p) {
    std::size_t b = base + static_cast<std::size_t>(p.data() - rest.data());
    return Span{s.cp_at(b), s.cp_at(b + p.size())};
  };
  for (std::size_t g = 0; g < groups.size(); ++g) {
    groups[g] = (static_cast<int>(g) + 1 < n && sub[g + 1].data() != nullptr)
                    ? std::optional<Span>(to_span(sub[g + 1]))
                    : std::nullopt;
  }
  return to_span(sub[0]);
}

std::vector<Span> Regex::find_all(const Subject& s) const {
  std::vector<Span> out;
  const re2::StringPiece all(s.utf8());
  const std::size_t n = s.text().size();
  std::size_t pos = 0;
  bool after_empty = false;
  while (pos <= n) {
    re2::StringPiece m;
    std::size_t from = pos;
    if (!re_->Match(all, s.byte_at(from), all.size(), RE2::UNANCHORED, &m, 1)) break;
    std::size_t b = static_cast<std::size_t>(m.data() - all.data());
    if (after_empty && m.empty() && b == s.byte_at(pos)) {
      if (++from > n) break;
      if (!re_->Match(all, s.byte_at(from), all.size(), RE2::UNANCHORED, &m, 1)) break;
      b = static_cast<std::size_t>(m.data() - all.data());
    }
    Span span{s.cp_at(b), s.cp_at(b + m.size())};
    out.push_back(span);
    after_empty = span.start == span.end;
    pos = span.end;
  }
  return out;
}

}  // namespace tavin::regex
