// Regular expressions with the semantics of Python's `re` on str, in linear time.
//
// Patterns are written in Python syntax and run on RE2: offsets are code
// points, `\d` is any Unicode decimal digit, alternation is ordered (the first
// alternative that matches wins), the search is leftmost, `+`/`?` are greedy
// and give back. A text is prepared once (`Subject`) and searched many times:
//
//   tavin::regex::Regex unit(U"\\d+([\u4e00-\u9fa5]+)");
//   tavin::regex::Subject s(U"约２５岁");
//   std::optional<tavin::regex::Span> g[1];
//   auto m = unit.search(s, 0, g);   // m == {1, 4}, g[0] == {3, 4}
//
// Constructs whose Python meaning RE2 cannot reproduce exactly are refused
// with PatternError instead of being matched differently: `\b`, `\B`, `$`,
// `\N{...}`, and `\S`/`\W` inside a character class. Lookaround and
// backreferences are refused by RE2 itself.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace re2 { class RE2; }

namespace tavin::regex {

// A pattern that does not compile; what() says why.
class PatternError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A match or group extent in code points, end exclusive.
struct Span {
  std::size_t start = 0;
  std::size_t end = 0;
  std::size_t size() const { return end - start; }
  bool operator==(const Span&) const = default;
};

// A text prepared for searching: its UTF-8 form (lone surrogates encoded as
// three bytes, which RE2 treats as one character) and the byte offset of every
// code point, so spans map back to code points exactly.
//
// Beside it a folded form in which every non-ASCII decimal digit is replaced
// by a stand-in of the same UTF-8 length (U+0378, U+E000 or U+F0000): there
// `\d` is a class of 13 code points instead of all of Nd, which RE2 compiles
// in a fraction of the time and space. Offsets are the same in both forms.
class Subject {
 public:
  // Keeps a view of `text`; the UTF-8 forms are made when a search first
  // needs them (plain-text patterns never do).
  explicit Subject(std::u32string_view text) : text_(text) {}
  std::u32string_view text() const { return text_; }
  const std::string& utf8() const { return prepared().utf8_; }
  const std::string& folded() const {
    const Subject& p = prepared();
    return p.folded_.empty() ? p.utf8_ : p.folded_;
  }
  // True if the text itself holds a stand-in code point, so the folded form
  // would mistake it for a digit.
  bool has_stand_ins() const { return prepared().has_stand_ins_; }
  std::size_t byte_at(std::size_t cp) const { return prepared().byte_of_[cp]; }
  // Returns the code-point index of byte offset `byte` (a character boundary).
  std::size_t cp_at(std::size_t byte) const;

 private:
  const Subject& prepared() const {
    if (!ready_) prepare();
    return *this;
  }
  void prepare() const;

  std::u32string_view text_;
  // Not shared between threads: a Subject lives for one call.
  mutable bool ready_ = false;
  mutable std::string utf8_;
  mutable std::string folded_;  // empty when the text has no non-ASCII digit
  mutable bool has_stand_ins_ = false;
  mutable std::vector<std::uint32_t> byte_of_;  // size text_.size() + 1
};

class Regex {
 public:
  // Compiles `pattern` (Python syntax). Throws PatternError.
  explicit Regex(std::u32string_view pattern);
  ~Regex();
  Regex(Regex&&) noexcept;
  Regex& operator=(Regex&&) noexcept;

  // Returns the leftmost match in text[from:], searched as Python searches
  // the slice `text[from:]` (the slice is the whole text: `^` matches at
  // `from`). Spans are in code points of the whole text. `groups`, when
  // given, receives capture groups 1..groups.size() (nullopt if unset).
  std::optional<Span> search(const Subject& s, std::size_t from = 0,
                             std::span<std::optional<Span>> groups = {}) const;

  // Returns every match as Python's re.finditer(pattern, text) yields them:
  // non-overlapping, left to right, an empty match allowed right after a
  // non-empty one. After an empty match the next search starts one code point
  // later (Python would first try a non-empty alternative at the same place;
  // the start indexes differ only for patterns that can match both ways).
  std::vector<Span> find_all(const Subject& s) const;

  // True if the pattern matches the empty text (asks for no extent, so the
  // engine needs no reverse program for it).
  bool matches_empty_text() const;

  int group_count() const;

 private:
  struct Engines;
  // Returns the engine and the text form (folded or not) to search `s` with.
  std::pair<const re2::RE2*, const std::string*> engine_for(const Subject& s) const;

  std::unique_ptr<Engines> e_;
};

// Returns the RE2 form of a pattern written in Python syntax. Throws PatternError.
std::string translate_python_pattern(std::u32string_view pattern);

// Returns the RE2 form for folded texts (see Subject), or nullopt when the
// pattern names a non-ASCII digit or a stand-in, which folding would confuse.
std::optional<std::string> translate_for_folded_text(std::u32string_view pattern);

}  // namespace tavin::regex
