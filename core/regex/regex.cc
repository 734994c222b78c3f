#include "core/regex/regex.h"

#include <re2/re2.h>

#include <algorithm>

#include "core/text/utf.h"

namespace tavin::regex {

namespace {

// Writes the UTF-8 form of `c` (at or above U+0080) at `out`; returns the end.
char* encode_non_ascii(char* out, char32_t c) {
  if (c < 0x800) {
    *out++ = static_cast<char>(0xC0 | (c >> 6));
  } else if (c < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (c >> 12));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (c >> 18));
    *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  }
  *out++ = static_cast<char>(0x80 | (c & 0x3F));
  return out;
}

}  // namespace

void Subject::prepare() const {
  ready_ = true;
  const std::u32string_view text = text_;
  // Encoded in place into a buffer of the largest size: every search of
  // every dimension reads this, so it is built without per-byte appends.
  utf8_.resize(text.size() * 4);
  byte_of_.resize(text.size() + 1);
  char* const begin = utf8_.data();
  char* out = begin;
  bool non_ascii_digit = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    byte_of_[i] = static_cast<std::uint32_t>(out - begin);
    if (c < 0x80) {
      *out++ = static_cast<char>(c);
      continue;
    }
    out = encode_non_ascii(out, c);
    if (c == 0x378 || c == 0xE000 || c == 0xF0000) has_stand_ins_ = true;
    // The CJK and Yi blocks (U+2E80..U+A4CF) hold no decimal digit; most
    // non-ASCII text is there, so the digit table is rarely asked.
    if (!non_ascii_digit && !(c >= 0x2E80 && c <= 0xA4CF) && text::is_decimal_digit(c)) non_ascii_digit = true;
  }
  byte_of_[text.size()] = static_cast<std::uint32_t>(out - begin);
  utf8_.resize(static_cast<std::size_t>(out - begin));
  if (!non_ascii_digit) return;
  folded_.reserve(utf8_.size());
  for (char32_t c : text) {
    if (c >= 0x80 && text::is_decimal_digit(c)) c = c < 0x800 ? 0x378 : c < 0x10000 ? 0xE000 : 0xF0000;
    text::append_utf8(folded_, c);
  }
}

std::size_t Subject::cp_at(std::size_t byte) const {
  prepared();
  return static_cast<std::size_t>(
      std::lower_bound(byte_of_.begin(), byte_of_.end(), byte) - byte_of_.begin());
}

namespace {

RE2::Options engine_options() {
  RE2::Options o;
  o.set_encoding(RE2::Options::EncodingUTF8);
  o.set_log_errors(false);
  // The budget of program and DFA cache together; the factored unit groups
  // keep programs small, so this bounds the cache a hostile text can grow.
  o.set_max_mem(16 << 20);
  return o;
}

// RE2's message quotes the part of the expression it refuses, which may be
// all of it: a message names the start, not a million characters.
std::string readable_error(const std::string& utf8) {
  constexpr std::size_t kKeep = 200;
  const std::u32string cps = text::from_utf8(utf8);
  if (cps.size() <= kKeep) return utf8;
  return text::to_utf8(std::u32string_view(cps).substr(0, kKeep)) + "… (" + std::to_string(cps.size()) +
         " characters)";
}

std::unique_ptr<re2::RE2> compile(const std::string& translated) {
  auto re = std::make_unique<re2::RE2>(translated, engine_options());
  if (!re->ok()) throw PatternError(readable_error(re->error()));
  return re;
}

}  // namespace

