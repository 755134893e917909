#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

// A search pattern run by PCRE2 and its compiler to machine code, many times
// quicker than std::wregex through a large file. The pattern is read the way
// std::wregex reads ECMAScript, quirks included ("\cX" is X, an escaped
// letter without a meaning is the letter, "." stops at \n, \r, U+2028 and
// U+2029, and \w, \s, \d and the [:classes:] are ASCII), and is carried
// over only where every construct means the same to both engines: a pattern
// with a collating element, an equivalence class, a quantified part that
// can match nothing, a lookahead that can match nothing, a back-reference
// beside a quantified group, or a look at what lies before inside a
// lookahead gets no quick form.
class TQuickRegex {
 public:
  // The quick form of a pattern that std::wregex accepts, or null.
  static std::unique_ptr<TQuickRegex> of(std::u32string_view pattern);
  ~TQuickRegex();
  TQuickRegex(const TQuickRegex&) = delete;
  TQuickRegex& operator=(const TQuickRegex&) = delete;

  // Whether one of the non-empty matches that std::wsregex_iterator finds
  // in the text, one after another, ends after `after`; true as well when
  // the engine gives up (a limit of its own), so that false is sure. One
  // call at a time: the engine's match data is reused.
  bool matchEndsAfter(std::u32string_view text, std::size_t after) const;

 private:
  struct TCompiled;
  explicit TQuickRegex(std::unique_ptr<TCompiled> compiled);
  std::unique_ptr<TCompiled> compiled_;
};
