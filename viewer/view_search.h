#pragma once

#include <memory>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/quick_regex.h"
#include "viewer/view_rows.h"

// A search pattern of the viewer: an ECMAScript regular expression, matched
// without regard to case unless it holds a capital letter.
//   unicorn   => finds "Unicorn" and "unicorn"
//   Unicorn   => finds "Unicorn" only
//   uni.orn   => a regular expression: "uniForn" too
class TSearchPattern {
 public:
  // Throws std::regex_error when the pattern is not a regular expression.
  explicit TSearchPattern(std::u32string_view pattern);

  // Whether the pattern is text that means only itself: no character of it
  // has a meaning in a regular expression.
  bool literal() const { return literal_; }
  // Text that every match holds, in lower case, so that a topic without it
  // need not be searched: the longest run of plain characters that the
  // pattern requires; empty when it requires none it can tell.
  //   no+where     => where
  //   topic[0-9]+  => topic
  //   a|b          => (none)
  const std::u32string& required() const { return required_; }

  // Where the pattern matches in the text: [begin, end) character indices,
  // in order; empty matches are left out.
  std::vector<std::pair<std::size_t, std::size_t>> matches(
      std::u32string_view text) const;
  // Whether one of those matches may end after `after`: false only when
  // none does. Quick where the pattern has a quick form, else always true.
  // The text is changed (put in lower case when case is ignored).
  bool mayMatchAfter(std::u32string& text, std::size_t after) const;

 private:
  std::wregex regex_;
  std::shared_ptr<const TQuickRegex> quick_;
  bool literal_ = true;
  std::u32string required_;
  // Case is ignored by matching the pattern, which holds no capital then,
  // against the text in lower case: the regex library's own way of ignoring
  // it looks up the locale for every character.
  bool foldText_ = false;
};

// Where a search found its text in the rows of a topic, in cells.
struct TFound {
  int row = 0;
  int column = 0;  // first cell
  int length = 0;  // in cells, at least 1
};

// Every match in the rows, in order. The rows are searched as one text:
// rows that end in white space continue the text of the row before (a
// wrapped paragraph), others are separated by a line feed, so that a match
// never runs across the end of a line that the source wrote as one.
std::vector<TFound> findAll(const std::vector<TRow>& rows,
                            const TSearchPattern& pattern);
// The same for a topic's rows, one block (paragraph) at a time: a match
// does not run from one paragraph into the next.
std::vector<TFound> findAll(const TTopicRows& rows,
                            const TSearchPattern& pattern);
// Whether findAll would find a match in the topic's rows: false only when
// it would find none. Much quicker than findAll for a pattern with a quick
// form, since the rows' text is made without their cells.
bool mayFind(const TViewTopic& topic, TViewSource& source,
             const TSearchPattern& pattern);