// Returns the text a pattern matches when it is a plain literal (ordinary
// characters and escaped ASCII punctuation), nullopt otherwise.
std::optional<std::u32string> as_literal(std::u32string_view p) {
  static constexpr std::u32string_view kMeta = U".^$*+?{}[]|()";
  std::u32string out;
  for (std::size_t i = 0; i < p.size(); ++i) {
    char32_t c = p[i];
    if (c == U'\\') {
      if (i + 1 >= p.size()) return std::nullopt;
      c = p[++i];
      if (c >= 0x80 || (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z')) return std::nullopt;
    } else if (kMeta.find(c) != std::u32string_view::npos) {
      return std::nullopt;
    }
    out += c;
  }
  if (out.empty()) return std::nullopt;
  return out;
}

struct Regex::Engines {
  std::u32string pattern;
  std::optional<std::u32string> literal;    // set when the pattern is plain text
  std::unique_ptr<re2::RE2> folded;         // for folded texts, when the pattern allows it
  std::unique_ptr<re2::RE2> exact;          // \d as \p{Nd}; compiled when first needed
  std::once_flag exact_once;

  const re2::RE2& exact_engine() {
    std::call_once(exact_once, [&] {
      if (!exact) exact = compile(translate_python_pattern(pattern));
    });
    return *exact;
  }
};

Regex::Regex(std::u32string_view pattern) : e_(std::make_unique<Engines>()) {
  e_->pattern = pattern;
  e_->literal = as_literal(pattern);
  if (e_->literal) return;  // searched as text; RE2 is never asked
  if (std::optional<std::string> folded = translate_for_folded_text(pattern)) {
    e_->folded = compile(*folded);
  } else {
    e_->exact = compile(translate_python_pattern(pattern));
  }
}

Regex::~Regex() = default;
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;

std::pair<const re2::RE2*, const std::string*> Regex::engine_for(const Subject& s) const {
  if (e_->folded && !s.has_stand_ins()) return {e_->folded.get(), &s.folded()};
  return {&e_->exact_engine(), &s.utf8()};
}

int Regex::group_count() const {
  if (e_->literal) return 0;
  return (e_->folded ? *e_->folded : e_->exact_engine()).NumberOfCapturingGroups();
}

std::optional<Span> Regex::search(const Subject& s, std::size_t from,
                                  std::span<std::optional<Span>> groups) const {
  if (e_->literal) {
    const std::size_t at = s.text().find(*e_->literal, from);
    for (auto& g : groups) g.reset();
    if (at == std::u32string_view::npos) return std::nullopt;
    return Span{at, at + e_->literal->size()};
  }
  auto [re, bytes] = engine_for(s);
  const std::size_t base = s.byte_at(from);
  re2::StringPiece rest(bytes->data() + base, bytes->size() - base);
  const int n = 1 + static_cast<int>(std::min<std::size_t>(groups.size(), re->NumberOfCapturingGroups()));
  re2::StringPiece found[16];
  std::vector<re2::StringPiece> many;
  re2::StringPiece* sub = found;
  if (n > 16) {
    many.resize(n);
    sub = many.data();
  }
  if (!re->Match(rest, 0, rest.size(), RE2::UNANCHORED, sub, n)) return std::nullopt;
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

bool Regex::matches_empty_text() const {
  if (e_->literal) return false;
  Subject empty(U"");
  auto [re, bytes] = engine_for(empty);
  return re->Match(re2::StringPiece(), 0, 0, RE2::UNANCHORED, nullptr, 0);
}

std::vector<Span> Regex::find_all(const Subject& s) const {
  std::vector<Span> out;
  if (const auto& lit = e_->literal) {
    for (std::size_t at = 0; (at = s.text().find(*lit, at)) != std::u32string_view::npos; at += lit->size())
      out.push_back({at, at + lit->size()});
    return out;
  }
  auto [re, bytes] = engine_for(s);
  const re2::StringPiece all(*bytes);
  const std::size_t n = s.text().size();
  std::size_t pos = 0;
  bool after_empty = false;
  while (pos <= n) {
    re2::StringPiece m;
    std::size_t from = pos;
    if (!re->Match(all, s.byte_at(from), all.size(), RE2::UNANCHORED, &m, 1)) break;
    std::size_t b = static_cast<std::size_t>(m.data() - all.data());
    if (after_empty && m.empty() && b == s.byte_at(pos)) {
      if (++from > n) break;
      if (!re->Match(all, s.byte_at(from), all.size(), RE2::UNANCHORED, &m, 1)) break;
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
